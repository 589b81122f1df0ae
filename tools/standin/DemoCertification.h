#pragma once

#include <functional>
#include <string>

namespace standin {

class StandinService;
struct ServiceRequest;

// The identity card the demo service keeps on record for every member.
std::string demoIdcardURL();

// Certification in the demo service. "authentication/self" answers the
// member's record: the real-name certification passed with the demo identity
// card on record, the job certification not applied for, until the member
// applies during the run. "img/upload" keeps the part "img" in
// `uploadFolder`/certification (served at "/uploads/certification/") and
// answers its address as the "message"; without a folder it refuses.
// "home/info/change/authentication" takes the application: each address
// given ("realNameUrl", "jobUrl") is on record from then on, waiting for
// review ("0"), except a certification that already passed; an application
// without any address is refused.
void installDemoCertification(StandinService& service, const std::string& uploadFolder,
                              std::function<std::string(const ServiceRequest& request)> memberOf);

}  // namespace standin

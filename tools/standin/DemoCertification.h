#pragma once

#include <memory>
#include <string>

namespace standin {

class DemoWorld;
class StandinService;

// The identity card the demo service keeps on record for every member.
std::string demoIdcardURL();

// Certification in the demo service. "authentication/self" answers the
// member's record: the real-name certification passed with the demo identity
// card on record, the job certification not applied for, until the member
// applies. "img/upload" keeps the part "img" (a picture that decodes) among
// the member's private uploads (DemoWorld::kPrivateUploads: a random name,
// its address told to her alone) and answers its address as the "message";
// without a folder it refuses. "home/info/change/authentication" takes the
// application of the member of the request's token: each address given
// ("realNameUrl", "jobUrl"), the one on record or a card photo she uploaded,
// is on record from then on, waiting for review ("0"), except a
// certification that already passed; an application without any address,
// or with another's, is refused. The records are kept in the world's store
// (the part "certification", one row a member); card photos an older
// service kept under public addresses are moved to the private uploads.
void installDemoCertification(StandinService& service, std::shared_ptr<DemoWorld> world);

}  // namespace standin

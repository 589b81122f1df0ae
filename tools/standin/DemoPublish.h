#pragma once

#include <functional>
#include <memory>
#include <string>

namespace standin {

class StandinService;
struct ServiceRequest;
struct DemoForumStore;

// Publishing in the demo forum. "img/uploads" keeps each "imgs" part in
// `uploadFolder`/forum (served at "/uploads/forum/") and answers their
// addresses, joined by ",", as its "message"; without a folder it refuses.
// "forum/publish" adds the topic (title, text, section, anonymity and the
// uploaded pictures named in "imgs") to `forum` as its newest topic, written
// by the member `memberOf` names for the request.
void installDemoPublish(StandinService& service, std::shared_ptr<DemoForumStore> forum,
                        const std::string& uploadFolder,
                        std::function<std::string(const ServiceRequest& request)> memberOf);

}  // namespace standin

#pragma once

#include <memory>
#include <string>

namespace standin {

class DemoWorld;
class StandinService;
struct DemoForumStore;

// Publishing in the demo forum. "img/uploads" keeps each "imgs" part in
// the world's upload folder under "forum/" (served at "/uploads/forum/",
// never over a picture of an earlier run) and answers their addresses,
// joined by ",", as its "message"; without a folder it refuses.
// "forum/publish" adds the topic (title, text, section, anonymity and the
// uploaded pictures named in "imgs") to `forum` as its newest topic, written
// by the member `world` finds for the request.
void installDemoPublish(StandinService& service, std::shared_ptr<DemoForumStore> forum,
                        std::shared_ptr<DemoWorld> world);

}  // namespace standin

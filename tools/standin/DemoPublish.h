#pragma once

#include <memory>
#include <string>

namespace standin {

class DemoWorld;
class StandinService;
struct DemoForumStore;

// Publishing in the demo forum. "img/uploads" keeps each "imgs" part (every
// one a picture that decodes) in the world's upload folder under "forum/"
// (served at "/uploads/forum/", under a random name), as the sending
// member's, and answers their addresses, joined by ",", as its "message";
// without a folder it refuses. "forum/publish" adds the topic (title, text,
// section, anonymity and the pictures named in "imgs", each one the
// member's own upload) to `forum` as its newest topic, written by the member
// of the request's token.
void installDemoPublish(StandinService& service, std::shared_ptr<DemoForumStore> forum,
                        std::shared_ptr<DemoWorld> world);

}  // namespace standin

#pragma once

#include <memory>
#include <set>
#include <string>

namespace platform {
class ImService;
class ImDemoPartner;
}  // namespace platform

namespace standin {

class DemoMediaReplies;

// The chat side of the demo: every demo member has an account on the
// in-process instant-messaging service, and the chat partner (one of them)
// answers messages. At an account's first login the partner greets it and
// leaves a short history of earlier talk, so the messages screen and the
// chat have something to show. Who was greeted is kept in `folder`. Beside
// its text answer the partner answers a picture with a picture, a voice with
// a voice and a video with a movie of its own.
class DemoChat {
public:
    // The demo movies (drawn by tools/pictures/demo_movies.cpp), below the
    // stand-in's demo folder: the one the camera films and the photo library
    // offers, and the one the partner sends back when sent a video.
    static constexpr const char* kMoviesFolder = "files/movies";
    static std::string cameraMovie(const std::string& demoFolder);
    static std::string partnerMovie(const std::string& demoFolder);

    // With `demoFolder`, the partner answers a video with the partner's movie.
    DemoChat(const std::shared_ptr<platform::ImService>& service, const std::string& partnerPomar,
             const std::string& folder, const std::string& demoFolder = {});
    ~DemoChat();
    DemoChat(const DemoChat&) = delete;
    DemoChat& operator=(const DemoChat&) = delete;

    const std::shared_ptr<platform::ImDemoPartner>& partner() const { return partner_; }
    // The messages an account finds at its first login: the history, then the greeting.
    static int greetingCount();

private:
    void load();
    void save() const;

    std::shared_ptr<platform::ImService> service_;
    std::shared_ptr<platform::ImDemoPartner> partner_;
    std::shared_ptr<DemoMediaReplies> mediaReplies_;
    std::string folder_;
    std::string partnerName_;
    std::set<std::string> greeted_;
};

}  // namespace standin

/*
 * Runs the demo's chat partner inside the process and seeds every other member's inbox. DemoChat
 * registers an account for each demo member, starts the partner's client and hooks
 * DemoMediaReplies onto it. It then injects the history and the greeting as offline messages for
 * each member not yet in greeted_. greeted_ is read from greeted.json at construction and written
 * at destruction, after dropping accounts whose messages still wait, so those accounts are seeded
 * again next time. DemoMediaReplies answers on the partner's client 1.5 seconds later with a
 * place, a drawn picture, a synthesized voice or the movie.
 */
#include "tools/standin/DemoChat.h"

#include <opencore-amrnb/interf_enc.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImDemoPartner.h"
#include "platform/im/ImService.h"
#include "tools/standin/DemoMembers.h"

namespace standin {

// The partner's answers to pictures, voices and videos: a photograph of the
// evening sea, a short hummed tune and a movie of the evening sea (when the
// demo movie is there), each sent a little after the text answer; a text
// asking where the partner is ("在哪") gets the partner's place.
class DemoMediaReplies : public platform::ImChatDelegate, public std::enable_shared_from_this<DemoMediaReplies> {
public:
    // `folder` is where voice files are written; an empty `movie` turns off answers to videos.
    DemoMediaReplies(std::shared_ptr<platform::ImClient> client, std::string folder, std::string movie)
        : client_(std::move(client)), folder_(std::move(folder)), movie_(std::move(movie))
    {
    }

    // Live messages and those delivered after coming online both go through answer.
    void onImMessageReceived(const platform::ImMessagePtr& message) override { answer(message); }
    void onImOfflineMessagesDone(const std::vector<platform::ImMessagePtr>& messages) override
    {
        for (const auto& message : messages) {
            answer(message);
        }
    }

private:
    void answer(const platform::ImMessagePtr& message)
    {
        // Only the first body is examined; the place question is checked first, so a chat text
        // gets an answer only when it contains "在哪".
        auto body = message ? message->firstBody() : nullptr;
        if (body && message->messageType == platform::ImConversationTypeChat &&
            body->type() == platform::ImMessageBodyTypeText && asksWhere(static_cast<platform::ImTextBody&>(*body).text)) {
            sendPlace(message->from);
            return;
        }
        // Other conversation types and body types get no media answer, and a video counts only
        // when a movie path was given.
        if (!body || message->messageType != platform::ImConversationTypeChat) {
            return;
        }
        const auto type = body->type();
        if (type != platform::ImMessageBodyTypeImage && type != platform::ImMessageBodyTypeVoice &&
            (type != platform::ImMessageBodyTypeVideo || movie_.empty())) {
            return;
        }
        // The delayed send holds only a weak pointer, so a send firing after this object is gone
        // returns no message.
        std::weak_ptr<DemoMediaReplies> weak = weak_from_this();
        const std::string to = message->from;
        // The body is built when the delay ends, not when the message arrives; a body that cannot
        // be made gives no message.
        client_->sendImMessageLater(1.5, [weak, to, type]() -> platform::ImMessagePtr {
            auto self = weak.lock();
            if (!self) {
                return nullptr;
            }
            auto reply = type == platform::ImMessageBodyTypeImage   ? self->pictureBody()
                         : type == platform::ImMessageBodyTypeVoice ? self->voiceBody()
                                                                    : self->videoBody();
            return reply ? platform::makeImMessage(to, {reply}) : nullptr;
        });
    }

    static bool asksWhere(const std::string& text) { return text.find("在哪") != std::string::npos; }

    // The lakeside café the partner writes from.
    void sendPlace(const std::string& to)
    {
        client_->sendImMessageLater(1.5, [to] {
            return platform::makeImMessage(to,
                                           {platform::makeImLocationBody(30.2592, 120.1490, "杭州市西湖区北山街 湖畔咖啡馆")});
        });
    }

    platform::ImMessageBodyPtr pictureBody()
    {
        using platform::Color;
        // Sky gradient down to y 220, then a sun spanning y 150–250; the sea, drawn afterwards
        // from y 200, covers the sun's lower half.
        platform::Canvas canvas({480, 360}, 1);
        canvas.fillLinearGradient(platform::Rect(0, 0, 480, 220), {0, 0}, Color::rgb(250, 160, 90), {0, 220},
                                  Color::rgb(252, 214, 150));
        canvas.fillEllipse(platform::Rect(190, 150, 100, 100), Color::rgb(255, 120, 60));
        canvas.fillLinearGradient(platform::Rect(0, 200, 480, 160), {0, 200}, Color::rgb(60, 110, 160), {0, 360},
                                  Color::rgb(24, 52, 96));
        for (int i = 0; i < 6; ++i) {
            // Six reflection streaks widening downward: i 0 is at x 200, 80 wide, at y 215; i 5 is
            // at x 170, 140 wide, at y 305.
            canvas.fillRect(platform::Rect(200 - i * 6, 215 + i * 18, 80 + i * 12, 3), Color::rgb(255, 190, 120));
        }
        auto image = canvas.makeImage();
        // JPEG at quality 0.8, sent together with its 480×360 size.
        const std::string bytes = image->jpegData(0.8);
        platform::ImPicture shot{std::vector<uint8_t>(bytes.begin(), bytes.end()), {480, 360}};
        return platform::makeImImageBody(std::move(shot), "image.jpg");
    }

    // A tune of four notes, two seconds at 8000 samples a second, as AMR-NB.
    platform::ImMessageBodyPtr voiceBody()
    {
        // Files are named voice-1.amr, voice-2.amr and so on; the counter starts again with each
        // instance, and trunc overwrites any file already there.
        const std::string path = folder_ + "/voice-" + std::to_string(++voices_) + ".amr";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // The AMR storage header must come before the first frame.
        out << "#!AMR\n";
        void* encoder = Encoder_Interface_init(0);
        const double notes[] = {392.0, 440.0, 523.25, 440.0};
        short frame[160];
        unsigned char coded[64];
        // 100 frames of 160 samples make 16000 samples, or 2 s at 8000 Hz; f / 25 plays each note
        // for 25 frames, so 392 Hz for frames 0–24, 440 for 25–49, and so on.
        for (int f = 0; f < 100; ++f) {
            const double hz = notes[f / 25];
            for (int i = 0; i < 160; ++i) {
                const double t = (f * 160 + i) / 8000.0;
                // The swell rises from 0 to 1 and back within each half second, so each note fades
                // in and out; the 6000 peak stays well inside the range of a short.
                const double swell = std::sin(M_PI * std::fmod(t, 0.5) / 0.5);
                frame[i] = static_cast<short>(6000 * swell * std::sin(2 * M_PI * hz * t));
            }
            // Mode MR122 (12.2 kbit/s); a negative size writes nothing for that frame.
            const int size = Encoder_Interface_Encode(encoder, MR122, frame, coded, 0);
            out.write(reinterpret_cast<const char*>(coded), size > 0 ? size : 0);
        }
        Encoder_Interface_exit(encoder);
        out.close();
        // A failure opening, writing or closing the file gives no voice at all.
        if (!out) {
            return nullptr;
        }
        platform::ImVoiceContent voice;
        voice.displayName = "audio";
        voice.localPath = path;
        voice.duration = 2;
        return platform::makeImVoiceBody(voice);
    }

    // The demo movie as it is; the partner's client adds its size, length
    // and first picture.
    platform::ImMessageBodyPtr videoBody()
    {
        std::error_code ec;
        // The movie is checked at send time, so one removed while running gives no answer.
        if (!std::filesystem::is_regular_file(movie_, ec)) {
            return nullptr;
        }
        platform::ImVideoContent video;
        video.displayName = "video.mp4";
        video.localPath = movie_;
        return platform::makeImVideoBody(video);
    }

    std::shared_ptr<platform::ImClient> client_;
    std::string folder_;
    std::string movie_;
    int voices_ = 0;
};

namespace {

// The partner's earlier notes, oldest first, a few minutes apart, the day
// before yesterday and yesterday.
const char* const kHistory[] = {
    "你好呀，看到你也喜欢摄影[):]",
    "周末常去西湖边拍照吗？",
    "我用的是一台老胶片机，慢慢拍",
    "胶片好有感觉，有空给你看看我的作品",
    "最近在读一本讲城市建筑的书",
    "我在重读三体，第二遍了",
    "你平时几点下班？",
    "我一般七点左右，偶尔加班",
    "记得按时吃饭哦",
    "今天江边的晚霞特别好看",
    "可惜你没看到[:s]",
    "下次一起去看吧",
    "一言为定[:D]",
    "今天下雨了，带伞了吗",
    "早上好！",
    "中午吃了一家很好吃的面馆",
    "附近新开了一家咖啡馆",
    "拿铁做得不错",
    "周末有空吗？",
    "周六下午怎么样",
    "三点在咖啡馆见？",
    "我会早点到，占个靠窗的位子",
    "对了，你喜欢猫还是狗？",
    "我家有只橘猫，很胖",
    "晚安[):]",
};
constexpr const char* kGreeting = "欢迎来到Lunavy！我是周知远，有什么想聊的随时找我[):]";

platform::ImMessage textMessage(const std::string& from, const std::string& to, const std::string& text,
                                int64_t timestamp, int index)
{
    platform::ImMessage message;
    // The id is "demo-", the first eight characters of the recipient, "-" and the index, e.g.
    // "abcdefghij" and 3 give "demo-abcdefgh-3".
    message.messageId = "demo-" + to.substr(0, 8) + "-" + std::to_string(index);
    message.from = from;
    message.to = to;
    // The chatter is the sender, so the recipient sees these as a conversation with the partner.
    message.conversationChatter = from;
    message.messageType = platform::ImConversationTypeChat;
    message.timestamp = timestamp;
    message.bodies = {platform::makeImTextBody(text)};
    return message;
}

}  // namespace

std::string DemoChat::cameraMovie(const std::string& demoFolder)
{
    return demoFolder + "/" + kMoviesFolder + "/camera.mov";
}

std::string DemoChat::partnerMovie(const std::string& demoFolder)
{
    return demoFolder + "/" + kMoviesFolder + "/seaside.mp4";
}

int DemoChat::greetingCount()
{
    // The 25 history notes plus one greeting make 26.
    return static_cast<int>(std::size(kHistory)) + 1;
}

DemoChat::DemoChat(const std::shared_ptr<platform::ImService>& service, const std::string& partnerPomar,
                   const std::string& folder, const std::string& demoFolder)
    : service_(service), folder_(folder), partnerName_(demoHxKey(partnerPomar))
{
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // Loaded before seeding so that members greeted on earlier runs are skipped.
    load();
    // Every member, the partner included, gets an account before the partner's client starts.
    for (const auto& member : demoMembers()) {
        service_->registerAccount(member.hxKey(), member.hxKey());
    }
    partner_ = platform::ImDemoPartner::start(service_, partnerName_, partnerName_, folder_ + "/client");
    std::filesystem::create_directories(folder_ + "/replies", ec);
    mediaReplies_ = std::make_shared<DemoMediaReplies>(partner_->client(), folder_ + "/replies",
                                                       demoFolder.empty() ? std::string() : partnerMovie(demoFolder));
    // DemoChat owns mediaReplies_, so pending delayed answers lapse once it is destroyed.
    partner_->client()->addImListener(mediaReplies_);

    // Waiting in each new account's offline queue until it logs in.
    const int64_t now = static_cast<int64_t>(platform::RunLoop::main().now() * 1000);
    for (const auto& member : demoMembers()) {
        const std::string name = member.hxKey();
        if (name == partnerName_ || greeted_.count(name)) {
            continue;
        }
        int index = 0;
        // Each note first adds three minutes: index 0 is two days back plus 3 min and index 12
        // plus 39 min; index 13 restarts from one day back, so index 24 is plus 36 min.
        int64_t at = now - 2 * 86400 * 1000LL;
        for (const char* text : kHistory) {
            if (index == 13) {
                at = now - 86400 * 1000LL;  // the next day
            }
            at += 3 * 60 * 1000;
            service_->injectMessage(textMessage(partnerName_, name, text, at, index++), true);
        }
        // The greeting is stamped one second ago, after all the history.
        service_->injectMessage(textMessage(partnerName_, name, kGreeting, now - 1000, index), true);
        // Marked at once; the destructor unmarks accounts that never collected their messages.
        greeted_.insert(name);
    }
}

DemoChat::~DemoChat()
{
    // An account that never logged in keeps its greeting for the next run.
    for (auto it = greeted_.begin(); it != greeted_.end();) {
        if (service_->offlineMessageCount(*it) > 0) {
            it = greeted_.erase(it);
        } else {
            ++it;
        }
    }
    save();
}

void DemoChat::load()
{
    // Without the file, nobody counts as greeted.
    std::ifstream file(folder_ + "/greeted.json");
    if (!file) {
        return;
    }
    std::stringstream text;
    text << file.rdbuf();
    auto list = platform::parseJson(text.str());
    // Anything other than an array is ignored, and so is each non-string entry.
    if (!list.is_array()) {
        return;
    }
    for (const auto& name : list) {
        if (name.is_string()) {
            greeted_.insert(name.get<std::string>());
        }
    }
}

void DemoChat::save() const
{
    platform::Json list = platform::Json::array();
    for (const auto& name : greeted_) {
        list.push_back(name);
    }
    // Write errors are not checked.
    std::ofstream(folder_ + "/greeted.json") << list.dump();
}

}  // namespace standin

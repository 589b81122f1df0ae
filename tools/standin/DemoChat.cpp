#include "tools/standin/DemoChat.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/im/ImDemoPartner.h"
#include "platform/im/ImService.h"
#include "tools/standin/DemoMembers.h"

namespace standin {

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
    message.messageId = "demo-" + to.substr(0, 8) + "-" + std::to_string(index);
    message.from = from;
    message.to = to;
    message.conversationChatter = from;
    message.messageType = platform::ImConversationTypeChat;
    message.timestamp = timestamp;
    message.bodies = {platform::makeImTextBody(text)};
    return message;
}

}  // namespace

int DemoChat::greetingCount()
{
    return static_cast<int>(std::size(kHistory)) + 1;
}

DemoChat::DemoChat(const std::shared_ptr<platform::ImService>& service, const std::string& partnerPomar,
                   const std::string& folder)
    : service_(service), folder_(folder), partnerName_(demoHxKey(partnerPomar))
{
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    load();
    for (const auto& member : demoMembers()) {
        service_->registerAccount(member.hxKey(), member.hxKey());
    }
    partner_ = platform::ImDemoPartner::start(service_, partnerName_, partnerName_, folder_ + "/client");

    // Waiting in each new account's offline queue until it logs in.
    const int64_t now = static_cast<int64_t>(platform::RunLoop::main().now() * 1000);
    for (const auto& member : demoMembers()) {
        const std::string name = member.hxKey();
        if (name == partnerName_ || greeted_.count(name)) {
            continue;
        }
        int index = 0;
        int64_t at = now - 2 * 86400 * 1000LL;
        for (const char* text : kHistory) {
            if (index == 13) {
                at = now - 86400 * 1000LL;  // the next day
            }
            at += 3 * 60 * 1000;
            service_->injectMessage(textMessage(partnerName_, name, text, at, index++), true);
        }
        service_->injectMessage(textMessage(partnerName_, name, kGreeting, now - 1000, index), true);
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
    std::ifstream file(folder_ + "/greeted.json");
    if (!file) {
        return;
    }
    std::stringstream text;
    text << file.rdbuf();
    auto list = platform::Json::parse(text.str(), nullptr, false);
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
    std::ofstream(folder_ + "/greeted.json") << list.dump();
}

}  // namespace standin

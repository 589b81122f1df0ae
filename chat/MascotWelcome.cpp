#include "chat/MascotWelcome.h"

#include <mutex>

#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/routes/AppNotifications.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/im/ImClient.h"

namespace mascot_welcome {

namespace {

// Hears the chat logins, the automatic one of a relaunch included.
class LoginListener : public platform::ImChatDelegate {
public:
    void onImLoginFinished(const platform::ImLoginInfo&, const platform::ImErrorOpt& error) override;
    void onImAutoLoginFinished(const platform::ImLoginInfo&, const platform::ImErrorOpt& error) override;
};

struct Following {
    std::mutex mutex;
    platform::ObserverToken registered;
    platform::ObserverToken loggedIn;
    // Held weakly by the chat client: letting it go ends the listening.
    std::shared_ptr<LoginListener> logins;
};

Following& following()
{
    // The centre is made first, so it outlives the observations that end in it.
    static platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    static Following one;
    (void)center;
    return one;
}

// Stores the welcome owed, when the member it is owed to is the one logged
// in to chat; she is then welcomed and owed nothing more.
void storeOwedWelcome()
{
    auto& defaults = platform::UserDefaults::standard();
    const std::string owed = defaults.stringForKey(kOwedKey);
    if (owed.empty()) {
        return;
    }
    auto& im = platform::ImClient::shared();
    const std::string account = im.currentImAccountName();
    if (account.empty() || account != TvTools::GetHxKey(owed)) {
        return;
    }
    auto message = platform::makeImMessage(account, {platform::makeImTextBody(text())});
    message->to = account;
    message->from = TvTools::GetHxKey(kMascotPomar);
    message->messageType = platform::ImConversationTypeChat;
    message->deliveryState = platform::ImDeliveryStateDelivered;
    // A store not open yet keeps the welcome owed, for the next login.
    if (!im.insertLocalImMessage(message)) {
        return;
    }
    defaults.setString(kWelcomedKey, owed);
    defaults.removeObjectForKey(kOwedKey);
}

void LoginListener::onImLoginFinished(const platform::ImLoginInfo&, const platform::ImErrorOpt& error)
{
    if (!error) {
        storeOwedWelcome();
    }
}

void LoginListener::onImAutoLoginFinished(const platform::ImLoginInfo&, const platform::ImErrorOpt& error)
{
    if (!error) {
        storeOwedWelcome();
    }
}

// A registration ended: its member is owed a welcome, unless she has had it
// (the second notice of the same registration).
void registered()
{
    const std::string pomar = TvuserInfoTool::loginPomar();
    auto& defaults = platform::UserDefaults::standard();
    if (pomar.empty() || defaults.stringForKey(kWelcomedKey) == pomar) {
        return;
    }
    defaults.setString(kOwedKey, pomar);
    storeOwedWelcome();
}

}  // namespace

std::string text()
{
    return std::string(
               "欢迎来到Lunavy，我是萌萌哒的Corisa\n\n"
               "Lunavy是一个教你捕获心仪的对象，解决恋爱中的疑难杂症，让你更好恋爱的App\n\n"
               "Lunavy每天都有精选的论坛内容，实用性强的两性恋爱百科，一则感动你我的爱情故事，"
               "如你有任何关于恋爱方面的问题，可以随时联系Corisa或在对应的论坛板块发帖求助\n\n"
               "欢迎关注我们的公众号“Lunavy”，也可以加入我们QQ群大家庭：") +
           kCommunityQQGroup;
}

void start()
{
    auto& one = following();
    {
        std::lock_guard lock(one.mutex);
        auto& center = platform::NotificationCenter::defaultCenter();
        one.registered = center.observe(&one, app_notifications::kRegisterSuccessful,
                                        [](const platform::Notification&) { registered(); });
        one.loggedIn =
            center.observe(&one, app_notifications::kLoginStateChange, [](const platform::Notification& note) {
                if (note.objectAs<bool>(false)) {
                    storeOwedWelcome();
                }
            });
        one.logins = std::make_shared<LoginListener>();
        platform::ImClient::shared().addImListener(one.logins);
    }
    storeOwedWelcome();
}

void stop()
{
    auto& one = following();
    std::lock_guard lock(one.mutex);
    one.registered.reset();
    one.loggedIn.reset();
    one.logins.reset();
}

}  // namespace mascot_welcome

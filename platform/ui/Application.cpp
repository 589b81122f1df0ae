/*
 * Holds the process-wide application object. It steps through lifecycle states, calling the
 * delegate first and then posting the matching notification, and answers URL opening, version
 * comparison, notification registration, background task ids and teardown. state_ moves between
 * Inactive, Active and Background only through resignActive, enterBackground, enterForeground and
 * becomeActive, which call one another so every intermediate report is made. The system version
 * lives in a function-local string shared by systemVersion(), setSystemVersion() and reset(),
 * which all start or return to "9.3".
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

std::string& versionStorage()
{
    static std::string version = "9.3";
    return version;
}

void post(const std::string& name)
{
    platform::NotificationCenter::defaultCenter().post(name);
}

}  // namespace

const platform::Json& LocalNotification::info() const
{
    // A static empty object, so the returned reference stays valid when there is no userInfo.
    static const platform::Json empty = platform::Json::object();
    return userInfo ? *userInfo : empty;
}

Application& Application::shared()
{
    static Application* app = new Application();  // lives for the whole process
    return *app;
}

bool Application::launch(const platform::Json& options)
{
    // Clears any ending left over from an earlier run. The delegate's launch answer is returned
    // after becomeActive, so didFinishLaunching comes before didBecomeActive.
    ending_ = false;
    bool result = true;
    if (auto d = delegate_) {
        result = d->didFinishLaunching(*this, options);
    }
    post(kApplicationDidFinishLaunchingNotification);
    becomeActive();
    return result;
}

void Application::resignActive()
{
    // Only an Active application resigns; in any other state this does nothing.
    if (state_ != ApplicationState::Active) {
        return;
    }
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) {
        d->willResignActive(*this);
    }
    post(kApplicationWillResignActiveNotification);
}

void Application::enterBackground()
{
    // Resigning first means going from Active to Background reports willResignActive and then
    // didEnterBackground. The edit menu is hidden as the application leaves.
    resignActive();
    if (state_ == ApplicationState::Background) {
        return;
    }
    state_ = ApplicationState::Background;
    MenuController::sharedMenuController().setMenuVisible(false);
    if (auto d = delegate_) {
        d->didEnterBackground(*this);
    }
    post(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground()
{
    // Leaving Background lands in Inactive, not Active; becomeActive finishes the step.
    if (state_ != ApplicationState::Background) {
        return;
    }
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) {
        d->willEnterForeground(*this);
    }
    post(kApplicationWillEnterForegroundNotification);
}

void Application::becomeActive()
{
    // From Background this reports willEnterForeground, then didBecomeActive; a call while already
    // Active reports nothing.
    if (state_ == ApplicationState::Background) {
        enterForeground();
    }
    if (state_ == ApplicationState::Active) {
        return;
    }
    state_ = ApplicationState::Active;
    if (auto d = delegate_) {
        d->didBecomeActive(*this);
    }
    post(kApplicationDidBecomeActiveNotification);
}

void Application::terminate()
{
    // The state is left unchanged.
    if (auto d = delegate_) {
        d->willTerminate(*this);
    }
    post(kApplicationWillTerminateNotification);
}

void Application::receiveMemoryWarning()
{
    if (auto d = delegate_) {
        d->didReceiveMemoryWarning(*this);
    }
    post(kApplicationDidReceiveMemoryWarningNotification);
}

void Application::protectedDataWillBecomeUnavailable()
{
    post(kApplicationProtectedDataWillBecomeUnavailable);
}

void Application::protectedDataDidBecomeAvailable()
{
    post(kApplicationProtectedDataDidBecomeAvailable);
}

void Application::setStatusBarHidden(bool hidden, bool animated)
{
    statusBarHidden_ = hidden;
}

StatusBarStyle Application::statusBarStyle() const
{
    return StatusBarStyle(statusBarStyle_);
}

void Application::setStatusBarStyle(StatusBarStyle style, bool animated)
{
    statusBarStyle_ = int(style);
}

bool Application::openURL(const std::string& url)
{
    // Every URL is kept in opened_, even one that cannot be opened.
    opened_.push_back(url);
    return canOpenURL(url);
}

bool Application::canOpenURL(const std::string& url) const
{
    auto colon = url.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    std::string scheme = url.substr(0, colon);
    if (scheme == "http" || scheme == "https" || scheme == "tel" || scheme == "sms" || scheme == "mailto") {
        return true;
    }
    return std::find(schemes_.begin(), schemes_.end(), scheme) != schemes_.end();
}

bool Application::handleIncomingURL(const std::string& url, const std::string& sourceApplication,
                                    const platform::Json* options)
{
    auto d = delegate_;
    if (!d) {
        return false;
    }
    platform::Json opts = options ? *options : platform::Json::object();
    // From system 9.0 on, the options call is asked first. Each delegate call may give no answer,
    // and only then is the next, older call tried; when none answers, the result is false.
    if (compareVersions(systemVersion(), "9.0") >= 0) {
        if (auto answer = d->openURLWithOptions(*this, url, opts)) {
            return *answer;
        }
    }
    // The annotation is the "annotation" member of the options, or a null Json when there is none.
    platform::Json annotation = opts.is_object() && opts.contains("annotation") ? opts["annotation"] : platform::Json();
    if (auto answer = d->openURL(*this, url, sourceApplication, annotation)) {
        return *answer;
    }
    if (auto answer = d->handleOpenURL(*this, url)) {
        return *answer;
    }
    return false;
}

const std::string& Application::systemVersion()
{
    return versionStorage();
}

void Application::setSystemVersion(const std::string& version)
{
    versionStorage() = version;
}

int Application::compareVersions(const std::string& a, const std::string& b)
{
    // Compares dot-separated numeric parts in turn, and a missing part counts as 0. "9" equals
    // "9.0", "9.10" is above "9.3" because 10 > 3, and a non-numeric part reads as 0.
    std::stringstream sa(a), sb(b);
    std::string pa, pb;
    while (true) {
        bool ha = bool(std::getline(sa, pa, '.'));
        bool hb = bool(std::getline(sb, pb, '.'));
        if (!ha && !hb) {
            return 0;
        }
        long va = ha ? std::strtol(pa.c_str(), nullptr, 10) : 0;
        long vb = hb ? std::strtol(pb.c_str(), nullptr, 10) : 0;
        if (va != vb) {
            return va < vb ? -1 : 1;
        }
    }
}

void Application::registerUserNotificationSettings(unsigned types)
{
    notificationTypes_ = types;
    if (auto d = delegate_) {
        d->didRegisterUserNotificationSettings(*this, types);
    }
}

void Application::registerForRemoteNotifications()
{
    // An answer is posted only when a token has been set. The token and failure are copied now, so
    // later changes do not alter this answer. An empty token reports the stored failure.
    remoteRegistered_ = true;
    // Registrations asked for before the answer comes get one answer.
    if (registrationToken_ && !registrationPending_) {
        registrationPending_ = true;
        std::string token = *registrationToken_;
        std::string failure = registrationFailure_;
        platform::RunLoop::main().post([this, token, failure] {
            registrationPending_ = false;
            if (token.empty()) {
                failRemoteRegistration(failure);
            } else {
                deliverDeviceToken(token);
            }
        });
    }
}

void Application::deliverDeviceToken(const std::string& token)
{
    if (auto d = delegate_) {
        d->didRegisterForRemoteNotifications(*this, token);
    }
}

void Application::failRemoteRegistration(const std::string& error)
{
    if (auto d = delegate_) {
        d->didFailToRegisterForRemoteNotifications(*this, error);
    }
}

void Application::receiveRemoteNotification(const platform::Json& userInfo)
{
    if (auto d = delegate_) {
        d->didReceiveRemoteNotification(*this, userInfo);
    }
}

void Application::scheduleLocalNotification(const LocalNotification& notification)
{
    scheduled_.push_back(notification);
}

void Application::presentLocalNotificationNow(const LocalNotification& notification)
{
    scheduled_.push_back(notification);
}

void Application::receiveLocalNotification(const LocalNotification& notification)
{
    if (auto d = delegate_) {
        d->didReceiveLocalNotification(*this, notification);
    }
}

int Application::beginBackgroundTask(std::function<void()> expiration)
{
    // Ids increase from nextTask_ and are not reused within the process until reset.
    int id = nextTask_++;
    tasks_.push_back(id);
    return id;
}

void Application::endBackgroundTask(int identifier)
{
    // An unknown or already ended id changes nothing.
    tasks_.erase(std::remove(tasks_.begin(), tasks_.end(), identifier), tasks_.end());
}

Window* Application::keyWindow() const
{
    return Window::keyWindow();
}

void Application::beginEnding()
{
    ending_ = true;
}

void Application::closeScreens()
{
    // The windows are held while they close: a window a screen owns (a
    // sheet's) goes with that screen.
    std::vector<std::shared_ptr<View>> windows;
    for (Window* window : Window::windows()) {
        if (auto held = window->sharedView()) {
            windows.push_back(std::move(held));
        }
    }
    // Waiting alerts are forgotten first, so none comes on screen as the shown ones leave with
    // their screens.
    dropWaitingAlerts();
    for (const auto& view : windows) {
        auto& window = static_cast<Window&>(*view);
        // Hidden first: the screens are not told they disappear.
        window.setHidden(true);
        window.setRootViewController(nullptr);
        window.removeAllSubviews();
    }
    // Popup state and the delegate go last, after every window is emptied.
    PopupOverlay::reset();
    delegate_.reset();
}

void Application::reset()
{
    // Returns every field to its launch default, including the system version "9.3", for a fresh
    // start.
    ending_ = false;
    delegate_.reset();
    state_ = ApplicationState::Inactive;
    badge_ = 0;
    statusBarHidden_ = false;
    statusBarStyle_ = 0;
    networkActivity_ = false;
    idleTimerDisabled_ = false;
    schemes_.clear();
    opened_.clear();
    notificationTypes_ = 0;
    remoteRegistered_ = false;
    scheduled_.clear();
    registrationToken_.reset();
    registrationFailure_.clear();
    registrationPending_ = false;
    tasks_.clear();
    setSystemVersion("9.3");
}

}  // namespace ui

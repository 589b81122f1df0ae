#include "app/Runner.h"

#include <editline/readline.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/ControlsGallery.h"
#include "chat/list/ChatListViewController.h"
#include "foundation/alerts/HintTurns.h"
#include "foundation/text/NSDate.h"
#include "foundation/text/NSDateFormatter.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/requests/MyMD5.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/screens/NqNavigationController.h"
#include "foundation/account/TvTools.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/TableView.h"
#include "tools/standin/DemoChat.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/media/AudioSession.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Animation.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Render.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/account/LoginCompletion.h"
#include "shell/launch/Main.h"
#include "tools/standin/DemoApplications.h"
#include "tools/standin/DemoFriends.h"
#include "tools/standin/DemoHandlers.h"
#include "tools/standin/DemoOlderLists.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/StandinService.h"

namespace runner {
namespace {

// Nothing due sooner than this counts as idle.
constexpr double kIdleHorizon = 0.005;

bool parseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && !text.empty();
}

// A control (button, bar item, table or collection row) showing `text`, or
// anything inside one, is what a person means to tap; a plain label with the
// same text (a screen title) comes after them.
bool isTappable(const ui::View& view)
{
    for (const ui::View* v = &view; v; v = v->superview()) {
        if (dynamic_cast<const ui::Control*>(v) || dynamic_cast<const ui::TableViewCell*>(v) ||
            dynamic_cast<const ui::CollectionViewCell*>(v)) {
            return true;
        }
    }
    return false;
}

// Taps the control that shows `text`. When the control is there but cannot
// be tapped (covered, disabled) the step fails with that reason rather than
// tapping something else with the same text.
ui::DriverResult tapControlFirst(ui::Driver& driver, const std::string& text)
{
    auto candidates = driver.findAll(text);
    if (candidates.empty()) {
        return ui::DriverResult::failure("nothing visible shows \"" + text + "\"");
    }
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const std::shared_ptr<ui::View>& v) { return isTappable(*v); });
    const bool anyControl = isTappable(*candidates.front());
    ui::DriverResult first;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (anyControl && !isTappable(*candidates[i])) {
            break;
        }
        auto result = driver.tryTap(*candidates[i]);
        if (result) {
            return result;
        }
        if (i == 0) {
            first = result;
        }
    }
    return first;
}

// The picture names a view shows: an image view's picture (or the address it
// was loaded from), a button's pictures in each state.
bool showsPicture(const ui::View& view, const std::string& name)
{
    auto matches = [&name](const platform::ImagePtr& image) {
        if (!image || image->name().empty()) {
            return false;
        }
        const std::string& n = image->name();
        if (n == name) {
            return true;
        }
        auto dot = n.rfind('.');
        return dot != std::string::npos && n.substr(0, dot) == name;
    };
    if (auto* imageView = dynamic_cast<const ui::ImageView*>(&view)) {
        return matches(imageView->image()) || (!imageView->imageURL().empty() && imageView->imageURL() == name);
    }
    if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
        for (unsigned state : {ui::ControlStateNormal, ui::ControlStateHighlighted, ui::ControlStateSelected,
                               ui::ControlStateDisabled}) {
            if (matches(button->imageForState(state)) || matches(button->backgroundImageForState(state))) {
                return true;
            }
        }
    }
    return false;
}

std::shared_ptr<ui::View> findPicture(const ui::Driver& driver, const std::string& name)
{
    std::shared_ptr<ui::View> found;
    for (auto& view : driver.visibleViews()) {
        if (showsPicture(*view, name)) {
            if (isTappable(*view)) {
                return view;
            }
            if (!found) {
                found = view;
            }
        }
    }
    return found;
}

// The text input whose placeholder or text is `name`.
std::shared_ptr<ui::View> findInput(const ui::Driver& driver, const std::string& name)
{
    for (auto& v : driver.findAll(name)) {
        auto* textView = dynamic_cast<ui::TextView*>(v.get());
        // A text view that takes no typing (a backing, a shown text) is no field.
        if (dynamic_cast<ui::TextField*>(v.get()) || (textView && textView->isEditable())) {
            return v;
        }
    }
    return nullptr;
}

// The navigation controller a screen opened by class name goes on: the
// selected tab's (or the root's) stack, or that of the flow presented over it;
// in a navigation container, the own navigation controller of its top screen,
// so the screen is wrapped and gets the back button as if a screen pushed it.
ui::NavigationController* stackToOpenOn()
{
    auto* window = ui::Application::shared().keyWindow();
    ui::ViewController* screen = window ? window->rootViewController() : nullptr;
    while (screen) {
        if (auto* tabs = dynamic_cast<ui::TabBarController*>(screen)) {
            screen = tabs->selectedViewController();
            continue;
        }
        if (auto* presented = screen->presentedViewController()) {
            screen = presented;
            continue;
        }
        break;
    }
    if (auto* container = dynamic_cast<NqNavigationController*>(screen)) {
        auto shown = container->nq_viewControllers();
        if (!shown.empty() && shown.back()->navigationController()) {
            return shown.back()->navigationController();
        }
        return container;
    }
    return dynamic_cast<ui::NavigationController*>(screen);
}

std::string defaultHome()
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/.lunavy";
}

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

const char* usage()
{
    return "usage: lunavy [OPTION]...\n"
           "  --home DIR           the application's home folder (default ~/.lunavy)\n"
           "  --service HOST:PORT  send the service's requests to HOST:PORT instead of the built-in stand-in\n"
           "  --screen WxH         screen size in points (default 375x667)\n"
           "  --script FILE|-      run the commands of FILE (or standard input), then exit\n"
           "  --snapshots DIR      where `snapshot NAME.png` writes (default ./snapshots)\n"
           "  --failure-dump FILE  write the view tree there when a step fails (after the settles that ran out)\n"
           "  --login PHONE:PASSWORD  log in as that member before the launch (demo: 13800138000:123456)\n"
           "  --verbose, -v        debug log lines, the launch time, settles that ran out and a failed step's view\n"
           "                       tree on standard error\n"
           "  --help, -h           this text\n"
           "  --version            the program's version\n"
           "Options also take the form --name=value. Commands piped on standard input run as a script.\n"
           "commands: tap \"TEXT\" | tap \"@PICTURE\" | type [\"FIELD\"] \"TEXT\" | clear \"FIELD\" | return \"FIELD\" |\n"
           "          tap-at X Y | hold \"TEXT\" SECONDS | hold-at X Y SECONDS | swipe left|right|up|down [\"TEXT\"] |\n"
           "          row N [SECTION] | swipe-row N [SECTION] | back | wait SECONDS | settle | expect \"TEXT\" | dump |\n"
           "          snapshot NAME.png |\n"
           "          open-url URL | push-notification JSON | network wifi|cellular|none | camera on|off | pick-date yyyy.MM.dd |\n"
           "          open-screen NAME [TEXT] | share-result ok|cancel|fail | wechat confirm|cancel | fail-next-logoff |\n"
           "          audio-route REASON |\n"
           "          background | foreground | quit\n"
           "network none: every request, picture load and download fails at once with the offline error,\n"
           "          \"似乎已断开与互联网的连接。\", until `network wifi` or `network cellular`\n";
}

const char* versionText()
{
    return "lunavy 1.0.0\n";
}

std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string* error)
{
    CommandLine line;
    RunnerOptions& options = line.options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            auto eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        auto value = [&](std::string& into) {
            if (inlineValue) {
                into = *inlineValue;
                return true;
            }
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        auto noValue = [&] {
            if (inlineValue) {
                *error = arg + " takes no value";
                return false;
            }
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            if (!noValue()) {
                return std::nullopt;
            }
            line.help = true;
        } else if (arg == "--version") {
            if (!noValue()) {
                return std::nullopt;
            }
            line.version = true;
        } else if (arg == "--home") {
            if (!value(options.home)) {
                return std::nullopt;
            }
        } else if (arg == "--service") {
            if (!value(options.service)) {
                return std::nullopt;
            }
            if (options.service.find(':') == std::string::npos) {
                *error = "--service takes HOST:PORT";
                return std::nullopt;
            }
        } else if (arg == "--screen") {
            std::string size;
            if (!value(size)) {
                return std::nullopt;
            }
            auto x = size.find('x');
            double w = 0, h = 0;
            if (x == std::string::npos || !parseNumber(size.substr(0, x), w) || !parseNumber(size.substr(x + 1), h) ||
                w < 100 || h < 100) {
                *error = "--screen takes WxH in points, e.g. 375x667";
                return std::nullopt;
            }
            options.screenWidth = w;
            options.screenHeight = h;
        } else if (arg == "--script") {
            if (!value(options.script)) {
                return std::nullopt;
            }
        } else if (arg == "--snapshots") {
            if (!value(options.snapshots)) {
                return std::nullopt;
            }
        } else if (arg == "--failure-dump") {
            if (!value(options.failureDump)) {
                return std::nullopt;
            }
        } else if (arg == "--login") {
            if (!value(options.login)) {
                return std::nullopt;
            }
            const auto colon = options.login.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == options.login.size()) {
                *error = "--login takes PHONE:PASSWORD, e.g. 13800138000:123456";
                return std::nullopt;
            }
        } else if (arg == "--verbose" || arg == "-v") {
            if (!noValue()) {
                return std::nullopt;
            }
            options.verbose = true;
        } else {
            *error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    if (options.home.empty()) {
        options.home = defaultHome();
    }
    return line;
}

std::optional<RunnerOptions> parseOptions(int argc, char** argv, std::string* error, bool* help)
{
    auto line = parseCommandLine(argc, argv, error);
    if (!line) {
        return std::nullopt;
    }
    if (line->help) {
        *help = true;
        return std::nullopt;
    }
    return line->options;
}

Runner::Runner(RunnerOptions options, std::ostream& out) : Runner(std::move(options), out, out) {}

Runner::Runner(RunnerOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err)
{
}

Runner::~Runner()
{
    // What still runs on other threads (the launch's start-up task, the
    // loading ahead) ends before the application's shared objects go.
    platform::DispatchQueue::global().waitUntilIdle();
    platform::waitForWorkAhead();
    if (service_) {
        // Kept-open connections would hold the server's stop back.
        platform::HttpClient::closeIdleConnections();
        service_->stop();
    }
}

int Runner::servicePort() const
{
    return service_ ? service_->port() : 0;
}

bool Runner::start()
{
    // What the first screens need of fonts and dates loads on threads of its
    // own while the service and the chat partner are set up.
    platform::warmUpText();
    NSDateFormatter::warmUp();
    const std::string resources = platform::BundleInfo::resourcePath();
    if (!isDirectory(resources)) {
        err_ << "lunavy: no resources at " << resources << " (set LUNAVY_RESOURCES to the resources folder)\n";
        return false;
    }
    if (options_.service.empty() && !isDirectory(resources + "/demo")) {
        err_ << "lunavy: no demo replies at " << resources << "/demo (the built-in service needs them)\n";
        return false;
    }

    auto& loop = platform::RunLoop::main();
    loop.bindToCurrentThread();
    if (options_.manualClock) {
        loop.useManualClock();
    } else {
        loop.useSystemClock();
    }
    platform::Sandbox::setHome(options_.home);
    ui::Screen::setBounds(platform::Rect(0, 0, options_.screenWidth, options_.screenHeight));
    platform::Device::setScreenSize({options_.screenWidth, options_.screenHeight});
    platform::setLogLevel(options_.verbose ? platform::LogLevel::Debug : platform::LogLevel::Warning);

    std::string target = options_.service;
    if (target.empty()) {
        service_ = std::make_unique<standin::StandinService>(resources + "/demo");
        installDemoHandlers(*service_, options_.home + "/standin");
        service_->setVerbose(options_.verbose);
        if (!service_->start()) {
            err_ << "lunavy: cannot start the stand-in service on the loopback interface\n";
            return false;
        }
        target = "127.0.0.1:" + std::to_string(service_->port());
    }
    platform::HttpClient::redirect(std::string(TvHttpTool::kServiceHost) + ":80", target);

    // Each run starts on a chat service and client of its own, as a new process
    // does (a runner started again in the same process meets no earlier sessions).
    // The chat service keeps what lasts (accounts, contacts, groups) beside the
    // stand-in's memory in the home folder: an account joins the demo's groups
    // at its first login only, and the next run finds what this one changed.
    platform::ImClient::setShared(nullptr);
    platform::ImService::setShared(platform::ImService::open(options_.home + "/standin/chat"));
    // The older conversation list is one per process: a run starts without one.
    ChatListViewController::resetSharedForTesting();
    // The demo members on the in-process instant-messaging service, one of them
    // to chat with; what their set-up keeps is written at once.
    auto im = platform::ImService::shared();
    im->keepTogether([&] {
        demoChat_ = std::make_unique<standin::DemoChat>(im, kDemoPartnerPomar, options_.home + "/DemoPartner",
                                                        resources + "/demo");
        const std::string partner = TvTools::GetHxKey(kDemoPartnerPomar);
        standin::installDemoFriends(im, partner);
        standin::installDemoApplications(im);
        standin::installDemoOlderLists(im, partner);
        // The demo account's buddies, once: the partner accepts at once; another member leaves the request pending.
        if (!im->restored()) {
            const std::string demoAccount = TvTools::GetHxKey(standin::demoMembers().front().pomar);
            im->sendBuddyRequestAs(demoAccount, partner, "");
            im->sendBuddyRequestAs(demoAccount, TvTools::GetHxKey(kDemoPendingBuddyPomar), "");
        }
    });
    // The camera films, and the photo library offers, the demo movie (the
    // picker's own small sample where the demo has none).
    const std::string movie = standin::DemoChat::cameraMovie(resources + "/demo");
    std::error_code noMovie;
    ui::ImagePickerEnvironment::shared().setMovie(std::filesystem::is_regular_file(movie, noMovie) ? movie : "");

    // The stand-in phone has the share apps, so the share panels offer every target.
    for (auto app : {platform::SharePlatform::Weibo, platform::SharePlatform::WeChatSession,
                     platform::SharePlatform::WeChatTimeline, platform::SharePlatform::QQ, platform::SharePlatform::Qzone}) {
        platform::ShareService::shared().setInstalled(app, true);
    }
    // The class-load set-up (keyboard avoidance among it) runs again, as in a new process.
    ThirdPartSevice::resetForTesting();
    ThirdPartSevice::load();
    if (!options_.login.empty() && !loginBeforeLaunch()) {
        return false;
    }
    const auto launched = std::chrono::steady_clock::now();
    launchApplication(platform::Json::object());
    ui::Window::layoutAllWindows();
    launchSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - launched).count();
    if (loggedInMember_) {
        // The chat login that follows an accepted login, by the login screen's path.
        chatLogin(loggedInMember_->first, loggedInMember_->second, true);
        loggedInMember_.reset();
    }
    if (options_.verbose) {
        char line[80];
        std::snprintf(line, sizeof line, "lunavy: launched to the first screen in %.1f ms\n", launchSeconds_ * 1000);
        err_ << line;
    }
    registerControlsGallery();
    // The first screen's loads finish before the first command acts on it;
    // a script that only quits leaves at once.
    launchUnsettled_ = true;
    return true;
}

namespace {

// The friend requests a client hears, in the order they came.
struct WaitingRequests : platform::ImChatDelegate {
    void onImBuddyRequest(const std::string& username, const std::string& message) override
    {
        requests.emplace_back(username, message);
    }
    std::vector<std::pair<std::string, std::string>> requests;
};

}  // namespace

bool Runner::loginBeforeLaunch()
{
    const auto colon = options_.login.find(':');
    const std::string phone = options_.login.substr(0, colon);
    const std::string password = options_.login.substr(colon + 1);
    auto& loop = platform::RunLoop::main();
    std::optional<platform::Json> accepted;
    std::string refusal;
    bool answered = false;
    // The request the login screen sends, and what its acceptance stores.
    TvHttpTool::requestLoginPOSTWithURL(
        "home/login/index", platform::Json{{"staffCode", phone}, {"password", MyMD5::md5(password)}},
        [&](const platform::Json& reply) {
            answered = true;
            if (TvReply::intValue(reply, "success") != 0 && LoginCompletion::hasUsableRecord(reply)) {
                accepted = reply;
            } else {
                refusal = TvReply::text(reply, "message").value_or("the login was refused");
            }
        },
        [&](const platform::HttpError& error) {
            answered = true;
            refusal = "the service did not answer the login (" + error.description + ")";
        });
    loop.runUntil([&] { return answered; }, 30);
    if (!accepted) {
        err_ << "lunavy: --login " << phone << ": " << (answered ? refusal : "the service did not answer") << "\n";
        return false;
    }
    auto info = LoginCompletion::storeAcceptedLogin(*accepted);
    FriendDataPtr record = info ? info->data : nullptr;
    // A member who used the application on this phone before: no welcome
    // pages, no swipe guide over the tab bar.
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool("First", true);
    defaults.setString("CFBundleVersion", platform::BundleInfo::value("CFBundleVersion"));
    defaults.synchronize();
    const std::string pomar = record ? record->pomar.value_or("") : std::string();
    const std::string userName = record ? record->userName.value_or("") : std::string();
    // The member used the application before: an account that never logged in
    // to chat has that first chat login (and what the service does then, such
    // as joining the demo's groups and greeting her) and its logoff now, before
    // the launch, so no screen shows that earlier use's welcome.
    const std::string account = TvTools::GetHxKey(pomar);
    auto service = platform::ImService::shared();
    if (!service->hasLoggedInBefore(account)) {
        // What waited for her before that login (a friend request) is told
        // to the client then, while nothing of the application listens: it
        // is asked again after the logoff, so it waits for the login after
        // the launch and reaches the screens.
        auto heard = std::make_shared<WaitingRequests>();
        platform::ImClient::shared().addImListener(heard);
        chatLogin(pomar, userName, false);
        bool loggedOff = false;
        platform::ImClient::shared().logoutImAccount(false, [&loggedOff](const platform::ImErrorOpt&) { loggedOff = true; });
        loop.runUntil([&] { return loggedOff; }, 30);
        platform::ImClient::shared().removeImListener(heard);
        for (const auto& [from, message] : heard->requests) {
            service->sendBuddyRequestAs(from, account, message);
        }
    }
    // The chat login follows once the application listens, as after the login
    // screen: what waited for the member (friend requests, group events)
    // reaches the screens. No earlier account logs itself in at the launch.
    platform::ImClient::shared().setAutoLoginEnabled(false);
    loggedInMember_.emplace(pomar, userName);
    return true;
}

void Runner::chatLogin(const std::string& pomar, const std::string& userName, bool withPush)
{
    bool chatDone = false;
    auto observation = platform::NotificationCenter::defaultCenter().observe(
        this, "loginStateChange", [&chatDone](const platform::Notification&) { chatDone = true; });
    LoginCompletion::loginImWithPomar(pomar, userName, false);
    if (withPush) {
        LoginCompletion::bindBPush();
    }
    platform::RunLoop::main().runUntil([&] { return chatDone; }, 30);
}

namespace {

// The work a step's settle waits for: HTTP transfers, chat work (a send, a
// download, a screen's work on its own queue) and, on the system clock, the
// chat answers scheduled for later. Such work answers with a post to the main
// loop before its count drops, and that answer may begin more work, which may
// end again before the next look. So the work is at rest only when two checks
// in a row find none under way and none begun between them: the loop ran
// every answer posted before the first check, and none of them began more.
// (The loop's own queue is not read: a layout pass the check itself
// schedules would keep it from ever being empty.)
struct WorkCounts {
    size_t transfers = 0;
    size_t transfersBegun = 0;
    size_t chatWork = 0;
    size_t chatWorkBegun = 0;
    size_t deliveries = 0;

    static WorkCounts now(bool withDeliveries)
    {
        // Every count is read at every check.
        WorkCounts counts;
        counts.transfers = platform::HttpClient::transfersInFlight();
        counts.transfersBegun = platform::HttpClient::transfersBegun();
        counts.chatWork = platform::ImClient::workInFlight();
        counts.chatWorkBegun = platform::ImClient::workBegun();
        counts.deliveries = withDeliveries ? platform::ImClient::deliveriesScheduled() : 0;
        return counts;
    }
    bool noneUnderWay() const { return transfers == 0 && chatWork == 0 && deliveries == 0; }
    bool operator==(const WorkCounts&) const = default;
    // What was still under way, for a settle that ran out.
    std::string describe() const
    {
        std::string out;
        auto add = [&out](size_t count, const char* what) {
            if (count > 0) {
                out += (out.empty() ? "" : ", ") + std::to_string(count) + " " + what;
            }
        };
        add(transfers, "HTTP transfer(s)");
        add(chatWork, "chat work item(s)");
        add(deliveries, "chat answer(s) scheduled");
        return out;
    }
};

class WorkAtRest {
public:
    explicit WorkAtRest(bool withDeliveries) : withDeliveries_(withDeliveries) {}
    bool operator()()
    {
        const WorkCounts counts = WorkCounts::now(withDeliveries_);
        const bool atRest = counts.noneUnderWay() && previous_ && *previous_ == counts;
        previous_ = counts;
        return atRest;
    }
    const std::optional<WorkCounts>& last() const { return previous_; }

private:
    bool withDeliveries_;
    std::optional<WorkCounts> previous_;
};

}  // namespace

bool Runner::settle(const std::string& after)
{
    launchUnsettled_ = false;
    auto& loop = platform::RunLoop::main();
    std::string waitingFor;
    bool settled = true;
    if (options_.manualClock) {
        // Time moves only on `wait`: let replies and the chat's work come back,
        // then finish what animates. The chat partner's answers scheduled for
        // later come on a `wait` that reaches their time, so they are not
        // waited for here.
        WorkAtRest workAtRest(false);
        settled = loop.runUntil(
            [&workAtRest] {
                ui::Window::layoutAllWindows();
                return workAtRest();
            },
            options_.findTimeout);
        if (!settled) {
            waitingFor = workAtRest.last() ? workAtRest.last()->describe() : std::string();
        }
        ui::Driver().settle();
    } else {
        WorkAtRest workAtRest(true);
        settled = loop.runUntil(
            [&loop, &workAtRest, &waitingFor] {
                ui::Window::layoutAllWindows();
                // The counts are read at every check, whatever else holds.
                const bool atRest = workAtRest();
                if (!atRest) {
                    waitingFor = workAtRest.last()->describe();
                    return false;
                }
                const double now = loop.now();
                const double timer = loop.nextFireDate();
                if (timer >= 0 && timer - now <= kIdleHorizon) {
                    waitingFor = "a timer that keeps coming due";
                    return false;
                }
                // An animation that ends later does not hold the runner: the
                // steps that act wait for it themselves.
                const double animation = ui::latestAnimationEnd();
                if (animation < 0 || animation <= now || animation - now > kIdleHorizon) {
                    return true;
                }
                waitingFor = "an animation that keeps ending";
                return false;
            },
            options_.findTimeout);
        ui::Window::layoutAllWindows();
    }
    if (!settled) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", options_.findTimeout);
        std::string note = std::string("the wait for the application to settle") +
                           (after.empty() ? "" : " after " + after) + " ran out after " + seconds + " s";
        // Work began and ended between the last checks when nothing is named.
        note += waitingFor.empty() ? ": work kept beginning" : ": still under way: " + waitingFor;
        settleRunOuts_.push_back(note);
        if (options_.verbose) {
            err_ << "lunavy: " << note << "\n";
        }
    }
    return settled;
}

void Runner::waitUntilCalm()
{
    auto& loop = platform::RunLoop::main();
    if (options_.manualClock) {
        ui::Driver().settle(options_.findTimeout);
        return;
    }
    loop.runUntil(
        [&loop] {
            ui::Window::layoutAllWindows();
            const double animation = ui::latestAnimationEnd();
            return !ui::Window::isIgnoringInteractionEvents() && (animation < 0 || animation <= loop.now());
        },
        options_.findTimeout);
}

bool Runner::isShown(const std::string& text)
{
    ui::Driver driver;
    if (driver.find(text) || driver.findContaining(text)) {
        return true;
    }
    // A hint waiting its turn behind another counts as said: on the manual
    // clock it shows only once a `wait` moves time.
    for (const auto& hint : hintsShownOrWaiting()) {
        if (hint.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool Runner::fail(const ScriptCommand& command, const std::string& why, bool withDump)
{
    if (command.line > 0) {
        err_ << "line " << command.line << ": ";
    }
    err_ << command.name << ": " << why << "\n";
    if (withDump) {
        if (options_.verbose) {
            err_ << ui::Driver().dump();
        }
        if (!options_.failureDump.empty()) {
            std::ofstream dump(options_.failureDump);
            // A step that settled only when its wait ran out may have acted
            // on a screen whose work was not done.
            for (const auto& note : settleRunOuts_) {
                dump << "-- " << note << "\n";
            }
            dump << ui::Driver().dump();
        }
    }
    return false;
}

std::string Runner::snapshotPath(const std::string& name) const
{
    std::filesystem::path path(name);
    if (path.is_absolute()) {
        return name;
    }
    std::filesystem::path folder = options_.snapshots.empty() ? std::filesystem::current_path() / "snapshots"
                                                              : std::filesystem::path(options_.snapshots);
    return (folder / path).string();
}

bool Runner::execute(const ScriptCommand& command)
{
    // A malformed step fails with one line, before it waits or acts.
    if (std::string why = checkScriptCommand(command); !why.empty()) {
        return fail(command, why, false);
    }
    if (launchUnsettled_ && command.name != "quit") {
        settle("the launch");
    }
    ui::Driver driver;
    auto& loop = platform::RunLoop::main();
    const auto& args = command.arguments;
    auto waitFor = [&](const std::function<bool()>& condition) {
        return loop.runUntil(
            [&] {
                ui::Window::layoutAllWindows();
                return condition();
            },
            options_.findTimeout);
    };
    auto needs = [&](size_t count) {
        if (args.size() < count) {
            fail(command, "needs " + std::to_string(count) + " argument(s)", false);
            return false;
        }
        return true;
    };
    // Holds a finger at a window point for `seconds` of the application's time.
    auto holdAt = [&](platform::Point screenPoint, double seconds) {
        ui::Window* window = ui::Window::windowAt(screenPoint);
        if (!window) {
            return ui::DriverResult::failure("no window at that point");
        }
        auto keep = window->sharedView();
        platform::Point p{screenPoint.x - window->frame().x(), screenPoint.y - window->frame().y()};
        ui::Event began;
        began.timestamp = loop.now();
        began.touches.push_back({ui::TouchPhase::Began, p, p, 1, loop.now(), {}, nullptr});
        window->sendEvent(began);
        if (options_.manualClock) {
            driver.advance(seconds);
        } else {
            loop.runFor(seconds);
        }
        ui::Event ended;
        ended.timestamp = loop.now();
        ended.touches.push_back({ui::TouchPhase::Ended, p, p, 1, loop.now(), {}, nullptr});
        window->sendEvent(ended);
        loop.runUntilIdle();
        return ui::DriverResult::success();
    };

    bool ok = true;
    const std::string& name = command.name;
    if (name == "tap") {
        if (!needs(1)) {
            return false;
        }
        waitUntilCalm();
        if (args[0].size() > 1 && args[0].front() == '@') {
            const std::string picture = args[0].substr(1);
            waitFor([&] { return bool(findPicture(driver, picture)); });
            auto view = findPicture(driver, picture);
            if (!view) {
                return fail(command, "nothing visible shows the picture \"" + picture + "\"");
            }
            auto result = driver.tryTap(*view);
            ok = result ? true : fail(command, result.reason);
        } else {
            waitFor([&] { return bool(driver.find(args[0])); });
            ui::DriverResult result =
                driver.isAlertShown() ? driver.tryTapAlertButton(args[0]) : ui::DriverResult::failure("");
            if (!result) {
                result = tapControlFirst(driver, args[0]);
            }
            ok = result ? true : fail(command, result.reason);
        }
    } else if (name == "type" && args.size() == 1) {
        // Into the field being edited, or the one that shows no text and no
        // placeholder (it cannot be named).
        waitUntilCalm();
        std::shared_ptr<ui::View> input;
        if (auto* editing = dynamic_cast<ui::View*>(ui::Responder::currentFirstResponder());
            editing && (dynamic_cast<ui::TextField*>(editing) || dynamic_cast<ui::TextView*>(editing))) {
            input = editing->sharedView();
        } else {
            // Or the field that shows nothing at all, tapped first as a finger would.
            input = findInput(driver, "");
        }
        if (!input) {
            return fail(command, "no field is being edited or empty (name one: type \"FIELD\" \"TEXT\")");
        }
        auto result = driver.tryType(*input, args[0]);
        ok = result ? true : fail(command, result.reason);
    } else if (name == "type" || name == "clear" || name == "return") {
        if (!needs(name == "type" ? 2 : 1)) {
            return false;
        }
        waitUntilCalm();
        waitFor([&] { return bool(findInput(driver, args[0])); });
        auto field = findInput(driver, args[0]);
        if (!field) {
            return fail(command, "no field shows \"" + args[0] + "\"");
        }
        if (name == "type") {
            auto result = driver.tryType(*field, args[1]);
            ok = result ? true : fail(command, result.reason);
        } else {
            // Both need the field editing: typing nothing focuses it.
            auto result = driver.tryType(*field, "");
            if (!result) {
                return fail(command, result.reason);
            }
            if (name == "clear") {
                driver.clearText(*field);
            } else {
                driver.pressReturn(*field);
            }
        }
    } else if (name == "tap-at") {
        double x = 0, y = 0;
        if (!needs(2) || !parseNumber(args[0], x) || !parseNumber(args[1], y)) {
            return fail(command, "takes X Y in points", false);
        }
        waitUntilCalm();
        auto result = driver.tapAt({x, y});
        ok = result ? true : fail(command, result.reason);
    } else if (name == "hold" || name == "hold-at") {
        const bool atPoint = name == "hold-at";
        double x = 0, y = 0, seconds = 0;
        if (atPoint ? (!needs(3) || !parseNumber(args[0], x) || !parseNumber(args[1], y) ||
                       !parseNumber(args[2], seconds))
                    : (!needs(2) || !parseNumber(args[1], seconds))) {
            return fail(command, atPoint ? "takes X Y SECONDS" : "takes \"TEXT\" SECONDS", false);
        }
        if (seconds < 0) {
            return fail(command, "takes a duration of 0 seconds or more", false);
        }
        waitUntilCalm();
        if (!atPoint) {
            waitFor([&] { return bool(driver.find(args[0])); });
            auto view = driver.find(args[0]);
            if (!view) {
                return fail(command, "nothing visible shows \"" + args[0] + "\"");
            }
            std::string why = driver.whyNotVisible(*view);
            if (!why.empty()) {
                return fail(command, why);
            }
            platform::Rect r = view->convertRectToView(view->bounds(), nullptr);
            platform::Rect w = view->window()->frame();
            x = r.midX() + w.x();
            y = r.midY() + w.y();
        }
        auto result = holdAt({x, y}, seconds);
        ok = result ? true : fail(command, result.reason);
    } else if (name == "swipe") {
        if (!needs(1)) {
            return false;
        }
        static const std::pair<const char*, platform::Point> directions[] = {
            {"left", {-200, 0}}, {"right", {200, 0}}, {"up", {0, -300}}, {"down", {0, 300}}};
        const platform::Point* move = nullptr;
        for (const auto& [word, translation] : directions) {
            if (args[0] == word) {
                move = &translation;
            }
        }
        if (!move) {
            return fail(command, "takes left, right, up or down", false);
        }
        waitUntilCalm();
        platform::Rect screen = ui::Screen::bounds();
        platform::Point middle{screen.midX(), screen.midY()};
        if (args.size() > 1) {
            // Across the row (or column) of the view showing TEXT.
            waitFor([&] { return bool(driver.find(args[1])); });
            auto view = driver.find(args[1]);
            if (!view) {
                return fail(command, "nothing visible shows \"" + args[1] + "\"");
            }
            platform::Rect r = view->convertRectToView(view->bounds(), nullptr);
            platform::Rect w = view->window()->frame();
            (move->x != 0 ? middle.y : middle.x) = move->x != 0 ? r.midY() + w.y() : r.midX() + w.x();
        }
        platform::Point start{middle.x - move->x / 2, middle.y - move->y / 2};
        auto result = driver.panAt(start, *move, 0.25, 10);
        ok = result ? true : fail(command, result.reason);
    } else if (name == "row") {
        double row = 0, section = 0;
        if (!needs(1) || !parseNumber(args[0], row) || (args.size() > 1 && !parseNumber(args[1], section))) {
            return fail(command, "takes N [SECTION]", false);
        }
        waitUntilCalm();
        auto result = driver.trySelectRow(static_cast<int>(row), static_cast<int>(section));
        ok = result ? true : fail(command, result.reason);
    } else if (name == "swipe-row") {
        double row = 0, section = 0;
        if (!needs(1) || !parseNumber(args[0], row) || (args.size() > 1 && !parseNumber(args[1], section))) {
            return fail(command, "takes N [SECTION]", false);
        }
        waitUntilCalm();
        const ui::IndexPath path = ui::IndexPath::forRow(static_cast<int>(row), static_cast<int>(section));
        // The front-most table that has the row.
        std::shared_ptr<ui::TableView> table;
        for (auto& candidate : driver.findAllOf<ui::TableView>()) {
            if (path.section < candidate->numberOfSections() &&
                path.row < candidate->numberOfRowsInSection(path.section)) {
                table = candidate;
            }
        }
        if (!table) {
            return fail(command, "no table on screen has row " + args[0]);
        }
        table->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::None, false);
        ok = table->swipeToDeleteRowAtIndexPath(path) ? true : fail(command, "the row cannot be swiped");
    } else if (name == "back") {
        waitUntilCalm();
        auto result = driver.tryPressBack();
        ok = result ? true : fail(command, result.reason);
    } else if (name == "wait") {
        double seconds = 0;
        if (!needs(1) || !parseNumber(args[0], seconds) || seconds < 0) {
            return fail(command, "takes SECONDS", false);
        }
        if (options_.manualClock) {
            // Work handed to background threads (a recorder stopping, a video
            // export) ends first, so that its answer takes part in the wait.
            platform::DispatchQueue::global().waitUntilIdle();
            driver.advance(seconds);
        } else {
            loop.runFor(seconds);
        }
    } else if (name == "settle") {
        waitUntilCalm();
    } else if (name == "expect") {
        if (!needs(1)) {
            return false;
        }
        bool shown = waitFor([&] { return isShown(args[0]); });
        ok = shown ? true : fail(command, "\"" + args[0] + "\" is not on the screen");
    } else if (name == "dump") {
        out_ << driver.dump();
    } else if (name == "snapshot") {
        if (!needs(1)) {
            return false;
        }
        // A picture of the screen at rest, not halfway through a transition.
        waitUntilCalm();
        std::string path = snapshotPath(args[0]);
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        ok = ui::renderScreenToPng(path) ? true : fail(command, "cannot write " + path, false);
        if (ok) {
            out_ << "wrote " << path << "\n";
        }
    } else if (name == "open-url") {
        if (command.rest.empty()) {
            return fail(command, "takes a URL", false);
        }
        std::string url = args.size() == 1 ? args[0] : command.rest;
        ui::Application::shared().handleIncomingURL(url);
    } else if (name == "push-notification") {
        // A plain JSON object on the line, or one written as a quoted string.
        auto payload = platform::parseJson(command.rest);
        if ((payload.is_discarded() || !payload.is_object()) && args.size() == 1) {
            payload = platform::parseJson(args[0]);
        }
        if (payload.is_discarded() || !payload.is_object()) {
            return fail(command, "takes a JSON object", false);
        }
        ui::Application::shared().receiveRemoteNotification(payload);
    } else if (name == "network") {
        using Status = platform::ReachabilityMonitor::Status;
        static const std::pair<const char*, Status> kinds[] = {
            {"wifi", Status::WiFi}, {"cellular", Status::Cellular}, {"none", Status::NotReachable}};
        const Status* status = nullptr;
        for (const auto& [word, value] : kinds) {
            if (!args.empty() && args[0] == word) {
                status = &value;
            }
        }
        if (!status) {
            return fail(command, "takes wifi, cellular or none", false);
        }
        platform::ReachabilityMonitor::shared().setStatus(*status);
    } else if (name == "audio-route") {
        // The audio route changes for a reason (2: the headphones were unplugged).
        char* end = nullptr;
        const long reason = args.empty() ? -1 : std::strtol(args[0].c_str(), &end, 10);
        if (args.empty() || *end != '\0' || reason < 0) {
            return fail(command, "takes a reason number (2: the headphones were unplugged)", false);
        }
        platform::AudioSession::shared().postRouteChange(static_cast<unsigned>(reason));
    } else if (name == "camera") {
        // Whether the phone offers a camera to the picture pickers (off at start).
        if (args.empty() || (args[0] != "on" && args[0] != "off")) {
            return fail(command, "takes on or off", false);
        }
        ui::ImagePickerEnvironment::shared().setCameraAvailable(args[0] == "on");
    } else if (name == "pick-date") {
        // Turns the wheels of the date picker on screen to a day ("yyyy.MM.dd").
        const auto date = args.empty() ? std::nullopt
                                       : NSDateFormatter::dateFormatterWithFormat("yyyy.MM.dd").dateFromString(args[0]);
        if (!date) {
            return fail(command, "takes a date as yyyy.MM.dd", false);
        }
        waitUntilCalm();
        auto picker = driver.findOf<ui::DatePicker>();
        if (!picker) {
            return fail(command, "no date picker on screen");
        }
        picker->userSetDate(date->timeIntervalSince1970());
    } else if (name == "open-screen") {
        if (!needs(1)) {
            return false;
        }
        if (!ScreenRegistry::contains(args[0])) {
            return fail(command, "no screen is registered as \"" + args[0] + "\"", false);
        }
        auto* stack = stackToOpenOn();
        if (!stack) {
            return fail(command, "no navigation stack to open it on", false);
        }
        auto screen = ScreenRegistry::make(args[0], args.size() > 1 ? args[1] : "");
        if (!screen) {
            return fail(command, args[0] + " is not built yet (its route is empty)", false);
        }
        stack->pushViewController(screen, true);
    } else if (name == "share-result") {
        // The share target app answers the share in progress.
        static const std::pair<const char*, platform::ShareOutcome> outcomes[] = {
            {"ok", platform::ShareOutcome::Ok}, {"cancel", platform::ShareOutcome::Cancel},
            {"fail", platform::ShareOutcome::Fail}};
        const platform::ShareOutcome* outcome = nullptr;
        for (const auto& [word, value] : outcomes) {
            if (!args.empty() && args[0] == word) {
                outcome = &value;
            }
        }
        if (!outcome) {
            return fail(command, "takes ok, cancel or fail", false);
        }
        ok = platform::ShareService::shared().finishShare(*outcome) ? true : fail(command, "no share in progress");
    } else if (name == "wechat") {
        // The WeChat app answers the authorisation the application asked for:
        // its member confirms it (WeChat's side issues the code) or cancels it.
        auto& weChat = platform::WeChatClient::shared();
        const std::string url = args[0] == "confirm" ? weChat.confirmAuthorisation() : weChat.authorisationReturnURL("");
        if (args[0] == "confirm" && platform::parseUrl(url).queryValue("code").empty()) {
            return fail(command, "no WeChat authorisation is asked for, or none got a code");
        }
        ui::Application::shared().handleIncomingURL(url);
    } else if (name == "fail-next-logoff") {
        // The chat service refuses the next logoff of the logged-in account.
        const std::string account = platform::ImClient::shared().currentImAccountName();
        if (account.empty()) {
            return fail(command, "no chat account is logged in", false);
        }
        platform::ImClient::shared().service()->failNextLogoff(account);
    } else if (name == "background") {
        ui::Application::shared().resignActive();
        ui::Application::shared().enterBackground();
    } else if (name == "foreground") {
        ui::Application::shared().enterForeground();
        ui::Application::shared().becomeActive();
    } else if (name == "quit") {
        finished_ = true;
        return true;
    } else if (name == "help") {
        out_ << usage();
    } else {
        return fail(command, "unknown command (try help)", false);
    }
    settle((command.line > 0 ? "line " + std::to_string(command.line) + ": " : std::string()) + command.name);
    return ok;
}

bool Runner::runScript(std::istream& script)
{
    // The whole script is read and checked first: a mistake on any line fails
    // the run before its first step acts.
    std::string error;
    auto commands = readScript(script, &error);
    if (!commands) {
        err_ << error << "\n";
        return false;
    }
    for (const auto& command : *commands) {
        if (finished_) {
            break;
        }
        if (!execute(command)) {
            return false;
        }
    }
    return true;
}

int Runner::interactive()
{
    auto& loop = platform::RunLoop::main();
    out_ << "lunavy: type help for the commands, quit to leave\n" << std::flush;
    const std::string history = options_.home + "/runner_history";
    using_history();
    read_history(history.c_str());
    // A reader thread edits each line and hands it to the main loop, which
    // keeps running the application between commands.
    std::thread reader([this, &loop, &history] {
        while (!finished_) {
            char* raw = readline("lunavy> ");
            if (!raw) {
                loop.post([this] { finished_ = true; });
                break;
            }
            std::string line = raw;
            std::free(raw);
            if (line.find_first_not_of(" \t") != std::string::npos) {
                add_history(line.c_str());
                write_history(history.c_str());
            }
            bool done = false;
            std::mutex m;
            std::condition_variable cv;
            loop.post([this, line, &done, &m, &cv] {
                std::string error;
                // At the prompt a step has no line number.
                if (auto command = parseScriptLine(line, 0, &error)) {
                    execute(*command);
                } else if (!error.empty()) {
                    err_ << error << "\n";
                }
                out_ << std::flush;
                std::lock_guard lock(m);
                done = true;
                cv.notify_all();
            });
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return done; });
        }
    });
    while (!finished_) {
        loop.runUntil([this] { return finished_.load(); }, 3600);
    }
    reader.join();
    return 0;
}

}  // namespace runner

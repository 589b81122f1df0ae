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
#include "app/RunnerCommands.h"
#include "chat/list/ChatListViewController.h"
#include "foundation/alerts/HintTurns.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/text/NSDateFormatter.h"
#include "foundation/requests/MyMD5.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/TextMeasure.h"
#include "tools/standin/DemoChat.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Animation.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImagePickerController.h"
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
// The settle's bound on the manual clock, in real seconds: there it waits only
// for transfers and chat work, which end of themselves (a transfer's deadline
// is on that clock), and a machine loaded with many tests may take long.
constexpr double kManualClockSettleBound = 60;
// How long the login of --login and its chat login may take on the system clock.
constexpr double kLoginBound = 30;

bool parseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && !text.empty();
}

std::string defaultHome()
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/.lunavy";
}

// The folders of the home whose entries are its stores, or hold them (the
// stand-in's world and its chat service, the client's documents, chat
// accounts and preferences, the demo partner's client), relative to the home.
constexpr const char* kStoreFolders[] = {"",
                                         "standin",
                                         "standin/chat",
                                         "Documents",
                                         "Documents/ImClient",
                                         "Library",
                                         "Library/Preferences",
                                         "DemoPartner",
                                         "DemoPartner/client"};
// Folders whose every subfolder holds stores of its own (a chat account's).
constexpr const char* kAccountFolders[] = {"Documents/ImClient", "DemoPartner/client"};

// The first entry of the home's store folders that is a link (relative to
// the home), "" when there is none. A folder that is missing holds none.
std::string linkAmongStores(const std::string& home)
{
    namespace fs = std::filesystem;
    std::vector<std::string> folders(std::begin(kStoreFolders), std::end(kStoreFolders));
    for (const char* accounts : kAccountFolders) {
        std::error_code ec;
        for (fs::directory_iterator it(home + "/" + accounts, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) {
                folders.push_back(std::string(accounts) + "/" + it->path().filename().string());
            }
        }
    }
    for (const auto& folder : folders) {
        std::error_code ec;
        const std::string path = folder.empty() ? home : home + "/" + folder;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_symlink(ec)) {
                return (folder.empty() ? "" : folder + "/") + it->path().filename().string();
            }
        }
    }
    return {};
}

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

const char* usage()
{
    static const std::string text =
        "usage: lunavy [OPTION]...\n"
        "  --home DIR           the application's home folder (default ~/.lunavy)\n"
        "  --service HOST:PORT  send the service's requests to HOST:PORT instead of the built-in stand-in\n"
        "  --screen WxH         screen size in points (default 375x667)\n"
        "  --script FILE|-      run the commands of FILE (or standard input), then exit\n"
        "  --snapshots DIR      where `snapshot NAME.png` writes (default ./snapshots)\n"
        "  --failure-dump FILE  write the view tree there when a step fails (after the settles that ran out)\n"
        "  --login PHONE:PASSWORD  log in as that member before the launch (demo: 13800138000:123456)\n"
        "  --network wifi|cellular|none  the device's network at the launch, as `network` switches it later\n"
        "                       (default wifi); none does not go with --login: start offline on a home an\n"
        "                       earlier run logged in\n"
        "  --verbose, -v        debug log lines, the launch time, settles that ran out and a failed step's view\n"
        "                       tree on standard error\n"
        "  --help, -h           this text\n"
        "  --version            the program's version\n"
        "Options also take the form --name=value. Commands piped on standard input run as a script.\n" +
        commandsHelp();
    return text.c_str();
}

const char* versionText()
{
    return "lunavy 1.0.0\n";
}

namespace {

// The options that take no value.
bool readSwitch(const std::string& arg, CommandLine& line)
{
    if (arg == "--help" || arg == "-h") {
        line.help = true;
    } else if (arg == "--version") {
        line.version = true;
    } else if (arg == "--verbose" || arg == "-v") {
        line.options.verbose = true;
    } else {
        return false;
    }
    return true;
}

// Reads the value of an option that takes one into `options`; the reason
// when the value is bad, empty otherwise.
std::string readValue(const std::string& arg, const std::string& value, RunnerOptions& options)
{
    if (arg == "--service") {
        if (value.find(':') == std::string::npos) {
            return "--service takes HOST:PORT";
        }
        options.service = value;
    } else if (arg == "--screen") {
        auto x = value.find('x');
        double w = 0, h = 0;
        if (x == std::string::npos || !parseNumber(value.substr(0, x), w) || !parseNumber(value.substr(x + 1), h) ||
            w < 100 || h < 100) {
            return "--screen takes WxH in points, e.g. 375x667";
        }
        options.screenWidth = w;
        options.screenHeight = h;
    } else if (arg == "--login") {
        const auto colon = value.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
            return "--login takes PHONE:PASSWORD, e.g. 13800138000:123456";
        }
        options.login = value;
    } else if (arg == "--network") {
        if (value != "wifi" && value != "cellular" && value != "none") {
            return "--network takes wifi, cellular or none";
        }
        options.network = value;
    } else {
        std::string RunnerOptions::*const field = arg == "--home"        ? &RunnerOptions::home
                                                  : arg == "--script"    ? &RunnerOptions::script
                                                  : arg == "--snapshots" ? &RunnerOptions::snapshots
                                                                         : &RunnerOptions::failureDump;
        options.*field = value;
    }
    return {};
}

bool takesValue(const std::string& arg)
{
    for (const char* name :
         {"--home", "--service", "--screen", "--script", "--snapshots", "--failure-dump", "--login", "--network"}) {
        if (arg == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string* error)
{
    CommandLine line;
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
        if (takesValue(arg)) {
            if (!inlineValue && i + 1 >= argc) {
                *error = arg + " needs a value";
                return std::nullopt;
            }
            std::string why = readValue(arg, inlineValue ? *inlineValue : argv[++i], line.options);
            if (!why.empty()) {
                *error = why;
                return std::nullopt;
            }
        } else if (readSwitch(arg, line)) {
            if (inlineValue) {
                *error = arg + " takes no value";
                return std::nullopt;
            }
        } else {
            *error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    if (line.options.network == "none" && !line.options.login.empty()) {
        *error = "--network none does not go with --login (its login needs the network); log in on an earlier run "
                 "of the same --home";
        return std::nullopt;
    }
    if (line.options.home.empty()) {
        line.options.home = defaultHome();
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
    // The application this runner started ends while everything it reaches
    // is whole: what still runs on other threads (the launch's start-up
    // task, the loading ahead), every request out and the work waiting on
    // the loop, then its screens.
    if (started_) {
        endApplication();
    }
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

bool Runner::lockHome()
{
    using Outcome = platform::files::FolderLock::Outcome;
    switch (homeLock_.take(options_.home, kHomeLockFile)) {
    case Outcome::Taken:
        return true;
    case Outcome::Held:
        err_ << "lunavy: the home " << options_.home << " is in use by "
             << (homeLock_.holder() > 0 ? "process " + std::to_string(homeLock_.holder()) : "another process")
             << "; one program at a time runs on a home\n";
        return false;
    case Outcome::Failed:
        break;
    }
    err_ << "lunavy: cannot lock the home (" << homeLock_.error() << ")\n";
    return false;
}

void Runner::setUpChat(const std::string& resources)
{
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
}

void Runner::setUpPhone(const std::string& resources)
{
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
}

bool Runner::start()
{
    started_ = true;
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
    if (!lockHome()) {
        return false;
    }
    // Nothing the home keeps is reached through a link: a store (or a
    // folder of stores) that is one would have this run write elsewhere.
    if (const std::string link = linkAmongStores(options_.home); !link.empty()) {
        err_ << "lunavy: the home " << options_.home << " is refused: its " << link
             << " is a link, and no store of a home is opened through one\n";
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

    setUpChat(resources);
    setUpPhone(resources);
    // The class-load set-up (keyboard avoidance among it) runs again, as in a new process.
    ThirdPartSevice::resetForTesting();
    ThirdPartSevice::load();
    if (!options_.login.empty() && !loginBeforeLaunch()) {
        return false;
    }
    // The device's network as the phone starts: the launch's automatic chat
    // login meets it, and after the monitor's first look at the interfaces
    // the request client knows it too.
    if (!options_.network.empty()) {
        switchDeviceNetwork(options_.network);
    }
    const auto launched = std::chrono::steady_clock::now();
    launchApplication(platform::Json::object());
    if (!options_.network.empty()) {
        switchDeviceNetwork(options_.network);
    }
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
    loop.runUntil([&] { return answered; }, loginBound());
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
        loop.runUntil([&] { return loggedOff; }, loginBound());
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
        this, app_notifications::kLoginStateChange, [&chatDone](const platform::Notification&) { chatDone = true; });
    LoginCompletion::loginImWithPomar(pomar, userName, false);
    if (withPush) {
        LoginCompletion::bindBPush();
    }
    platform::RunLoop::main().runUntil([&] { return chatDone; }, loginBound());
}

namespace {

// The work a step's settle waits for: HTTP transfers, chat work (a send, a
// download, a screen's work on its own queue), work on the global queue (a
// picked photo decoded, a picture loaded, a video exported) and, on the
// system clock, the chat answers scheduled for later. Such work answers with
// a post to the main loop before its count drops, and that answer may begin
// more work, which may end again before the next look. So the work is at
// rest only when two checks in a row find none under way and none begun
// between them: the loop ran every answer posted before the first check, and
// none of them began more.
// (The loop's own queue is not read: a layout pass the check itself
// schedules would keep it from ever being empty.)
struct WorkCounts {
    size_t transfers = 0;
    size_t transfersBegun = 0;
    size_t chatWork = 0;
    size_t chatWorkBegun = 0;
    size_t background = 0;
    size_t backgroundBegun = 0;
    size_t deliveries = 0;

    static WorkCounts now(bool withDeliveries)
    {
        // Every count is read at every check.
        WorkCounts counts;
        counts.transfers = platform::HttpClient::transfersInFlight();
        counts.transfersBegun = platform::HttpClient::transfersBegun();
        counts.chatWork = platform::ImClient::workInFlight();
        counts.chatWorkBegun = platform::ImClient::workBegun();
        counts.background = platform::DispatchQueue::backgroundWorkInFlight();
        counts.backgroundBegun = platform::DispatchQueue::backgroundWorkBegun();
        counts.deliveries = withDeliveries ? platform::ImClient::deliveriesScheduled() : 0;
        return counts;
    }
    bool noneUnderWay() const { return transfers == 0 && chatWork == 0 && background == 0 && deliveries == 0; }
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
        add(background, "background work item(s)");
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

double Runner::settleBound() const
{
    if (options_.settleTimeout > 0) {
        return options_.settleTimeout;
    }
    return options_.manualClock ? kManualClockSettleBound : options_.findTimeout;
}

double Runner::loginBound() const
{
    return options_.manualClock ? settleBound() : kLoginBound;
}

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
            settleBound());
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
            settleBound());
        ui::Window::layoutAllWindows();
    }
    if (!settled) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", settleBound());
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
    // The settles that ran out since the last failure, and what they awaited
    // (--verbose said so as they ran out): the step may have met work not done.
    if (!options_.verbose) {
        for (size_t i = settleRunOutsTold_; i < settleRunOuts_.size(); ++i) {
            err_ << "  (" << settleRunOuts_[i] << ")\n";
        }
    }
    settleRunOutsTold_ = settleRunOuts_.size();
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

#include "app/Runner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/ControlsGallery.h"
#include "foundation/ScreenRegistry.h"
#include "foundation/TvHttpTool.h"
#include "foundation/screens/NqNavigationController.h"
#include "foundation/TvTools.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/im/ImDemoPartner.h"
#include "platform/im/ImService.h"
#include "platform/net/HttpClient.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Render.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/Main.h"
#include "tools/standin/DemoHandlers.h"
#include "tools/standin/StandinService.h"

namespace runner {
namespace {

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

ui::DriverResult tapControlFirst(ui::Driver& driver, const std::string& text)
{
    auto candidates = driver.findAll(text);
    if (candidates.empty()) {
        return ui::DriverResult::failure("nothing visible shows \"" + text + "\"");
    }
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const std::shared_ptr<ui::View>& v) { return isTappable(*v); });
    ui::DriverResult first;
    for (size_t i = 0; i < candidates.size(); ++i) {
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

}  // namespace

const char* usage()
{
    return "usage: lunavy [--home DIR] [--service HOST:PORT] [--screen WxH] [--script FILE|-] [--snapshots DIR] "
           "[--verbose]\n"
           "  --home DIR         the application's home folder (default ~/.lunavy)\n"
           "  --service H:P      send the service's requests to H:P instead of the built-in stand-in\n"
           "  --screen WxH       screen size in points (default 375x667)\n"
           "  --script FILE|-    run the commands of FILE (or standard input), then exit\n"
           "  --snapshots DIR    where `snapshot NAME.png` writes (default .)\n"
           "commands: tap \"TEXT\" | type \"FIELD\" \"TEXT\" | tap-at X Y | swipe left|right|up|down | row N [SECTION] |\n"
           "          back | wait SECONDS | expect \"TEXT\" | dump | snapshot NAME.png | open-url URL |\n"
           "          push-notification JSON | open-screen NAME [TEXT] | share-result ok|cancel|fail |\n"
           "          background | foreground | quit\n";
}

std::optional<RunnerOptions> parseOptions(int argc, char** argv, std::string* error, bool* help)
{
    RunnerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            *help = true;
            return std::nullopt;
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
        } else if (arg == "--verbose" || arg == "-v") {
            options.verbose = true;
        } else {
            *error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    if (options.home.empty()) {
        options.home = defaultHome();
    }
    return options;
}

Runner::Runner(RunnerOptions options, std::ostream& out) : options_(std::move(options)), out_(out) {}

Runner::~Runner()
{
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
    if (!options_.verbose) {
        platform::setLogSink([](const std::string&) {});
    }

    std::string target = options_.service;
    if (target.empty()) {
        service_ = std::make_unique<standin::StandinService>(platform::BundleInfo::resourcePath() + "/demo");
        installDemoHandlers(*service_);
        service_->setVerbose(options_.verbose);
        if (!service_->start()) {
            out_ << "lunavy: cannot start the stand-in service on the loopback interface\n";
            return false;
        }
        target = "127.0.0.1:" + std::to_string(service_->port());
    }
    platform::HttpClient::redirect(std::string(TvHttpTool::kServiceHost) + ":80", target);

    // Someone to chat with on the in-process instant-messaging service.
    std::string partner = TvTools::GetHxKey(kDemoPartnerPomar);
    partner_ = platform::ImDemoPartner::start(platform::ImService::shared(), partner, partner,
                                              options_.home + "/DemoPartner");

    ThirdPartSevice::load();
    launchApplication(platform::Json::object());
    registerControlsGallery();
    settle();
    return true;
}

void Runner::settle()
{
    auto& loop = platform::RunLoop::main();
    // Let requests in flight come back, then lay out what they changed.
    loop.runUntil([] { return platform::HttpClient::transfersInFlight() == 0; }, options_.findTimeout);
    if (!options_.manualClock) {
        loop.runFor(0.05);
    }
    ui::Driver().settle();
}

bool Runner::fail(const ScriptCommand& command, const std::string& why, bool withDump)
{
    out_ << "line " << command.line << ": " << command.name << ": " << why << "\n";
    if (withDump) {
        out_ << ui::Driver().dump();
    }
    return false;
}

bool Runner::execute(const ScriptCommand& command)
{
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

    bool ok = true;
    const std::string& name = command.name;
    if (name == "tap") {
        if (!needs(1)) {
            return false;
        }
        waitFor([&] { return bool(driver.find(args[0])); });
        ui::DriverResult result = driver.isAlertShown() ? driver.tryTapAlertButton(args[0]) : ui::DriverResult::failure("");
        if (!result) {
            result = tapControlFirst(driver, args[0]);
        }
        ok = result ? true : fail(command, result.reason);
    } else if (name == "type") {
        if (!needs(2)) {
            return false;
        }
        waitFor([&] { return bool(driver.find(args[0])); });
        auto field = driver.find(args[0]);
        if (!field) {
            return fail(command, "no field shows \"" + args[0] + "\"");
        }
        auto result = driver.tryType(*field, args[1]);
        ok = result ? true : fail(command, result.reason);
    } else if (name == "tap-at") {
        double x = 0, y = 0;
        if (!needs(2) || !parseNumber(args[0], x) || !parseNumber(args[1], y)) {
            return fail(command, "takes X Y in points", false);
        }
        auto result = driver.tapAt({x, y});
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
        platform::Rect screen = ui::Screen::bounds();
        platform::Point start{screen.midX() - move->x / 2, screen.midY() - move->y / 2};
        auto result = driver.panAt(start, *move, 0.25, 10);
        ok = result ? true : fail(command, result.reason);
    } else if (name == "row") {
        double row = 0, section = 0;
        if (!needs(1) || !parseNumber(args[0], row) || (args.size() > 1 && !parseNumber(args[1], section))) {
            return fail(command, "takes N [SECTION]", false);
        }
        auto result = driver.trySelectRow(static_cast<int>(row), static_cast<int>(section));
        ok = result ? true : fail(command, result.reason);
    } else if (name == "back") {
        auto result = driver.tryPressBack();
        ok = result ? true : fail(command, result.reason);
    } else if (name == "wait") {
        double seconds = 0;
        if (!needs(1) || !parseNumber(args[0], seconds) || seconds < 0) {
            return fail(command, "takes SECONDS", false);
        }
        if (options_.manualClock) {
            driver.advance(seconds);
        } else {
            loop.runFor(seconds);
        }
    } else if (name == "expect") {
        if (!needs(1)) {
            return false;
        }
        bool shown = waitFor([&] { return bool(driver.find(args[0])) || bool(driver.findContaining(args[0])); });
        ok = shown ? true : fail(command, "\"" + args[0] + "\" is not on the screen");
    } else if (name == "dump") {
        out_ << driver.dump();
    } else if (name == "snapshot") {
        if (!needs(1)) {
            return false;
        }
        std::error_code ec;
        std::filesystem::create_directories(options_.snapshots, ec);
        std::string path = options_.snapshots + "/" + args[0];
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
        std::string text = command.rest;
        if (args.size() == 1 && !args[0].empty() && args[0].front() == '{') {
            text = args[0];
        }
        auto payload = platform::Json::parse(text, nullptr, false);
        if (payload.is_discarded() || !payload.is_object()) {
            payload = platform::Json::parse(args.empty() ? "" : args[0], nullptr, false);
        }
        if (payload.is_discarded() || !payload.is_object()) {
            return fail(command, "takes a JSON object", false);
        }
        ui::Application::shared().receiveRemoteNotification(payload);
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
    } else if (name == "background") {
        ui::Application::shared().resignActive();
        ui::Application::shared().enterBackground();
    } else if (name == "foreground") {
        ui::Application::shared().enterForeground();
        ui::Application::shared().becomeActive();
    } else if (name == "quit") {
        finished_ = true;
    } else if (name == "help") {
        out_ << usage();
    } else {
        return fail(command, "unknown command (try help)", false);
    }
    settle();
    return ok;
}

bool Runner::runScript(std::istream& script)
{
    std::string line;
    int number = 0;
    while (!finished_ && std::getline(script, line)) {
        ++number;
        std::string error;
        auto command = parseScriptLine(line, number, &error);
        if (!command) {
            if (!error.empty()) {
                out_ << error << "\n";
                return false;
            }
            continue;
        }
        if (!execute(*command)) {
            return false;
        }
    }
    return true;
}

int Runner::interactive()
{
    auto& loop = platform::RunLoop::main();
    out_ << "lunavy: type help for the commands, quit to leave\n";
    // A reader thread hands each line to the main loop, which keeps running the
    // application between commands.
    std::thread reader([this, &loop] {
        std::string line;
        int number = 0;
        while (true) {
            loop.post([this] {
                out_ << "lunavy> " << std::flush;
            });
            if (!std::getline(std::cin, line)) {
                loop.post([this] { finished_ = true; });
                break;
            }
            ++number;
            bool done = false;
            std::mutex m;
            std::condition_variable cv;
            loop.post([this, line, number, &done, &m, &cv] {
                std::string error;
                if (auto command = parseScriptLine(line, number, &error)) {
                    execute(*command);
                } else if (!error.empty()) {
                    out_ << error << "\n";
                }
                std::lock_guard lock(m);
                done = true;
                cv.notify_all();
            });
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return done; });
            if (finished_) {
                break;
            }
        }
    });
    while (!finished_) {
        loop.runFor(0.1);
    }
    reader.join();
    return 0;
}

int Runner::runForever()
{
    auto& loop = platform::RunLoop::main();
    while (!finished_) {
        loop.runFor(1.0);
    }
    return 0;
}

}  // namespace runner

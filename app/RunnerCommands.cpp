#include "app/RunnerCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "app/Runner.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/screens/NqNavigationController.h"
#include "foundation/text/NSDate.h"
#include "foundation/text/NSDateFormatter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/media/AudioSession.h"
#include "platform/net/ReachabilityMonitor.h"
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
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace runner {

// One step as it runs, with what the commands share.
class Step {
    Runner& runner_;

public:
    Step(Runner& runner, const ScriptCommand& command) : runner_(runner), command(command), args(command.arguments) {}

    const ScriptCommand& command;
    const std::vector<std::string>& args;
    ui::Driver driver;
    platform::RunLoop& loop = platform::RunLoop::main();

    std::ostream& out() { return runner_.out_; }
    bool manualClock() const { return runner_.options_.manualClock; }
    // Lets running screen transitions and animations end before the step acts.
    void calm() { runner_.waitUntilCalm(); }
    // Fails the step with `why` (and the view tree, when asked for).
    bool fail(const std::string& why, bool withDump = true) { return runner_.fail(command, why, withDump); }
    bool done(const ui::DriverResult& result) { return result ? true : fail(result.reason); }
    // Waits up to the find timeout for `condition`, laying the windows out at each look.
    bool waitFor(const std::function<bool()>& condition)
    {
        return loop.runUntil(
            [&] {
                ui::Window::layoutAllWindows();
                return condition();
            },
            runner_.options_.findTimeout);
    }
    // Lets `seconds` of the application's time pass: the manual clock moves
    // (timers due on the way fire), or the loop runs in real time.
    void letTimePass(double seconds)
    {
        if (manualClock()) {
            driver.advance(seconds);
        } else {
            loop.runFor(seconds);
        }
    }
    std::string snapshotPath(const std::string& name) const { return runner_.snapshotPath(name); }
    void finish() { runner_.finished_ = true; }
};

namespace {

using Arguments = RunnerCommand::Arguments;

// ---- What the steps look for on the screen ----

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

// The screen point at the middle of `view`.
platform::Point middleOf(const ui::View& view)
{
    platform::Rect r = view.convertRectToView(view.bounds(), nullptr);
    platform::Rect w = view.window()->frame();
    return {r.midX() + w.x(), r.midY() + w.y()};
}

// A number the command's check has taken already.
double number(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// ---- The checks of the arguments ----

bool isNumber(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

bool isOneOf(const std::string& word, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&word](const char* w) { return word == w; });
}

bool isDate(const std::string& text)
{
    // yyyy.MM.dd: digits and two dots; whether the day exists is the date picker's to say.
    if (text.size() != 10 || text[4] != '.' || text[7] != '.') {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    return true;
}

std::string textsNotEmpty(const Arguments& args)
{
    for (const auto& arg : args) {
        if (arg.empty()) {
            return "takes a text that is not empty";
        }
    }
    return {};
}

std::string firstTextNotEmpty(const Arguments& args)
{
    return args[0].empty() ? "takes a text that is not empty" : std::string();
}

std::string numbers(const Arguments& args, const char* takes)
{
    return std::all_of(args.begin(), args.end(), isNumber) ? std::string() : std::string("takes ") + takes;
}

std::string pointNumbers(const Arguments& args)
{
    return numbers(args, "X Y in points");
}

std::string rowNumbers(const Arguments& args)
{
    return numbers(args, "N [SECTION]");
}

std::string holdArguments(const Arguments& args)
{
    if (args[0].empty()) {
        return "takes a text that is not empty";
    }
    return isNumber(args[1]) && number(args[1]) >= 0 ? std::string() : "takes \"TEXT\" SECONDS (0 or more)";
}

std::string holdAtArguments(const Arguments& args)
{
    std::string why = numbers(args, "X Y SECONDS");
    return why.empty() && number(args[2]) < 0 ? "takes a duration of 0 seconds or more" : why;
}

std::string swipeArguments(const Arguments& args)
{
    if (!isOneOf(args[0], {"left", "right", "up", "down"})) {
        return "takes left, right, up or down";
    }
    return args.size() > 1 && args[1].empty() ? "takes a text that is not empty" : std::string();
}

std::string seconds(const Arguments& args)
{
    return isNumber(args[0]) && number(args[0]) >= 0 ? std::string() : "takes SECONDS";
}

std::string networkKind(const Arguments& args)
{
    return isOneOf(args[0], {"wifi", "cellular", "none"}) ? std::string() : "takes wifi, cellular or none";
}

std::string onOrOff(const Arguments& args)
{
    return isOneOf(args[0], {"on", "off"}) ? std::string() : "takes on or off";
}

std::string holdOrRelease(const Arguments& args)
{
    return isOneOf(args[0], {"hold", "release"}) ? std::string() : "takes hold or release";
}

std::string date(const Arguments& args)
{
    return isDate(args[0]) ? std::string() : "takes a date as yyyy.MM.dd";
}

std::string shareOutcome(const Arguments& args)
{
    return isOneOf(args[0], {"ok", "cancel", "fail"}) ? std::string() : "takes ok, cancel or fail";
}

std::string weChatAnswer(const Arguments& args)
{
    return isOneOf(args[0], {"confirm", "cancel"}) ? std::string() : "takes confirm or cancel";
}

std::string reasonNumber(const Arguments& args)
{
    const std::string& t = args[0];
    const bool digits = !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
    return digits ? std::string() : "takes a reason number (2: the headphones were unplugged)";
}

// ---- Touches ----

bool tap(Step& step)
{
    step.calm();
    const std::string& text = step.args[0];
    if (text.size() > 1 && text.front() == '@') {
        const std::string picture = text.substr(1);
        step.waitFor([&] { return bool(findPicture(step.driver, picture)); });
        auto view = findPicture(step.driver, picture);
        if (!view) {
            return step.fail("nothing visible shows the picture \"" + picture + "\"");
        }
        return step.done(step.driver.tryTap(*view));
    }
    step.waitFor([&] { return bool(step.driver.find(text)); });
    ui::DriverResult result =
        step.driver.isAlertShown() ? step.driver.tryTapAlertButton(text) : ui::DriverResult::failure("");
    if (!result) {
        result = tapControlFirst(step.driver, text);
    }
    return step.done(result);
}

bool tapAt(Step& step)
{
    step.calm();
    return step.done(step.driver.tapAt({number(step.args[0]), number(step.args[1])}));
}

// Holds a finger at a screen point for `seconds` of the application's time.
ui::DriverResult holdAt(Step& step, platform::Point screenPoint, double seconds)
{
    ui::Window* window = ui::Window::windowAt(screenPoint);
    if (!window) {
        return ui::DriverResult::failure("no window at that point");
    }
    auto keep = window->sharedView();
    auto& loop = step.loop;
    platform::Point p{screenPoint.x - window->frame().x(), screenPoint.y - window->frame().y()};
    ui::Event began;
    began.timestamp = loop.now();
    began.touches.push_back({ui::TouchPhase::Began, p, p, 1, loop.now(), {}, nullptr});
    window->sendEvent(began);
    step.letTimePass(seconds);
    ui::Event ended;
    ended.timestamp = loop.now();
    ended.touches.push_back({ui::TouchPhase::Ended, p, p, 1, loop.now(), {}, nullptr});
    window->sendEvent(ended);
    loop.runUntilIdle();
    return ui::DriverResult::success();
}

bool hold(Step& step)
{
    step.calm();
    step.waitFor([&] { return bool(step.driver.find(step.args[0])); });
    auto view = step.driver.find(step.args[0]);
    if (!view) {
        return step.fail("nothing visible shows \"" + step.args[0] + "\"");
    }
    if (std::string why = step.driver.whyNotVisible(*view); !why.empty()) {
        return step.fail(why);
    }
    return step.done(holdAt(step, middleOf(*view), number(step.args[1])));
}

bool holdAtPoint(Step& step)
{
    step.calm();
    return step.done(holdAt(step, {number(step.args[0]), number(step.args[1])}, number(step.args[2])));
}

bool swipe(Step& step)
{
    static const std::map<std::string, platform::Point> directions = {
        {"left", {-200, 0}}, {"right", {200, 0}}, {"up", {0, -300}}, {"down", {0, 300}}};
    const platform::Point move = directions.at(step.args[0]);
    step.calm();
    platform::Rect screen = ui::Screen::bounds();
    platform::Point middle{screen.midX(), screen.midY()};
    if (step.args.size() > 1) {
        // Across the row (or column) of the view showing TEXT.
        step.waitFor([&] { return bool(step.driver.find(step.args[1])); });
        auto view = step.driver.find(step.args[1]);
        if (!view) {
            return step.fail("nothing visible shows \"" + step.args[1] + "\"");
        }
        const platform::Point across = middleOf(*view);
        (move.x != 0 ? middle.y : middle.x) = move.x != 0 ? across.y : across.x;
    }
    platform::Point start{middle.x - move.x / 2, middle.y - move.y / 2};
    return step.done(step.driver.panAt(start, move, 0.25, 10));
}

// ---- Fields ----

// Into the field being edited, or the one that shows no text and no
// placeholder (it cannot be named).
bool typeIntoTheFieldAtHand(Step& step)
{
    step.calm();
    std::shared_ptr<ui::View> input;
    if (auto* editing = dynamic_cast<ui::View*>(ui::Responder::currentFirstResponder());
        editing && (dynamic_cast<ui::TextField*>(editing) || dynamic_cast<ui::TextView*>(editing))) {
        input = editing->sharedView();
    } else {
        // Or the field that shows nothing at all, tapped first as a finger would.
        input = findInput(step.driver, "");
    }
    if (!input) {
        return step.fail("no field is being edited or empty (name one: type \"FIELD\" \"TEXT\")");
    }
    return step.done(step.driver.tryType(*input, step.args[0]));
}

// The field the first argument names, once it shows; null after failing the step.
std::shared_ptr<ui::View> namedField(Step& step)
{
    step.calm();
    step.waitFor([&] { return bool(findInput(step.driver, step.args[0])); });
    auto field = findInput(step.driver, step.args[0]);
    if (!field) {
        step.fail("no field shows \"" + step.args[0] + "\"");
    }
    return field;
}

bool type(Step& step)
{
    if (step.args.size() == 1) {
        return typeIntoTheFieldAtHand(step);
    }
    auto field = namedField(step);
    return field && step.done(step.driver.tryType(*field, step.args[1]));
}

// The named field, editing (typing nothing focuses it), handed to `act`.
bool editNamedField(Step& step, void (ui::Driver::*act)(ui::View&))
{
    auto field = namedField(step);
    if (!field) {
        return false;
    }
    if (auto result = step.driver.tryType(*field, ""); !result) {
        return step.fail(result.reason);
    }
    (step.driver.*act)(*field);
    return true;
}

bool clearField(Step& step)
{
    return editNamedField(step, &ui::Driver::clearText);
}

bool pressReturn(Step& step)
{
    return editNamedField(step, &ui::Driver::pressReturn);
}

bool pickDate(Step& step)
{
    // Turns the wheels of the date picker on screen to a day ("yyyy.MM.dd").
    const auto date = NSDateFormatter::dateFormatterWithFormat("yyyy.MM.dd").dateFromString(step.args[0]);
    if (!date) {
        return step.fail("takes a date as yyyy.MM.dd", false);
    }
    step.calm();
    auto picker = step.driver.findOf<ui::DatePicker>();
    if (!picker) {
        return step.fail("no date picker on screen");
    }
    picker->userSetDate(date->timeIntervalSince1970());
    return true;
}

// ---- Tables and navigation ----

bool selectRow(Step& step)
{
    const int row = static_cast<int>(number(step.args[0]));
    const int section = step.args.size() > 1 ? static_cast<int>(number(step.args[1])) : 0;
    step.calm();
    return step.done(step.driver.trySelectRow(row, section));
}

bool swipeRow(Step& step)
{
    const int section = step.args.size() > 1 ? static_cast<int>(number(step.args[1])) : 0;
    const ui::IndexPath path = ui::IndexPath::forRow(static_cast<int>(number(step.args[0])), section);
    step.calm();
    // The front-most table that has the row.
    std::shared_ptr<ui::TableView> table;
    for (auto& candidate : step.driver.findAllOf<ui::TableView>()) {
        if (path.section < candidate->numberOfSections() && path.row < candidate->numberOfRowsInSection(path.section)) {
            table = candidate;
        }
    }
    if (!table) {
        return step.fail("no table on screen has row " + step.args[0]);
    }
    table->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::None, false);
    return table->swipeToDeleteRowAtIndexPath(path) ? true : step.fail("the row cannot be swiped");
}

bool back(Step& step)
{
    step.calm();
    return step.done(step.driver.tryPressBack());
}

bool openScreen(Step& step)
{
    const std::string& name = step.args[0];
    if (!ScreenRegistry::contains(name)) {
        return step.fail("no screen is registered as \"" + name + "\"", false);
    }
    auto* stack = stackToOpenOn();
    if (!stack) {
        return step.fail("no navigation stack to open it on", false);
    }
    auto screen = ScreenRegistry::make(name, step.args.size() > 1 ? step.args[1] : "");
    if (!screen) {
        return step.fail(name + " is not built yet (its route is empty)", false);
    }
    stack->pushViewController(screen, true);
    return true;
}

// ---- Time and what shows ----

bool wait(Step& step)
{
    if (step.manualClock()) {
        // Work handed to background threads (a recorder stopping, a video
        // export) ends first, so that its answer takes part in the wait.
        platform::DispatchQueue::global().waitUntilIdle();
    }
    step.letTimePass(number(step.args[0]));
    return true;
}

bool settle(Step& step)
{
    step.calm();
    return true;
}

bool expect(Step& step)
{
    const bool shown = step.waitFor([&] { return Runner::isShown(step.args[0]); });
    return shown ? true : step.fail("\"" + step.args[0] + "\" is not on the screen");
}

bool dump(Step& step)
{
    step.out() << step.driver.dump();
    return true;
}

bool snapshot(Step& step)
{
    // A picture of the screen at rest, not halfway through a transition.
    step.calm();
    const std::string path = step.snapshotPath(step.args[0]);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!ui::renderScreenToPng(path)) {
        return step.fail("cannot write " + path, false);
    }
    step.out() << "wrote " << path << "\n";
    return true;
}

// ---- What comes from outside the application ----

bool openUrl(Step& step)
{
    ui::Application::shared().handleIncomingURL(step.args.size() == 1 ? step.args[0] : step.command.rest);
    return true;
}

bool pushNotification(Step& step)
{
    // A plain JSON object on the line, or one written as a quoted string.
    auto payload = platform::parseJson(step.command.rest);
    if ((payload.is_discarded() || !payload.is_object()) && step.args.size() == 1) {
        payload = platform::parseJson(step.args[0]);
    }
    if (payload.is_discarded() || !payload.is_object()) {
        return step.fail("takes a JSON object", false);
    }
    ui::Application::shared().receiveRemoteNotification(payload);
    return true;
}

bool network(Step& step)
{
    return switchDeviceNetwork(step.args[0]);
}

bool audioRoute(Step& step)
{
    // The audio route changes for a reason (2: the headphones were unplugged).
    platform::AudioSession::shared().postRouteChange(
        static_cast<unsigned>(std::strtoul(step.args[0].c_str(), nullptr, 10)));
    return true;
}

bool camera(Step& step)
{
    // Whether the phone offers a camera to the picture pickers (off at start).
    ui::ImagePickerEnvironment::shared().setCameraAvailable(step.args[0] == "on");
    return true;
}

bool shareResult(Step& step)
{
    // The share target app answers the share in progress.
    using Outcome = platform::ShareOutcome;
    static const std::map<std::string, Outcome> outcomes = {
        {"ok", Outcome::Ok}, {"cancel", Outcome::Cancel}, {"fail", Outcome::Fail}};
    const bool finished = platform::ShareService::shared().finishShare(outcomes.at(step.args[0]));
    return finished ? true : step.fail("no share in progress");
}

bool weChat(Step& step)
{
    // The WeChat app answers the authorisation the application asked for:
    // its member confirms it (WeChat's side issues the code) or cancels it.
    auto& weChat = platform::WeChatClient::shared();
    const bool confirm = step.args[0] == "confirm";
    const std::string url = confirm ? weChat.confirmAuthorisation() : weChat.authorisationReturnURL("");
    if (confirm && platform::parseUrl(url).queryValue("code").empty()) {
        return step.fail("no WeChat authorisation is asked for, or none got a code");
    }
    ui::Application::shared().handleIncomingURL(url);
    return true;
}

bool failNextLogoff(Step& step)
{
    // The chat service refuses the next logoff of the logged-in account.
    const std::string account = platform::ImClient::shared().currentImAccountName();
    if (account.empty()) {
        return step.fail("no chat account is logged in", false);
    }
    platform::ImClient::shared().service()->failNextLogoff(account);
    return true;
}

bool chatSends(Step& step)
{
    // The chat connection stalls (the messages sent stay sending) or goes on.
    platform::ImClient::shared().holdSends(step.args[0] == "hold");
    return true;
}

// ---- The application's life ----

bool background(Step&)
{
    ui::Application::shared().resignActive();
    ui::Application::shared().enterBackground();
    return true;
}

bool foreground(Step&)
{
    ui::Application::shared().enterForeground();
    ui::Application::shared().becomeActive();
    return true;
}

bool quit(Step& step)
{
    step.finish();
    return true;
}

bool help(Step& step)
{
    step.out() << usage();
    return true;
}

constexpr size_t kRestOfLine = SIZE_MAX;

}  // namespace

const std::vector<RunnerCommand>& runnerCommands()
{
    // One command to a row: name, arguments (least, most, what they are,
    // their check), forms, help line, function.
    // clang-format off
    static const std::vector<RunnerCommand> table = {
        {"tap", 1, 1, "\"TEXT\" or \"@PICTURE\"", firstTextNotEmpty, {"tap \"TEXT\"", "tap \"@PICTURE\""},
         "taps the control showing TEXT (before a plain label), or the named picture", tap},
        {"type", 1, 2, "[\"FIELD\"] \"TEXT\"", textsNotEmpty, {"type \"FIELD\" \"TEXT\"", "type \"TEXT\""},
         "types into the field showing FIELD (text or placeholder), or the one being edited", type},
        {"clear", 1, 1, "\"FIELD\"", textsNotEmpty, {"clear \"FIELD\""}, "empties the field", clearField},
        {"return", 1, 1, "\"FIELD\"", textsNotEmpty, {"return \"FIELD\""}, "presses the return key in the field",
         pressReturn},
        {"tap-at", 2, 2, "X Y in points", pointNumbers, {"tap-at X Y"}, "a touch at a screen point", tapAt},
        {"hold", 2, 2, "\"TEXT\" SECONDS", holdArguments, {"hold \"TEXT\" SECONDS"}, "a long press on what shows TEXT",
         hold},
        {"hold-at", 3, 3, "X Y SECONDS", holdAtArguments, {"hold-at X Y SECONDS"}, "a long press at a screen point",
         holdAtPoint},
        {"swipe", 1, 2, "left, right, up or down and an optional \"TEXT\"", swipeArguments,
         {"swipe left|right|up|down [\"TEXT\"]"},
         "a one-finger swipe across the screen, or across the row of what shows TEXT", swipe},
        {"row", 1, 2, "N [SECTION]", rowNumbers, {"row N [SECTION]"}, "selects a table row", selectRow},
        {"swipe-row", 1, 2, "N [SECTION]", rowNumbers, {"swipe-row N [SECTION]"}, "opens a table row's swipe buttons",
         swipeRow},
        {"back", 0, 0, "nothing", nullptr, {"back"}, "the back item of the front-most navigation bar", back},
        {"wait", 1, 1, "SECONDS", seconds, {"wait SECONDS"}, "lets the application run for that time", wait},
        {"settle", 0, 0, "nothing", nullptr, {"settle"}, "lets running transitions and animations end", settle},
        {"expect", 1, 1, "\"TEXT\"", textsNotEmpty, {"expect \"TEXT\""},
         "fails unless TEXT shows (screens, alerts and hints), waiting for it a while", expect},
        {"dump", 0, 0, "nothing", nullptr, {"dump"}, "prints the view tree", dump},
        {"snapshot", 1, 1, "NAME.png", textsNotEmpty, {"snapshot NAME.png"}, "draws the screen into a PNG file",
         snapshot},
        // The URL and the JSON payload are read from the rest of the line.
        {"open-url", 1, kRestOfLine, "a URL", firstTextNotEmpty, {"open-url URL"}, "hands a URL to the application",
         openUrl},
        {"push-notification", 1, kRestOfLine, "a JSON object", nullptr, {"push-notification JSON"},
         "hands a remote notification (a JSON object) to the application", pushNotification},
        {"network", 1, 1, "wifi, cellular or none", networkKind, {"network wifi|cellular|none"},
         "switches the device's network; none: every request, picture load and download fails at once with the "
         "offline error, \"似乎已断开与互联网的连接。\", and the chat loses its connection (a message sent fails, "
         "what others send waits), until wifi or cellular",
         network},
        {"camera", 1, 1, "on or off", onOrOff, {"camera on|off"}, "whether the picture pickers offer a camera",
         camera},
        {"pick-date", 1, 1, "a date as yyyy.MM.dd", date, {"pick-date yyyy.MM.dd"},
         "turns the wheels of the date picker on screen to that day", pickDate},
        {"fail-next-logoff", 0, 0, "nothing", nullptr, {"fail-next-logoff"},
         "the chat service refuses the next logoff of the logged-in account", failNextLogoff},
        {"chat-sends", 1, 1, "hold or release", holdOrRelease, {"chat-sends hold|release"},
         "hold: the chat messages sent stay sending, as on a stalled connection, until release sends them in order",
         chatSends},
        {"audio-route", 1, 1, "a reason number (2: the headphones were unplugged)", reasonNumber,
         {"audio-route REASON"}, "the audio route changes for a reason (2: the headphones were unplugged)",
         audioRoute},
        {"open-screen", 1, 2, "NAME [TEXT]", textsNotEmpty, {"open-screen NAME [TEXT]"},
         "pushes the screen registered as class NAME, with TEXT as its opening value", openScreen},
        {"share-result", 1, 1, "ok, cancel or fail", shareOutcome, {"share-result ok|cancel|fail"},
         "the share target answers the share in progress", shareResult},
        {"wechat", 1, 1, "confirm or cancel", weChatAnswer, {"wechat confirm|cancel"},
         "the WeChat app answers the authorisation asked for", weChat},
        {"background", 0, 0, "nothing", nullptr, {"background"}, "the application goes to the background",
         background},
        {"foreground", 0, 0, "nothing", nullptr, {"foreground"}, "the application comes back", foreground},
        {"quit", 0, 0, "nothing", nullptr, {"quit"}, "leaves", quit},
        {"help", 0, 0, "nothing", nullptr, {"help"}, "prints the options and commands", help},
    };
    // clang-format on
    return table;
}

const RunnerCommand* findRunnerCommand(const std::string& name)
{
    static const auto byName = [] {
        std::map<std::string, const RunnerCommand*> map;
        for (const auto& command : runnerCommands()) {
            map.emplace(command.name, &command);
        }
        return map;
    }();
    auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
}

std::string commandsHelp()
{
    std::string text = "commands (texts in double quotes):\n";
    for (const auto& command : runnerCommands()) {
        std::string forms;
        for (const char* form : command.forms) {
            forms += (forms.empty() ? "" : " | ") + std::string(form);
        }
        text += "  " + forms;
        text += forms.size() < 36 ? std::string(36 - forms.size(), ' ') : "\n" + std::string(38, ' ');
        text += std::string(command.help) + "\n";
    }
    return text;
}

bool Runner::execute(const ScriptCommand& command)
{
    // A malformed step fails with one line, before it waits or acts.
    if (std::string why = checkScriptCommand(command); !why.empty()) {
        return fail(command, why, false);
    }
    const bool quits = command.name == "quit";
    if (launchUnsettled_ && !quits) {
        settle("the launch");
    }
    Step step(*this, command);
    const bool ok = findRunnerCommand(command.name)->run(step);
    // Every step but `quit` leaves the application at rest.
    if (!quits) {
        settle((command.line > 0 ? "line " + std::to_string(command.line) + ": " : std::string()) + command.name);
    }
    return ok;
}

bool switchDeviceNetwork(const std::string& kind)
{
    using Status = platform::ReachabilityMonitor::Status;
    static const std::map<std::string, Status> kinds = {
        {"wifi", Status::WiFi}, {"cellular", Status::Cellular}, {"none", Status::NotReachable}};
    const auto found = kinds.find(kind);
    if (found == kinds.end()) {
        return false;
    }
    platform::ReachabilityMonitor::shared().setStatus(found->second);
    return true;
}

}  // namespace runner

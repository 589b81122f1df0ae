#include "foundation/screens/NqNavigationController.h"

#include <algorithm>
#include <any>
#include <unordered_map>

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/Window.h"
#include "foundation/screens/BarItemFactory.h"

namespace {

const char* const kUnreadCountPath = "forumMsgPush/count";
const char* const kBackImage = "community_back";
const char* const kBackHighImage = "community_pressed";

// ---- Values kept beside screens and navigation controllers ----------------

struct ScreenValues {
    std::weak_ptr<ui::ViewController> owner;
    std::weak_ptr<NqNavigationController> container;
    std::weak_ptr<NqWarpViewController> wrapper;
    bool popEnabled = false;
    double linkViewHeight = 0;
    double maxDistance = 0;
};

std::unordered_map<const ui::ViewController*, ScreenValues>& valueTable()
{
    // Never freed: what goes at exit may still reach it.
    static auto* table = new std::unordered_map<const ui::ViewController*, ScreenValues>;
    return *table;
}

// The values of a live screen; a stale entry (a destroyed screen whose address
// came back) is dropped.
ScreenValues* findValues(const ui::ViewController& screen)
{
    auto& table = valueTable();
    auto it = table.find(&screen);
    if (it == table.end()) {
        return nullptr;
    }
    auto owner = it->second.owner.lock();
    if (owner.get() != &screen) {
        table.erase(it);
        return nullptr;
    }
    return &it->second;
}

ScreenValues& valuesFor(ui::ViewController& screen)
{
    if (auto* found = findValues(screen)) {
        return *found;
    }
    auto& table = valueTable();
    if (table.size() > 256) {
        std::erase_if(table, [](const auto& entry) { return entry.second.owner.expired(); });
    }
    auto& values = table[&screen];
    values = ScreenValues{};
    values.owner = screen.sharedController();
    return values;
}

std::optional<ui::Rect>& savedTabBarFrameSlot()
{
    static std::optional<ui::Rect> frame;
    return frame;
}

void applyBarAppearance()
{
    const ui::Color dark = ui::Color::rgb(33, 33, 33);
    auto& bar = ui::NavigationBar::appearance();
    bar.barTintColor = ui::Color::white();
    bar.titleTextAttributes.color = dark;
    bar.tintColor = dark;
    auto& item = ui::BarButtonItem::appearance();
    item.titleTextAttributes[ui::ControlStateNormal] = ui::TextAttributes{ui::Font::systemFont(15), dark};
    item.titleTextAttributes[ui::ControlStateDisabled] =
        ui::TextAttributes{ui::Font::systemFont(15), ui::Color::lightGray()};
}

}  // namespace

// ---- Per-screen values ------------------------------------------------------

NqNavigationController* nq_navigationController(const ui::ViewController& screen)
{
    auto* values = findValues(screen);
    return values ? values->container.lock().get() : nullptr;
}

std::shared_ptr<NqNavigationController> nq_navigationControllerPtr(const ui::ViewController& screen)
{
    auto* values = findValues(screen);
    return values ? values->container.lock() : nullptr;
}

void setNq_navigationController(ui::ViewController& screen, const std::shared_ptr<NqNavigationController>& container)
{
    valuesFor(screen).container = container;
}

NqWarpViewController* nq_warpViewController(const ui::ViewController& screen)
{
    auto* values = findValues(screen);
    return values ? values->wrapper.lock().get() : nullptr;
}

void setNq_warpViewController(ui::ViewController& screen, const std::shared_ptr<NqWarpViewController>& wrapper)
{
    valuesFor(screen).wrapper = wrapper;
}

bool nq_fullScreenPopGestureEnabled(const ui::ViewController& screen)
{
    auto* values = findValues(screen);
    return values && values->popEnabled;
}

void setNq_fullScreenPopGestureEnabled(ui::ViewController& screen, bool enabled)
{
    valuesFor(screen).popEnabled = enabled;
}

double nq_interactivePopMaxAllowedInitialDistanceToLeftEdge(const ui::NavigationController& nav)
{
    auto* values = findValues(nav);
    return values ? values->maxDistance : 0;
}

void setNq_interactivePopMaxAllowedInitialDistanceToLeftEdge(ui::NavigationController& nav, double distance)
{
    valuesFor(nav).maxDistance = std::max(distance, 0.0);
    platform::NotificationCenter::defaultCenter().post(kNqInteractivePopMaxNote, std::any(distance));
}

void setNq_closePopForTemporary(ui::NavigationController&, bool close)
{
    platform::NotificationCenter::defaultCenter().post(kNqClosePopForTemporaryNote, std::any(close));
}

double nq_linkViewHeight(const ui::ViewController& screen)
{
    auto* values = findValues(screen);
    // Read back with single precision, as it was always kept.
    return values ? static_cast<double>(static_cast<float>(values->linkViewHeight)) : 0;
}

void setNq_linkViewHeight(ui::ViewController& screen, double height)
{
    valuesFor(screen).linkViewHeight = height;
}

// ---- NqNavigationBar ----------------------------------------------------------

ui::View* NqNavigationBar::hitTest(ui::Point point, const ui::Event* event)
{
    for (const auto& sub : subviews()) {
        if (auto link = std::dynamic_pointer_cast<NqLinkContainerView>(sub)) {
            ui::Point inside = convertPointToView(point, link.get());
            if (link->pointInside(inside, event)) {
                return link->hitTest(inside, event);
            }
            break;
        }
    }
    return ui::NavigationBar::hitTest(point, event);
}

// ---- Swipe-back begin rule ------------------------------------------------------

bool NqFullscreenPopGestureRecognizerDelegate::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    auto nav = navigationController.lock();
    if (!nav || nav->viewControllers().size() < 2) {
        return false;
    }
    if (!nav->nq_fullScreenPopGestureEnabled()) {
        return false;
    }
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan) {
        return false;
    }
    ui::Point translation = pan->translationInView(pan->view());
    // Measured from where the finger went down.
    double startX = pan->locationInView(pan->view()).x - translation.x;
    double maxDistance = nq_interactivePopMaxAllowedInitialDistanceToLeftEdge(*nav);
    if (maxDistance >= 0 && startX > maxDistance) {
        return false;
    }
    if (nav->isTransitioning()) {
        return false;
    }
    if (translation.x <= 0) {
        return false;
    }
    return !closePopForTemporary;
}

// ---- NqNavigationController -------------------------------------------------------

std::shared_ptr<NqNavigationController> NqNavigationController::create(std::shared_ptr<ui::ViewController> root)
{
    auto nav = std::make_shared<NqNavigationController>(Passkey{});
    if (!root) {
        return nav;
    }
    setNq_navigationController(*root, nav);
    nav->setViewControllers({NqWarpViewController::warpViewController(root)}, false);
    return nav;
}

NqNavigationController::NqNavigationController(Passkey) : ui::NavigationController(nullptr) {}

NqNavigationController::~NqNavigationController()
{
    platform::ImClient::shared().removeImListener(static_cast<platform::ImChatDelegate*>(this));
}

std::shared_ptr<NqNavigationController> NqNavigationController::self()
{
    return std::static_pointer_cast<NqNavigationController>(sharedController());
}

std::vector<std::shared_ptr<ui::ViewController>> NqNavigationController::nq_viewControllers() const
{
    std::vector<std::shared_ptr<ui::ViewController>> screens;
    for (const auto& entry : viewControllers()) {
        if (auto wrapper = std::dynamic_pointer_cast<NqWarpViewController>(entry)) {
            if (auto screen = wrapper->rootViewController()) {
                screens.push_back(std::move(screen));
            }
        } else {
            // A screen pushed on the container itself is shown unwrapped.
            screens.push_back(entry);
        }
    }
    return screens;
}

void NqNavigationController::registerNotifications()
{
    unregisterNotifications();
    auto me = self();
    platform::ImClient::shared().addImListener(std::shared_ptr<platform::ImChatDelegate>(me, this));
}

void NqNavigationController::unregisterNotifications()
{
    platform::ImClient::shared().removeImListener(static_cast<platform::ImChatDelegate*>(this));
}

void NqNavigationController::setupUnreadMessageCount()
{
    int total = 0;
    for (const auto& conversation : platform::ImClient::shared().allImConversations()) {
        total += conversation->imUnreadCount();
    }
    std::weak_ptr<NqNavigationController> weak = self();
    TvHttpTool::requestPOSTWithURL(
        kUnreadCountPath, platform::Json::object(),
        [weak, total](const platform::Json& reply) {
            auto nav = weak.lock();
            if (!nav) {
                return;
            }
            if (TvReply::isSuccess(reply)) {
                nav->installMessageItem(total + static_cast<int>(TvReply::intValue(reply, "data")));
            } else {
                showHint(TvReply::text(reply, "message").value_or(""));
            }
        },
        [](const platform::HttpError& error) { showHint(error.description); });
    installMessageItem(total);
}

void NqNavigationController::installMessageItem(int total)
{
    bool unread = total > 0;
    std::weak_ptr<NqNavigationController> weak = self();
    messageItem_ = barItemWithImages(
        [weak] {
            if (auto nav = weak.lock()) {
                nav->messageClick();
            }
        },
        unread ? "community_newNotice" : "pomar_community_notice",
        unread ? "community_newNotice_pressed" : "pomar_community_notice_pressed");
    if (forumRoot_) {
        forumRoot_->navigationItem().setRightBarButtonItem(messageItem_);
    }
    ui::Application::shared().setApplicationIconBadgeNumber(total);
}

void NqNavigationController::showNoticeButton(std::function<void(ui::ViewController& root)> onTap)
{
    auto screens = nq_viewControllers();
    if (screens.empty()) {
        return;
    }
    forumRoot_ = screens.front();
    noticeAction_ = std::move(onTap);
    setupUnreadMessageCount();
}

void NqNavigationController::messageClick()
{
    if (forumRoot_ && noticeAction_) {
        noticeAction_(*forumRoot_);
    }
}

void NqNavigationController::onImConversationsChanged()
{
    setupUnreadMessageCount();
}

void NqNavigationController::onImUnreadCountChanged()
{
    setupUnreadMessageCount();
}

void NqNavigationController::onImOfflineMessagesDone(const std::vector<platform::ImMessagePtr>&)
{
    setupUnreadMessageCount();
}

void NqNavigationController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    registerNotifications();
    setNavigationBarHidden(true);

    // Full-screen swipe-back: a pan anywhere in the view drives the
    // interactive pop; the edge swipe is switched off.
    auto& edge = interactivePopGestureRecognizer();
    auto& pan = nq_fullscreenPopGestureRecognizer();
    if (edge->view() && pan->view() != edge->view()) {
        edge->view()->addGestureRecognizer(pan);
        pan->setDelegate(nq_popGestureRecognizerDelegate());
        std::weak_ptr<NqNavigationController> weak = self();
        pan->addTarget([weak](ui::GestureRecognizer& recognizer) {
            if (auto nav = weak.lock()) {
                nav->handleNavigationTransition(static_cast<ui::PanGestureRecognizer&>(recognizer));
            }
        });
        edge->setEnabled(false);
    }
    setNq_interactivePopMaxAllowedInitialDistanceToLeftEdge(*this, ui::Screen::bounds().size.width);
    popEnabled_ = true;
    std::weak_ptr<NqNavigationController> weak = self();
    closeObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, kNqClosePopForTemporaryNote, [weak](const platform::Notification& note) {
            if (auto nav = weak.lock()) {
                nav->closePopForTemporaryNote(note);
            }
        });
}

void NqNavigationController::closePopForTemporaryNote(const platform::Notification& note)
{
    const bool* close = std::any_cast<bool>(&note.object);
    if (!close) {
        return;
    }
    auto& delegate = nq_popGestureRecognizerDelegate();
    if (delegate->closePopForTemporary != *close) {
        delegate->closePopForTemporary = *close;
    }
}

const std::shared_ptr<ui::PanGestureRecognizer>& NqNavigationController::nq_fullscreenPopGestureRecognizer()
{
    if (!popPan_) {
        popPan_ = std::make_shared<ui::PanGestureRecognizer>();
    }
    return popPan_;
}

const std::shared_ptr<NqFullscreenPopGestureRecognizerDelegate>& NqNavigationController::nq_popGestureRecognizerDelegate()
{
    if (!popDelegate_) {
        popDelegate_ = std::make_shared<NqFullscreenPopGestureRecognizerDelegate>();
        popDelegate_->navigationController = self();
    }
    return popDelegate_;
}

// ---- NqWarpViewController ------------------------------------------------------------

std::shared_ptr<NqWarpViewController> NqWarpViewController::warpViewController(std::shared_ptr<ui::ViewController> screen)
{
    auto wrapper = std::make_shared<NqWarpViewController>();
    auto nav = std::make_shared<NqWarpNavigationController>(screen);
    wrapper->addChildViewController(nav);
    wrapper->warpNav_ = nav;
    if (screen) {
        wrapper->setTitle(screen->title());
    }
    return wrapper;
}

std::shared_ptr<ui::ViewController> NqWarpViewController::rootViewController() const
{
    if (!warpNav_ || warpNav_->viewControllers().empty()) {
        return nullptr;
    }
    return warpNav_->viewControllers().front();
}

void NqWarpViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    if (warpNav_) {
        auto& navView = warpNav_->view();
        navView->setFrame(view()->bounds());
        navView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        view()->addSubview(navView);
    }
}

void NqWarpViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    auto* tabs = tabBarController();
    if (tabs && !savedTabBarFrameSlot()) {
        savedTabBarFrameSlot() = tabs->tabBar()->frame();
    }
}

void NqWarpViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    auto* tabs = tabBarController();
    if (!tabs) {
        return;
    }
    tabs->tabBar()->setTranslucent(true);
    if (savedTabBarFrameSlot() && !tabs->tabBar()->isHidden()) {
        tabs->tabBar()->setFrame(*savedTabBarFrameSlot());
    }
}

void NqWarpViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    auto* tabs = tabBarController();
    if (tabs && hidesBottomBarWhenPushed()) {
        tabs->tabBar()->setFrame(ui::Rect{});
    }
}

bool NqWarpViewController::nq_fullScreenPopGestureEnabled() const
{
    auto screen = rootViewController();
    return screen && ::nq_fullScreenPopGestureEnabled(*screen);
}

bool NqWarpViewController::hidesBottomBarWhenPushed() const
{
    auto screen = rootViewController();
    return screen ? screen->hidesBottomBarWhenPushed() : false;
}

std::shared_ptr<ui::TabBarItem> NqWarpViewController::tabBarItemPtr() const
{
    auto screen = rootViewController();
    return screen ? screen->tabBarItemPtr() : ui::ViewController::tabBarItemPtr();
}

ui::StatusBarStyle NqWarpViewController::preferredStatusBarStyle() const
{
    auto screen = rootViewController();
    return screen ? screen->preferredStatusBarStyle() : ui::StatusBarStyle::Default;
}

bool NqWarpViewController::prefersStatusBarHidden() const
{
    auto screen = rootViewController();
    return screen && screen->prefersStatusBarHidden();
}

std::optional<ui::Rect> NqWarpViewController::savedTabBarFrame()
{
    return savedTabBarFrameSlot();
}

void NqWarpViewController::resetSavedTabBarFrame()
{
    savedTabBarFrameSlot().reset();
}

// ---- NqWarpNavigationController --------------------------------------------------------

NqWarpNavigationController::NqWarpNavigationController(std::shared_ptr<ui::ViewController> root)
    : ui::NavigationController(std::move(root))
{
    initializeAppearance();
}

NqWarpNavigationController::~NqWarpNavigationController() = default;

void NqWarpNavigationController::initializeAppearance()
{
    applyBarAppearance();
}

NqNavigationController* NqWarpNavigationController::container() const
{
    return dynamic_cast<NqNavigationController*>(navigationController());
}

const std::shared_ptr<NqLinkContainerView>& NqWarpNavigationController::linkView()
{
    if (!linkView_) {
        double height = viewControllers().empty() ? 0 : nq_linkViewHeight(*viewControllers().front());
        ui::Rect screen = ui::Screen::bounds();
        linkView_ = std::make_shared<NqLinkContainerView>(
            ui::Rect{0, screen.size.height - height - ui::Screen::statusBarHeight, screen.size.width, height});
        linkView_->setBackgroundColor(ui::Color::clear());
        navigationBar()->addSubview(linkView_);
    }
    return linkView_;
}

void NqWarpNavigationController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    auto bar = std::make_shared<NqNavigationBar>();
    bar->setTranslucent(false);
    setNavigationBar(bar);
    if (viewControllers().empty()) {
        return;
    }
    auto& first = viewControllers().front();
    double height = nq_linkViewHeight(*first);
    if (height > 0) {
        linkView();
        if (auto table = std::dynamic_pointer_cast<ui::TableViewController>(first)) {
            table->tableView()->setContentInset(ui::EdgeInsets{0, 0, height, 0});
        }
    }
    std::weak_ptr<ui::ViewController> weak = sharedController();
    maxObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, kNqInteractivePopMaxNote, [weak](const platform::Notification& note) {
            if (auto nav = std::static_pointer_cast<NqWarpNavigationController>(weak.lock())) {
                nav->setNq_interactivePopMaxAllowedInitialDistanceToLeftEdgeNote(note);
            }
        });
}

void NqWarpNavigationController::setNq_interactivePopMaxAllowedInitialDistanceToLeftEdgeNote(
    const platform::Notification& note)
{
    const double* value = std::any_cast<double>(&note.object);
    if (!value || viewControllers().empty()) {
        return;
    }
    double distance = static_cast<float>(*value);
    auto container = nq_navigationControllerPtr(*viewControllers().front());
    if (!container) {
        return;
    }
    if (distance >= 0 && distance != nq_interactivePopMaxAllowedInitialDistanceToLeftEdge(*container)) {
        setNq_interactivePopMaxAllowedInitialDistanceToLeftEdge(*container, distance);
    }
}

void NqWarpNavigationController::pushViewController(std::shared_ptr<ui::ViewController> controller, bool animated)
{
    auto* owner = container();
    if (!owner || !controller) {
        ui::NavigationController::pushViewController(std::move(controller), animated);
        return;
    }
    auto nav = std::static_pointer_cast<NqNavigationController>(owner->sharedController());
    setNq_navigationController(*controller, nav);
    setNq_fullScreenPopGestureEnabled(*controller, nav->nq_fullScreenPopGestureEnabled());
    std::weak_ptr<ui::ViewController> weak = sharedController();
    controller->navigationItem().setLeftBarButtonItem(barItemWithImages(
        [weak] {
            if (auto self = std::static_pointer_cast<NqWarpNavigationController>(weak.lock())) {
                self->didTapBackButton();
            }
        },
        kBackImage, kBackHighImage));
    controller->setHidesBottomBarWhenPushed(true);
    auto wrapper = NqWarpViewController::warpViewController(controller);
    setNq_warpViewController(*controller, wrapper);
    nav->ui::NavigationController::pushViewController(wrapper, animated);
}

void NqWarpNavigationController::didTapBackButton()
{
    if (auto* owner = container()) {
        owner->popViewController(true);
    }
}

std::shared_ptr<ui::ViewController> NqWarpNavigationController::popViewController(bool animated)
{
    auto* owner = container();
    return owner ? owner->popViewController(animated) : ui::NavigationController::popViewController(animated);
}

std::vector<std::shared_ptr<ui::ViewController>> NqWarpNavigationController::popToRootViewController(bool animated)
{
    auto* owner = container();
    return owner ? owner->popToRootViewController(animated) : ui::NavigationController::popToRootViewController(animated);
}

std::vector<std::shared_ptr<ui::ViewController>> NqWarpNavigationController::popToViewController(
    const ui::ViewController* controller, bool animated)
{
    auto* owner = container();
    if (!owner) {
        return ui::NavigationController::popToViewController(controller, animated);
    }
    NqWarpViewController* wrapper = controller ? nq_warpViewController(*controller) : nullptr;
    if (!wrapper) {
        return {};
    }
    return owner->popToViewController(wrapper, animated);
}

void NqWarpNavigationController::dismissViewController(bool animated, std::function<void()> completion)
{
    auto* owner = container();
    if (!owner) {
        ui::NavigationController::dismissViewController(animated, std::move(completion));
        return;
    }
    // Keep this controller alive while the container lets its flow go.
    auto keep = sharedController();
    owner->dismissViewController(animated, std::move(completion));
    if (!viewControllers().empty()) {
        valuesFor(*viewControllers().front()).container.reset();
    }
    linkView_.reset();
}

/*
 * Sets up the forum tab: a paging scroll view three screens wide holding the three child pages
 * side by side, the title selector in the navigation bar, and the shared post button. The selector
 * and the scroll view drive each other: a tapped title scrolls to its page, and a finished
 * deceleration selects the title of the page reached. The post button presents the topic composer
 * in its own navigation container, passing the section names read when the UI was set up.
 */
#include "circles/QSForumViewController.h"

#include "circles/compose/PostTopicViewController.h"
#include "circles/list/AllForumViewController.h"
#include "circles/list/HandpickForumViewController.h"
#include "circles/sections/QvForumCateViewController.h"
#include "circles/records/ForumSections.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kRootGrey = platform::Color::rgb(236, 236, 236);

}  // namespace

std::shared_ptr<QSForumViewController> QSForumViewController::self()
{
    // Needs the controller to be held by a shared pointer; the delegates below are aliasing
    // pointers built from it.
    return std::static_pointer_cast<QSForumViewController>(sharedController());
}

void QSForumViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The pages lie between the navigation bar and the tab bar.
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    setUpUI();
}

const std::shared_ptr<ui::ScrollView>& QSForumViewController::getBackScrollView()
{
    if (!backScrollView) {
        backScrollView = std::make_shared<ui::ScrollView>(view()->bounds());
        // An aliasing shared pointer over this controller, handed over as weak, so the scroll view
        // does not keep the screen alive.
        backScrollView->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(
            std::shared_ptr<ui::ScrollViewDelegate>(self(), static_cast<ui::ScrollViewDelegate*>(this))));
        backScrollView->setPagingEnabled(true);
        // Three screen widths, one per page added in setUpUI.
        backScrollView->setContentSize({3 * ui::Screen::width(), 0});
    }
    return backScrollView;
}

const std::shared_ptr<QSForumSelectView>& QSForumViewController::getForumSelectView()
{
    if (!forumSelectView) {
        forumSelectView = QSForumSelectView::initWithItemTitles({"精选", "全部", "版块"});
        forumSelectView->setDelegate(
            std::shared_ptr<QSForumSelectViewDelegate>(self(), static_cast<QSForumSelectViewDelegate*>(this)));
        // The frame is set after the titles are added, so the selector's first frame with a width
        // puts the underline under "精选".
        forumSelectView->setFrame(ui::Rect(0, 0, ui::Screen::width() - 100, 44));
    }
    return forumSelectView;
}

void QSForumViewController::addPage(const std::shared_ptr<ui::ViewController>& page, int index)
{
    addChildViewController(page);
    // Page i starts at i screen widths, which matches the offsets seletedItemAtIndex scrolls to
    // and the paging reports.
    page->view()->setFrame(ui::Rect(index * ui::Screen::width(), 0, ui::Screen::width(), view()->height()));
    // Uses the backScrollView field directly, so getBackScrollView must have run first, as it does
    // in setUpUI.
    backScrollView->addSubview(page->view());
}

void QSForumViewController::setUpUI()
{
    view()->setBackgroundColor(kRootGrey);
    navigationItem().setTitleView(getForumSelectView());
    view()->addSubview(getBackScrollView());
    backScrollView->setBackgroundColor(kRootGrey);

    addPage(std::make_shared<HandpickForumViewController>(), 0);
    addPage(std::make_shared<AllForumViewController>(), 1);
    addPage(std::make_shared<QvForumCateViewController>(), 2);

    post = PostBtnHiddenTool::shareButtonInstance();
    const double w = ui::Screen::width();
    // The right edge sits 30 points in from the screen side, at the resting top that
    // PostButtonPlacement springs the button back to.
    post->setFrame(ui::Rect(w - 68 - 30, PostBtnHiddenTool::restingTop(), 68, 68));
    post->setBackgroundImage(platform::Image::named("forum_post_btn"), ui::ControlStateNormal);
    // Clears any action an earlier holder gave the shared button, so a tap opens only this
    // screen's composer.
    post->removeAllActions();
    std::weak_ptr<QSForumViewController> weak = self();
    // Weak capture: the shared button can outlive this screen, and a tap after the screen is gone
    // does nothing.
    post->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock()) {
            screen->postTopic();
        }
    });
    view()->addSubview(post);
    // Reads the section names once. postTopic passes this copy, so later changes reach the
    // composer only after setUpUI runs again.
    getDate();
}

void QSForumViewController::getDate()
{
    menuTitleArr = ForumSections::currentSectionNames();
}

void QSForumViewController::postTopic()
{
    auto composer = std::make_shared<PostTopicViewController>();
    auto container = NqNavigationController::create(composer);
    composer->postViewVC = 0;
    composer->forumType = ForumSections::kComposerDefaultSection;
    composer->mostImgsCount = 6;
    composer->menuTitleArr = menuTitleArr;
    // The composer's completion does nothing here.
    composer->block = [](bool) {};
    presentViewController(container, true, [] {});
}

void QSForumViewController::seletedItemAtIndex(int64_t index)
{
    backScrollView->setContentOffset({double(index) * ui::Screen::width(), 0}, true);
}

void QSForumViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    // The offset divided by the screen width truncates to the page index, e.g. 750 / 375 = 2 for
    // the third page.
    forumSelectView->selectToItemAtIndex(int64_t(scrollView.contentOffset().x / ui::Screen::width()));
}

#pragma once
// An alert or a sheet answered with the keyboard up, as every form's are: the
// alert on screen (an alert view or an alert controller), or the sheet with
// its cancel button, stands whole between the status bar and what covers the
// screen's foot (the keyboard, or the bar on it), and its button takes the
// tap through hit testing while the keyboard stays up. Header-only: each test executable that includes it links
// the platform's UI library.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertPlacement.h"
#include "platform/ui/Control.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace testing_support {

// The texts an alert on screen shows (its title, message and buttons).
inline std::vector<std::string> alertTexts(const ui::Driver& driver)
{
    std::vector<std::string> texts;
    for (const auto& view : driver.visibleViews()) {
        if (ui::isInsideAlert(*view) && dynamic_cast<const ui::Label*>(view.get())) {
            texts.push_back(ui::Driver::textOf(*view));
        }
    }
    return texts;
}

// With the keyboard up, the alert on screen shows `message`, stands whole
// above the keyboard and its bar, and `button` answers it with the keyboard
// still up (an alert whose own input has the keyboard takes it with it).
inline void expectAnsweredWithTheKeyboardUp(ui::Driver& driver, const std::string& message,
                                            const std::string& button = "确定")
{
    driver.settle();
    ASSERT_TRUE(ui::Keyboard::shared().isVisible()) << "the keyboard is up as the alert shows";
    std::shared_ptr<ui::View> box;
    for (const auto& view : driver.visibleViews()) {
        if (ui::isInsideAlert(*view) && dynamic_cast<const ui::Control*>(view.get()) &&
            ui::Driver::textOf(*view) == button) {
            box = view->superview() ? view->superview()->sharedView() : nullptr;
        }
    }
    ASSERT_TRUE(box) << "no alert with \"" << button << "\" shows\n" << driver.dump();
    const auto texts = alertTexts(driver);
    EXPECT_NE(std::find(texts.begin(), texts.end(), message), texts.end())
        << "the alert says " << testing::PrintToString(texts);
    const ui::Rect inWindow = box->convertRectToView(box->bounds(), nullptr);
    const double windowTop = box->window() ? box->window()->frame().minY() : 0;
    const double coverTop = ui::KeyboardAvoider::shared().coveredFrom();
    EXPECT_LE(inWindow.maxY() + windowTop, coverTop) << "the alert whole above the keyboard and its bar";
    EXPECT_GE(inWindow.minY() + windowTop, ui::Screen::statusBarHeight) << "the alert below the status bar";
    const auto* editing = dynamic_cast<const ui::View*>(ui::Responder::currentFirstResponder());
    const bool alertsOwnInput = editing && ui::isInsideAlert(*editing);
    const ui::DriverResult tapped = driver.tryTapAlertButton(button);
    EXPECT_TRUE(tapped.ok) << tapped.reason;
    driver.settle();
    EXPECT_FALSE(driver.isAlertShown()) << "the alert answered";
    EXPECT_EQ(ui::Keyboard::shared().isVisible(), !alertsOwnInput) << "the keyboard stays up with the form";
}

// A view's frame on screen.
inline ui::Rect frameOnScreen(const ui::View& view)
{
    const ui::Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
    const ui::Rect window = view.window() ? view.window()->frame() : ui::Rect();
    return inWindow.offsetBy(window.x(), window.y());
}

// The view stands whole between the status bar and what covers the screen's foot.
inline void expectWholeAboveTheKeyboard(const ui::View& view, const std::string& what)
{
    const ui::Rect frame = frameOnScreen(view);
    EXPECT_LE(frame.maxY(), ui::KeyboardAvoider::shared().coveredFrom())
        << what << " whole above the keyboard and its bar: " << testing::PrintToString(frame.maxY());
    EXPECT_GE(frame.minY(), ui::Screen::statusBarHeight) << what << " below the status bar";
}

// With the keyboard up, the sheet on screen (in front of all else) offers
// `choice` and `cancel`: the choice shows, the part of the sheet holding it
// (the choices' scrolling group, or the sheet's panel) and the cancel button
// stand whole above the keyboard and its bar, and a tap on `answer` (one of
// the two) reaches it through hit testing, closes the sheet and leaves the
// keyboard up.
inline void expectSheetAnsweredWithTheKeyboardUp(ui::Driver& driver, const std::string& choice,
                                                 const std::string& cancel, const std::string& answer)
{
    driver.settle();
    ASSERT_TRUE(ui::Keyboard::shared().isVisible()) << "the keyboard is up as the sheet shows";
    const std::shared_ptr<ui::View> offered = driver.find(choice);
    const std::shared_ptr<ui::View> cancelButton = driver.find(cancel);
    ASSERT_TRUE(offered && cancelButton) << "no sheet offers \"" << choice << "\" and \"" << cancel << "\"\n"
                                         << driver.dump();
    const ui::View* group = offered->superview();
    for (const ui::View* v = group; v; v = v->superview()) {
        if (dynamic_cast<const ui::ScrollView*>(v)) {
            group = v;
            break;
        }
    }
    ASSERT_TRUE(group);
    expectWholeAboveTheKeyboard(*offered, "the choice");
    expectWholeAboveTheKeyboard(*group, "the sheet's choices");
    expectWholeAboveTheKeyboard(*cancelButton, "the cancel button");
    const std::weak_ptr<ui::View> shown = offered;
    const ui::DriverResult tapped = driver.tryTap(*driver.find(answer));
    EXPECT_TRUE(tapped.ok) << tapped.reason << "\n" << driver.dump();
    driver.settle();
    const auto stays = shown.lock();
    EXPECT_FALSE(stays && stays->window() && driver.isVisible(*stays)) << "the sheet answered";
    EXPECT_TRUE(ui::Keyboard::shared().isVisible()) << "the keyboard stays up with the form";
}

}  // namespace testing_support

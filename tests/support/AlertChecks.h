#pragma once
// An alert answered with the keyboard up, as every form's alerts are: the
// alert on screen (an alert view or an alert controller) stands whole between
// the status bar and what covers the screen's foot (the keyboard, or the bar
// on it), and its button takes the tap through hit testing while the
// keyboard stays up. Header-only: each test executable that includes it links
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

}  // namespace testing_support

#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TextField.h"
#include "profile/editors/WJBasicInformationViewController.h"
#include "tests/profile/me/MeTabTest.h"

namespace profile_testing {

// The Me tab's launch (its stored record: 10086 "小明", male, single,
// 金牛座, 产品经理, no birthday), with the occupation picker a recording
// route, the device in Shanghai's time zone and the manual clock at
// 2023-11-15 06:13:20 there.
class EditorsTest : public MeTabTest {
protected:
    static constexpr const char* kToday = "2023.11.15";

    void SetUp() override;
    void TearDown() override;

    // The Me tab, then its "基本资料" row; the editor's rows are filled.
    WJBasicInformationViewController& openBasicInformation();
    // The basic information editor on the Me tab's stack.
    WJBasicInformationViewController& basicInformation() const;
    // The text the row titled `title` shows (the constellation row: its label).
    std::string rowText(const std::string& title) const;
    // Taps the row (or control) with the text and lets the transition end.
    void tapAndFinish(const std::string& text);
    std::string topScreenName() const;

    platform::Json stored() const;
    // The stored record without the keys.
    static platform::Json without(platform::Json record, std::initializer_list<const char*> keys);
    // The visible text field (of the top screen).
    std::shared_ptr<ui::TextField> field() const;
    // Hints now shown, each once.
    bool hintShown(const std::string& text) const;
    // The HUD of a screen is up; the text it showed last.
    static bool hudShowing(const ui::ViewController& screen);
    static std::string hudText(const ui::ViewController& screen);
    // The picture picker presented over the Me tab, or null.
    std::shared_ptr<ui::ImagePickerController> picker() const;

    std::vector<std::shared_ptr<ui::ViewController>> occupationScreens;
};

}  // namespace profile_testing

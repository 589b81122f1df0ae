#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/NotificationCenter.h"
#include "profile/settings/SettingViewController.h"
#include "tests/shell/ShellTest.h"

class NqNavigationController;

namespace settings_testing {

// The size unit of the cache sizes the settings show ("M").
inline constexpr uintmax_t kMegabyte = 1024 * 1024;

// The stored record of the logged-in member, with keys of its own besides the token.
platform::Json storedRecord();

// The logged-in launch on the Me tab, with the settings one tap away. The
// applications inbox's route is the real one, watched: each `clear` writes
// the login state at that moment into `events`, as does each
// "loginStateChange".
class SettingsTest : public shell_testing::ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // From the Me tab, through the header's settings button.
    void openSettings();
    // Back to the Me tab (the settings are released).
    void leaveSettings();
    void finish();
    // The settings screen on top of the Me tab's stack.
    std::shared_ptr<SettingViewController> settings() const;
    // Taps a row of the settings by its text.
    void tapRow(const std::string& text);

    // The remote pictures' disk folder and the broadcasts' folder of this home.
    std::string pictureFolder() const;
    std::string audioFolder() const;
    // Files of the given sizes (bytes) in `folder`, which is emptied first.
    void fillFolder(const std::string& folder, const std::vector<uintmax_t>& sizes);
    size_t filesIn(const std::string& folder) const;

    // The progress indicator over the settings: its text, or nothing when hidden.
    std::optional<std::string> indicator() const;
    // The container presented over the tab bar (the login flow, the agreement), or null.
    NqNavigationController* presentedContainer() const;
    // The screens shown by that container.
    std::vector<std::string> presentedFlow() const;
    // Alert controllers shown: "title|message|action…" in the order the actions were added.
    std::vector<std::string> alertLines() const;
    // "login=…|token=…|hint=…" now.
    std::string loginState() const;
    // The instant-messaging account of the stored member.
    std::string account;

    std::vector<std::string> events;

private:
    platform::ObserverToken stateObserver_;
};

}  // namespace settings_testing

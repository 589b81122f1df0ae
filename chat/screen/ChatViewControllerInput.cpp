// The chat screen's input bar: its height over the keyboard, the text view,
// and voice recordings from the record button.

#include <random>

#include "chat/screen/ChatViewController.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/text/Localized.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/MenuController.h"

// ---- Keyboard -------------------------------------------------------------------------------------------

void ChatViewController::keyBoardHidden()
{
    if (chatToolBar_) {
        // Ending editing on the toolbar dismisses the keyboard.
        chatToolBar_->endEditing(true);
    }
}

void ChatViewController::didChangeFrameToHeight(double toHeight)
{
    if (!tableView_) {
        return;
    }
    ui::Rect frame = tableView_->frame();
    // The table keeps its origin and width, and takes the view height minus the new input height.
    // A 600-point view with a 300-point input gives a 300-point table.
    tableView_->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), view()->bounds().height() - toHeight));
    // Scrolls to the last row without animation, so the newest message stays in sight as the input
    // changes height.
    scrollViewToBottom(false);
}

// ---- Composing ------------------------------------------------------------------------------------------

void ChatViewController::inputTextViewWillBeginEditing(XHMessageTextView&)
{
    // Empties the shared edit menu's items when typing begins.
    ui::MenuController::sharedMenuController().setMenuItems({});
}

std::string ChatViewController::recordFileName()
{
    // The engine is seeded once and then shared by all calls.
    static std::mt19937 random{std::random_device{}()};
    const auto seconds = static_cast<int32_t>(static_cast<int64_t>(platform::RunLoop::main().now()));
    const int suffix = std::uniform_int_distribution<int>(0, 99999)(random);
    // The seconds and the suffix are joined without padding or a separator. Seconds 12345 and
    // suffix 678 give the name 12345678.
    return std::to_string(seconds) + std::to_string(suffix);
}

bool ChatViewController::canRecord()
{
    if (!recordPermission_) {
        recordPermission_ = std::make_shared<bool>(true);
    }
    // On older systems, or a session without the request, the stored value is returned unchanged;
    // it is true on the first call.
    auto& session = platform::AudioSession::shared();
    if (platform::Device::systemVersionNumber() >= 7.0 && session.respondsToRequestRecordPermission()) {
        // Only an answer given before the request returns counts for this press.
        *recordPermission_ = true;
        // The callback writes through a weak pointer, so an answer after the controller is gone
        // writes nothing.
        std::weak_ptr<bool> answer = recordPermission_;
        session.requestRecordPermission([answer](bool granted) {
            if (auto stored = answer.lock()) {
                *stored = granted;
            }
        });
    }
    return *recordPermission_;
}

void ChatViewController::didStartRecordingVoiceAction(ui::View* recordView)
{
    // Without permission, no record view is shown and no recording starts.
    if (!canRecord()) {
        return;
    }
    if (recordView) {
        const ui::Rect bounds = view()->bounds();
        // The record view is centred in the screen's bounds and kept above other subviews.
        recordView->setCenter({bounds.midX(), bounds.midY()});
        view()->addSubview(recordView->sharedView());
        view()->bringSubviewToFront(recordView);
    }
    EMCDDeviceManager::sharedInstance().asyncStartRecordingWithFileName(recordFileName(), [](const DeviceErrorOpt& error) {
        // A failure to start is only logged; the record view stays on screen.
        if (error) {
            platform::debugLog("%s", Localized("message.startRecordFail").c_str());
        }
    });
}

void ChatViewController::didCancelRecordingVoiceAction(ui::View*)
{
    EMCDDeviceManager::sharedInstance().cancelCurrentRecording();
}

void ChatViewController::didFinishRecoingVoiceAction(ui::View*)
{
    std::weak_ptr<ChatViewController> weak = weakSelf();
    // The completion may come from the recorder's thread.
    EMCDDeviceManager::sharedInstance().asyncStopRecordingWithCompletion(
        [weak](const std::optional<std::string>& recordPath, int64_t aDuration, const DeviceErrorOpt& error) {
            onMain(weak, [recordPath, aDuration, error](ChatViewController& self) {
                // A recording is sent only when there is no error and a path came back. The
                // duration is cast to int before sending.
                if (!error && recordPath) {
                    auto voice = std::make_shared<platform::ImVoiceContent>();
                    voice->displayName = "audio";
                    voice->localPath = *recordPath;
                    voice->duration = static_cast<int>(aDuration);
                    self.sendAudioMessage(voice);
                    return;
                }
                // Otherwise a HUD with the too-short text is shown and the record button is
                // disabled.
                showHudInView(self, *self.view(), Localized("media.timeShort"));
                auto button = self.chatToolBar()->recordButton;
                if (button) {
                    button->setEnabled(false);
                }
                std::weak_ptr<ChatViewController> later = self.weakSelf();
                // After one second the HUD is hidden and the button enabled again, but only if the
                // screen still exists.
                platform::DispatchQueue::main().asyncAfter(1.0, [later] {
                    auto screen = later.lock();
                    if (!screen) {
                        return;
                    }
                    hideHud(*screen);
                    if (auto button = screen->chatToolBar()->recordButton) {
                        button->setEnabled(true);
                    }
                });
            });
        });
}

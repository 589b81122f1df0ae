/*
 * Carries out the avatar flow: the sheet presents an editing picker that reports to the given
 * delegate, upload hands either the raw reply or a bare failure to its callbacks, and read turns
 * that reply into an Outcome, storing the new address only on success.
 */
#include "profile/editors/AvatarUpload.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "platform/core/Json.h"
#include "platform/ui/ActionSheet.h"
#include "profile/editors/StoredUserInfo.h"

namespace avatar_upload {

void chooseAvatar(ui::ViewController& screen, std::weak_ptr<ui::ImagePickerControllerDelegate> delegate)
{
    // "拍照" is added only when a camera exists, so a button's position differs between devices; the
    // handler therefore picks the source by the button's text, not by its index.
    std::vector<std::string> others;
    if (ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
        others.push_back("拍照");
    }
    others.push_back("从相册选择");
    auto sheet = ui::ActionSheet::create("选择图像", {}, std::string("取消"), std::nullopt, others);
    // Held weakly, so a tap after the screen is gone presents nothing.
    std::weak_ptr<ui::ViewController> weak = screen.sharedController();
    sheet->setClickHandler([weak, delegate, others](ui::ActionSheet& sheet, int index) {
        auto self = weak.lock();
        // Indices are made relative to the first other button. For example, with a camera others
        // is {"拍照", "从相册选择"}, and chosen 1 is the library; without one, chosen 0 is the library.
        // "取消" or any index outside others falls out below.
        const int chosen = index - sheet.firstOtherButtonIndex();
        if (!self || chosen < 0 || chosen >= int(others.size())) {
            return;
        }
        auto picker = std::make_shared<ui::ImagePickerController>();
        picker->setSourceType(others[size_t(chosen)] == "拍照" ? ui::ImagePickerSourceType::Camera
                                                               : ui::ImagePickerSourceType::PhotoLibrary);
        picker->setAllowsEditing(true);
        picker->setPickerDelegate(delegate);
        self->presentViewController(picker, true);
    });
    sheet->showInView(screen.view().get());
}

void upload(const platform::ImagePtr& image, std::function<void(const std::string& bytes)> replied,
            std::function<void()> failed)
{
    // The HTTP error is dropped: failed gets no detail.
    TvHttpTool::startUploadSingleWithURL(
        kPath, image, "head", platform::Json::object(), 1.0f,
        [replied](const platform::HttpTaskPtr&, const std::string& bytes) { replied(bytes); },
        [failed](const platform::HttpTaskPtr&, const platform::HttpError&) { failed(); });
}

Outcome read(const std::string& bytes)
{
    const platform::Json reply = platform::parseJson(bytes);
    // A reply that does not parse gives the default Outcome, Unreadable with empty text.
    if (reply.is_discarded()) {
        return {};
    }
    const std::string message = TvReply::text(reply, "message").value_or("");
    // Any "success" other than 1, including a missing one, counts as a refusal.
    if (TvReply::intValue(reply, "success") != 1) {
        return {Outcome::Kind::Refused, message};
    }
    // Only "img" is written; the rest of the stored record is left as it was.
    stored_user_info::setKeys(platform::Json{{"img", message}});
    return {Outcome::Kind::Saved, message};
}

}  // namespace avatar_upload

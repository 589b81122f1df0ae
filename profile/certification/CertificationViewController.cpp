/*
 * Runs the certification screen. On load it asks for the member's certification state, builds two
 * card buttons (identity card and work card) and fills them from the reply. Tapping a card opens a
 * source sheet and then a picker. The chosen picture is shown at once while the card's earlier
 * look is kept in pending_, and the picture is uploaded: success stores the returned address for
 * that card, while failure or an "IMG_SIZE_8" notice restores the earlier look. Saving sends both
 * addresses, held back by applying_ and applicationWaits_. After an accepted application the
 * screen pops one second later if it is still on top. Every asynchronous callback holds a weak
 * reference and does nothing once the screen is gone.
 */
#include "profile/certification/CertificationViewController.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/ProfileColors.h"

namespace {

constexpr const char* kIdcardPicture = "profile_identity_idcard";
constexpr const char* kWorkcardPicture = "profile_identity_work";
constexpr const char* kIdcardTitle = "上传身份证照片";
constexpr const char* kWorkcardTitle = "上传工作证照片";
constexpr const char* kWaiting = "已上传，等待审核中";
constexpr const char* kApplicationWaits = "您的认证申请正在审核中，请耐心等待";
// Seconds between an accepted application and the pop.
constexpr double kPopDelay = 1.0;

// The cast is unchecked; every caller in this file passes a weak reference taken from this
// screen's own sharedController.
std::shared_ptr<CertificationViewController> certificationScreenOf(const std::weak_ptr<ui::ViewController>& weak)
{
    return std::static_pointer_cast<CertificationViewController>(weak.lock());
}

}  // namespace

CertificationViewController::~CertificationViewController() = default;

void CertificationViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // The token is kept in sizeObserver_. Because of the weak capture, a notice that arrives after
    // the screen is gone does nothing.
    sizeObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, "IMG_SIZE_8", [weak](const platform::Notification&) {
            if (auto self = certificationScreenOf(weak)) {
                self->showSelectImageSize();
            }
        });
    // The reply is handled when it arrives, after the views below exist.
    ReadPeopleAuthentication();
    makeViews();
}

void CertificationViewController::makeViews()
{
    const ui::Rect screen = ui::Screen::bounds();
    // A full-screen grey base; the strip and both card buttons are added to it rather than to
    // view() directly.
    auto background = std::make_shared<ui::View>(ui::Rect(0, 0, screen.width(), screen.height()));
    background->setBackgroundColor(profile_colors::kPageGrey);
    view()->addSubview(background);

    auto strip = std::make_shared<ui::View>(ui::Rect(0, 63, screen.width(), 90));
    strip->setBackgroundColor(profile_colors::kPageGrey);
    background->addSubview(strip);
    auto note = std::make_shared<ui::Label>();
    note->setText("通过实名认证和工作认证的用户， 会让其他用户更加愿意添加您为好友。");
    note->setFont(platform::Font::systemFont(11));
    note->setTextColor(platform::Color::rgb(154, 154, 154));
    note->setTextAlignment(ui::TextAlignment::Center);
    note->setNumberOfLines(0);
    // The note wraps within 230 points and is centred in the 90-point strip; a 30-point-high note
    // sits at y = 30.
    const double noteHeight = note->sizeThatFits({230, 90}).height;
    note->setFrame(ui::Rect((screen.width() - 230) / 2, (90 - noteHeight) / 2, 230, noteHeight));
    strip->addSubview(note);

    // The buttons sit at y 153 and 273, each 100 high, so 20 points apart. Each call also creates
    // idcardimage or workcardimage through the reference parameter.
    idcard = makeCardButton(153, kIdcardTitle, kIdcardPicture, idcardimage, &CertificationViewController::postIdcard);
    background->addSubview(idcard);
    workcard = makeCardButton(273, kWorkcardTitle, kWorkcardPicture, workcardimage,
                              &CertificationViewController::postWorkcard);
    background->addSubview(workcard);

    std::weak_ptr<ui::ViewController> weak = sharedController();
    // The save item calls getSaveCertification through a weak reference, so a tap after the screen
    // is gone does nothing.
    savecertification = ui::BarButtonItem::withTitle("保存", [weak](ui::BarButtonItem&) {
        if (auto self = certificationScreenOf(weak)) {
            self->getSaveCertification();
        }
    });
    savecertification->setStyle(ui::BarButtonItemStyle::Plain);
    savecertification->setTintColor(platform::Color::black());
    navigationItem().setRightBarButtonItem(savecertification);
}

std::shared_ptr<ui::Button> CertificationViewController::makeCardButton(
    double y, const std::string& title, const std::string& picture, std::shared_ptr<ui::ImageView>& pictureView,
    void (CertificationViewController::*action)())
{
    const ui::Rect screen = ui::Screen::bounds();
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setFrame(ui::Rect(9, y, screen.width() - 18, 100));
    button->setBackgroundColor(platform::Color::white());
    button->setCornerRadius(4);
    button->titleLabel()->setFont(platform::Font::boldSystemFont(16));
    button->setTitleColor(platform::Color::rgbf(0.29, 0.29, 0.29));
    // The left inset of 50 shifts the title to the right, away from the picture at the button's
    // left side.
    button->setContentEdgeInsets(ui::EdgeInsets{0, 50, 0, 0});
    button->setTitle(title);
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // The handler calls the member function it was given, so one builder serves both cards.
    button->addTarget(
        [weak, action](ui::Control&) {
            if (auto self = certificationScreenOf(weak)) {
                ((*self).*action)();
            }
        },
        ui::ControlEventTouchUpInside);
    // Assigned through the reference so that idcardimage or workcardimage exists before the button
    // is returned.
    pictureView = std::make_shared<ui::ImageView>(ui::Rect(10, 10, 100, 80));
    pictureView->setImageNamed(picture);
    button->addSubview(pictureView);
    return button;
}

// --- The state ---------------------------------------------------------------

void CertificationViewController::ReadPeopleAuthentication()
{
    // Both addresses are cleared first, so until a reply fills them, a save finds no picture on
    // record.
    realNameimgString = "";
    jobimgString = "";
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        kStatePath, platform::Json::object(),
        [weak](const platform::Json& reply) {
            auto self = certificationScreenOf(weak);
            // A refused reply leaves the cards as built and shows nothing; only a connection error
            // shows a hint.
            if (!self || !TvReply::isSuccess(reply)) {
                return;
            }
            // "data" as one record; anything but a dictionary changes nothing.
            self->showAuthentication(
                AuthenticationDataModel::fromJson(reply.is_object() ? reply.value("data", platform::Json()) : platform::Json()));
        },
        [weak](const platform::HttpError&) {
            if (auto self = certificationScreenOf(weak)) {
                showHint(*self, "网络错误,请检查您的网络是否正常");
            }
        });
}

void CertificationViewController::showAuthentication(const AuthenticationDataModelPtr& record)
{
    // Without a record or both card buttons there is nothing to fill.
    if (!record || !idcard || !workcard) {
        return;
    }
    using image_view_remote::TvSetImageWithUrl;
    // The identity card first; the work card only after a known identity state.
    if (record->realName == "0") {
        if (record->realNameUrl.empty()) {
            idcard->setTitle(kIdcardTitle);
        } else {
            idcard->setTitle(kWaiting);
            TvSetImageWithUrl(idcardimage, record->realNameUrl, platform::Image::named(kIdcardPicture));
        }
        realNameimgString = record->realNameUrl;
        // State "0" with a picture on record means an application is waiting. This method only
        // ever turns the flag on.
        applicationWaits_ = applicationWaits_ || !record->realNameUrl.empty();
    } else if (record->realName == "1") {
        idcard->setTitle("您已通过身份认证");
        TvSetImageWithUrl(idcardimage, record->realNameUrl, platform::Image::named(kIdcardPicture));
        realNameimgString = record->realNameUrl;
        // A passed card can no longer be tapped.
        idcard->setUserInteractionEnabled(false);
    } else {
        // An identity state other than "0" or "1" stops here and leaves the work card and the save
        // item as they are.
        return;
    }

    if (record->job == "0") {
        if (record->jobUrl.empty()) {
            workcard->setTitle(kWorkcardTitle);
        } else {
            workcard->setTitle(kWaiting);
            TvSetImageWithUrl(workcardimage, record->jobUrl, platform::Image::named(kWorkcardPicture));
        }
        jobimgString = record->jobUrl;
        applicationWaits_ = applicationWaits_ || !record->jobUrl.empty();
    } else if (record->job == "1") {
        workcard->setTitle("您已通过工作认证");
        TvSetImageWithUrl(workcardimage, record->jobUrl, platform::Image::named(kWorkcardPicture));
        jobimgString = record->jobUrl;
        workcard->setUserInteractionEnabled(false);
    }
    // Once both cards have passed there is nothing left to apply for, so saving is turned off.
    if (record->realName == "1" && record->job == "1" && savecertification) {
        savecertification->setEnabled(false);
    }
}

// --- Choosing and uploading a card picture ------------------------------------

void CertificationViewController::postIdcard()
{
    chooseCard(kIdcardSheetTag);
}

void CertificationViewController::postWorkcard()
{
    chooseCard(kWorkcardSheetTag);
}

void CertificationViewController::chooseCard(int tag)
{
    const bool camera = ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera);
    std::vector<std::string> others;
    if (camera) {
        // The titles double as the choice keys: the handler picks the camera by comparing a title
        // with "拍照". Without a camera, the single row opens the saved photos album.
        others = {"拍照", "从相册选择"};
    } else {
        others = {"从相册选择"};
    }
    sheet_ = ui::ActionSheet::create("选择图像", {}, std::string("取消"), std::nullopt, others);
    sheet_->setTag(tag);
    std::weak_ptr<ui::ViewController> weak = sharedController();
    sheet_->setClickHandler([weak, others, camera](ui::ActionSheet& sheet, int index) {
        auto self = certificationScreenOf(weak);
        // The index is counted from the first other button; cancel and any out-of-range index open
        // nothing. With a camera, chosen 1 is "从相册选择" and opens the photo library.
        const int chosen = index - sheet.firstOtherButtonIndex();
        if (!self || chosen < 0 || chosen >= int(others.size())) {
            return;
        }
        ui::ImagePickerSourceType source = ui::ImagePickerSourceType::SavedPhotosAlbum;
        if (camera) {
            source = others[size_t(chosen)] == "拍照" ? ui::ImagePickerSourceType::Camera
                                                      : ui::ImagePickerSourceType::PhotoLibrary;
        }
        // The sheet's tag carries which card was tapped through to openPicker.
        self->openPicker(sheet.tag(), source);
    });
    sheet_->showInView(view().get());
}

void CertificationViewController::openPicker(int tag, ui::ImagePickerSourceType source)
{
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(source);
    picker->setAllowsEditing(true);
    // Aliasing constructor: the pointer shares ownership with the screen but points at its
    // picker-delegate base.
    picker->setPickerDelegate(
        std::shared_ptr<ui::ImagePickerControllerDelegate>(sharedController(), static_cast<ui::ImagePickerControllerDelegate*>(this)));
    (tag == kIdcardSheetTag ? idcardPick : workcardPick) = picker;
    presentViewController(picker, true);
}

void CertificationViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismissViewController(true);
}

void CertificationViewController::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                             const ui::ImagePickerMedia& media)
{
    picker.dismissViewController(true);
    const platform::ImagePtr image = media.editedImage ? media.editedImage : media.originalImage;
    // Any picker other than idcardPick is taken as the work card's (type 1).
    const int type = &picker == idcardPick.get() ? 0 : 1;
    ui::Button& button = cardButton(type);
    ui::ImageView& picture = cardPicture(type);
    // Records the card's title, image and image address from before the pick, for uploadFailed to
    // put back.
    pending_ = PendingUpload{type, button.titleForState(ui::ControlStateNormal).value_or(""), picture.image(), picture.imageURL()};
    button.setTitle(kWaiting);
    picture.setImage(image);
    getImgString(image, type);
}

ui::Button& CertificationViewController::cardButton(int type) const
{
    return type == 0 ? *idcard : *workcard;
}

ui::ImageView& CertificationViewController::cardPicture(int type) const
{
    return type == 0 ? *idcardimage : *workcardimage;
}

void CertificationViewController::getImgString(const platform::ImagePtr& image, int type)
{
    // A call without a matching pending record saves the card's current look itself, so a failure
    // can still restore it.
    if (!pending_ || pending_->type != type) {
        pending_ = PendingUpload{type, cardButton(type).titleForState(ui::ControlStateNormal).value_or(""), cardPicture(type).image(), cardPicture(type).imageURL()};
    }
    showHudInView(*this, *view(), "正在上传");
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // A picture of 8 MB or more is not sent: "IMG_SIZE_8" arrives instead (showSelectImageSize).
    TvHttpTool::startUploadSingleWithURL(
        kUploadPath, image, "img", platform::Json::object(), 1.0f,
        [weak](const platform::HttpTaskPtr&, const std::string& bytes) {
            if (auto self = certificationScreenOf(weak)) {
                self->uploadReplied(bytes);
            }
        },
        [weak](const platform::HttpTaskPtr&, const platform::HttpError&) {
            if (auto self = certificationScreenOf(weak)) {
                self->uploadFailed("网络错误");
            }
        });
}

void CertificationViewController::uploadReplied(const std::string& bytes)
{
    const platform::Json reply = platform::parseJson(bytes);
    // The parser signals unreadable text as discarded rather than throwing.
    if (reply.is_discarded()) {
        // A reply nobody can read is no answer: as a failed connection.
        uploadFailed("网络错误");
        return;
    }
    const std::string message = TvReply::text(reply, "message").value_or("");
    if (!TvReply::isSuccess(reply)) {
        uploadFailed(message);
        return;
    }
    // Without a pending record, the address goes to the identity card.
    const int type = pending_ ? pending_->type : 0;
    pending_.reset();
    hideHud(*this);
    (type == 0 ? realNameimgString : jobimgString) = message;
    showHint(*this, "上传成功");
    // isApplyOne marks a new picture since the last application; it lets a save past both the
    // missing-card and the waiting checks.
    isApplyOne = true;
}

void CertificationViewController::uploadFailed(const std::string& hint)
{
    hideHud(*this);
    if (pending_) {
        // The card shows again what it showed before the pick.
        ui::Button& button = cardButton(pending_->type);
        ui::ImageView& picture = cardPicture(pending_->type);
        button.setTitle(pending_->title);
        picture.setImage(pending_->image);
        picture.setImageURL(pending_->imageURL);
        pending_.reset();
    }
    if (!hint.empty()) {
        showHint(*this, hint);
    }
}

void CertificationViewController::showSelectImageSize()
{
    // The empty hint restores the card without a message; the size hint follows instead.
    uploadFailed("");
    if (savecertification) {
        // Saving is turned back on here, even where showAuthentication had turned it off.
        savecertification->setEnabled(true);
    }
    showHint(*this, "单张上传图片不能超过8M");
}

// --- Applying ------------------------------------------------------------------

void CertificationViewController::getSaveCertification()
{
    // One application at a time: while one is on its way or waits for the
    // administrator, a save without a new picture sends nothing.
    if (applying_) {
        // applying_ is set when the request starts and cleared on both reply and error.
        return;
    }
    // The alert is made on every save but shown only when a card is missing.
    alert_ = ui::AlertView::create("提示", "", {}, std::string("确定"));
    if (!isApplyOne) {
        std::string missing;
        // These checks run only without a new picture. An identity address with no work address
        // gives "请上传工作证"; with a new picture, even a single card is sent.
        if (realNameimgString.empty() && jobimgString.empty()) {
            missing = "请您上传身份证或者工作证";
        } else if (realNameimgString.empty()) {
            missing = "请上传身份证";
        } else if (jobimgString.empty()) {
            missing = "请上传工作证";
        }
        if (!missing.empty()) {
            alert_->setMessage(missing);
            alert_->show();
            return;
        }
    }
    // A waiting application and no new picture gets only the hint, and nothing is sent.
    if (applicationWaits_ && !isApplyOne) {
        showHint(*this, kApplicationWaits);
        return;
    }
    showHudInView(*this, *view(), "正在申请");
    applying_ = true;
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        kApplyPath, platform::Json{{"realNameUrl", realNameimgString}, {"jobUrl", jobimgString}},
        [weak](const platform::Json& reply) {
            if (auto self = certificationScreenOf(weak)) {
                self->applyReplied(reply);
            }
        },
        [weak](const platform::HttpError&) {
            if (auto self = certificationScreenOf(weak)) {
                self->applying_ = false;
                hideHud(*self);
                showHint(*self, "网络错误");
            }
        });
}

void CertificationViewController::applyReplied(const platform::Json& reply)
{
    applying_ = false;
    hideHud(*this);
    if (!TvReply::isSuccess(reply)) {
        const std::string message = TvReply::text(reply, "message").value_or("");
        if (!message.empty()) {
            showHint(*this, message);
        }
        return;
    }
    showHint(*this, "申请成功，管理员审核中.....");
    // The pictures uploaded so far are in the application that now waits.
    applicationWaits_ = true;
    // Cleared so that another application needs a new picture first.
    isApplyOne = false;
    if (savecertification) {
        savecertification->setEnabled(false);
    }
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // The pop waits kPopDelay so the success hint can be seen first.
    platform::DispatchQueue::main().asyncAfter(kPopDelay, [weak] {
        auto self = certificationScreenOf(weak);
        if (!self) {
            return;
        }
        auto* nav = self->navigationController();
        // Pops only while this screen is still on top, so a screen the member has left or covered
        // is not popped.
        if (nav && nav->topViewController() == self.get()) {
            nav->popViewController(true);
        }
    });
}

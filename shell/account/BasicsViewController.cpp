/*
 * Runs the profile step that follows sign-up. A table holds the tappable avatar and its caption
 * above the first row, then rows for nickname, gender and stage, with a finish button below. The
 * avatar goes from an action sheet to the image picker to an upload, and a successful upload sets
 * isUploadHeadAvatar, which getToMineView requires before it posts the name, gender and stage. The
 * choice rows are rebuilt from genderChoose and isSingle, while the nickname field is made once
 * and reused. After a successful save, dismissViewCtl runs one second later, posts the
 * registration notice and installs the tab bar.
 */
#include "shell/account/BasicsViewController.h"

#include "foundation/controls/ButtonExtension.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/text/BlankText.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"
#include "shell/account/AccountForm.h"
#include "shell/account/LoggedUserViewController.h"
#include "shell/account/LoginCompletion.h"

using namespace account_form;

namespace {

// Side in points of each square gender mark button.
constexpr double kMarkSize = 18;

// A tap on a label runs the action.
void onTap(ui::Label& label, std::function<void()> action)
{
    // Interaction is turned on so the label passes touches to the recognizer added next, whose
    // closure calls the action on each tap.
    label.setUserInteractionEnabled(true);
    label.addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([action](ui::GestureRecognizer&) {
        action();
    }));
}

// Returns a 15-point label that is not yet placed; callers size it with fittingSize and position
// it with placeCentred.
std::shared_ptr<ui::Label> choiceLabel(const std::string& text, const platform::Color& color)
{
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(platform::Font::systemFont(15));
    label->setTextColor(color);
    return label;
}

}  // namespace

void BasicsViewController::viewDidLoad()
{
    // The token is kept in sizeObserver_. The notification named here makes showSelectImageSize
    // drop the HUD and show its hint.
    sizeObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, "IMG_SIZE_8",
        [run = whileAlive(&BasicsViewController::showSelectImageSize)](const platform::Notification&) { run(); });
    // Cleared here, so finishing needs an upload made on this screen.
    isUploadHeadAvatar = false;
    careerName = "选择你的职业";
    // The table must exist before fitToKeyboard is handed it below.
    AllController();
    CreateNavigation();
    // After the nickname come the choices below it: the gender and the
    // relationship stage, the lowest row of them.
    fitToKeyboard(basicstable, [this](ui::View&) -> ui::View* { return unSingleEmotionBtn.get(); });
}

void BasicsViewController::CreateNavigation()
{
    navigationItem().setLeftBarButtonItem(button_extension::itemWithAction(
        whileAlive(&BasicsViewController::onBack), "community_back", "community_pressed"));
}

void BasicsViewController::onBack()
{
    popFromNavigation();
}

void BasicsViewController::showSelectImageSize()
{
    hideHud(*this);
    showHint("单张上传图片不能超过8M");
}

void BasicsViewController::AllController()
{
    // The avatar, caption and finish button are added straight onto this table rather than into
    // cells, so they scroll with the rows.
    basicstable = addFormTable();
    CreateLogin();
}

void BasicsViewController::CreateLogin()
{
    const double w = ui::Screen::bounds().width();
    // Placed from the screen width. With w = 375, the 100-point avatar spans x 135 to 235 and y 30
    // to 130.
    userimage = std::make_shared<ui::ImageView>(ui::Rect(w / 3 + 10, 30, 100, 100));
    userimage->setImage(platform::Image::named("logo"));
    userimage->setContentMode(platform::ContentMode::AspectFill);
    // A radius of half the 100-point side, with clipping, draws the avatar as a circle.
    userimage->setCornerRadius(50);
    userimage->setClipsToBounds(true);
    userimage->setUserInteractionEnabled(true);
    userimage->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [run = whileAlive(&BasicsViewController::openUserImage)](ui::GestureRecognizer&) { run(); }));
    basicstable->addSubview(userimage);

    caption_ = std::make_shared<ui::Label>();
    caption_->setText("设置头像");
    caption_->setFont(platform::Font::boldSystemFont(15));
    caption_->setTextColor(kCaptionGrey);
    basicstable->addSubview(caption_);

    // Its size and position are set in viewDidLayoutSubviews, once the view's bounds are known.
    finishButton_ = mainButton("太棒了，现在开启发现之旅", 17, 8);
    onTouch(*finishButton_, &BasicsViewController::getToMineView);
    basicstable->addSubview(finishButton_);
}

void BasicsViewController::viewDidLayoutSubviews()
{
    // Layout can run before viewDidLoad has built the table and its subviews; nothing is placed
    // until then.
    if (!basicstable) {
        return;
    }
    const double w = view()->bounds().width();
    const double screenHeight = ui::Screen::bounds().height();
    placeCentred(*caption_, w / 2, userimage->bottom() + 20, fittingSize(*caption_));
    // The button is w - 30 wide and centred at 14 + (w - 30) / 2, so its left edge is at 14. Its
    // centre lies 294/568 of the screen height below the avatar, about 345 points on a 667-point
    // screen.
    placeCentred(*finishButton_, 14 + (w - 30) / 2, userimage->bottom() + screenHeight * 294 / 568, {w - 30, 50});
}

int BasicsViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // Sections 0, 1 and 2 are nickname, gender and stage, with one row each; cellForRowAtIndexPath
    // and didSelectRowAtIndexPath both depend on this order.
    return 3;
}

int BasicsViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return 1;
}

std::shared_ptr<ui::TableViewCell> BasicsViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath)
{
    auto cell = formCell(tableView);
    const double w = ui::Screen::bounds().width();
    // Shared vertical centre for the caption and the choice controls in every row.
    const double midY = 25 + 2;
    // Every section past 1 gets the stage caption.
    auto captionText = indexPath.section == 0 ? "昵称" : indexPath.section == 1 ? "性别" : "情感状况";
    auto caption = choiceLabel(captionText, kCaptionGrey);
    ui::Size captionSize = fittingSize(*caption);
    // Centred at 20 plus half its width, so its left edge sits at x 20.
    placeCentred(*caption, 20 + captionSize.width / 2, midY, captionSize);
    cell->contentView()->addSubview(caption);

    if (indexPath.section == 0) {
        // Made once and kept, so text typed into it survives the row being rebuilt.
        if (!nickname) {
            nickname = formField(ui::Rect(70, 0, w - 100, 50), "例如：小月亮");
            nickname->setTextAlignment(platform::TextAlignment::Right);
        }
        cell->contentView()->addSubview(nickname);
    } else if (indexPath.section == 1) {
        // Gender controls are laid out right to left from w - 30: the man label, his mark 6 points
        // to its left, the woman label 30 points left of that mark, then her mark. With w = 320
        // and a 15-point label, the man label spans 275 to 290 and his mark 251 to 269.
        manLabel_ = choiceLabel("男", kChoiceGrey);
        ui::Size man = fittingSize(*manLabel_);
        placeCentred(*manLabel_, w - 30 - man.width / 2, midY, man);
        // The label and its mark both select the gender, so either one is a tap target.
        onTap(*manLabel_, whileAlive(&BasicsViewController::getManSignup));
        mansignup = ui::Button::create(ui::ButtonType::Custom);
        placeCentred(*mansignup, manLabel_->left() - 6 - kMarkSize / 2, midY, {kMarkSize, kMarkSize});
        onTouch(*mansignup, &BasicsViewController::getManSignup);
        womanLabel_ = choiceLabel("女", kChoiceGrey);
        ui::Size woman = fittingSize(*womanLabel_);
        placeCentred(*womanLabel_, mansignup->left() - 30 - woman.width / 2, midY, woman);
        onTap(*womanLabel_, whileAlive(&BasicsViewController::getWomanSignup));
        womansignup = ui::Button::create(ui::ButtonType::Custom);
        placeCentred(*womansignup, womanLabel_->left() - 6 - kMarkSize / 2, midY, {kMarkSize, kMarkSize});
        onTouch(*womansignup, &BasicsViewController::getWomanSignup);
        // The new marks take their images from genderChoose, which still holds the earlier choice
        // when the row is rebuilt.
        updateGenderMarks();
        for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{manLabel_, mansignup, womanLabel_, womansignup}) {
            cell->contentView()->addSubview(view);
        }
    } else {
        unSingleEmotionLbl = choiceLabel("热恋", kChoiceGrey);
        ui::Size inLove = fittingSize(*unSingleEmotionLbl);
        placeCentred(*unSingleEmotionLbl, w - 30 - inLove.width / 2, midY, inLove);
        // This button has no title or image set, so it acts as an 80-by-50 tap area from x w - 85
        // to w - 5 over unSingleEmotionLbl.
        unSingleEmotionBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(w - 5 - 80, 0, 80, 50));
        onTouch(*unSingleEmotionBtn, &BasicsViewController::getUnSingleChoose);
        singleEmotionLbl = choiceLabel("单身", kThemeYellow);
        ui::Size single = fittingSize(*singleEmotionLbl);
        placeCentred(*singleEmotionLbl, unSingleEmotionLbl->left() - 50 - single.width / 2, midY, single);
        // Ends 25 points left of unSingleEmotionLbl's left edge, covering the single label placed
        // 50 points to its left.
        singleEmotionBtn =
            ui::Button::create(ui::ButtonType::Custom, ui::Rect(unSingleEmotionLbl->left() - 25 - 80, 0, 80, 50));
        onTouch(*singleEmotionBtn, &BasicsViewController::getSingleChoose);
        // Recolours both labels from isSingle, overriding the yellow given to the single label at
        // creation.
        setEmotionBtn();
        // The labels are added before the buttons, so the buttons lie on top and receive the
        // touches.
        for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{unSingleEmotionLbl, singleEmotionLbl,
                                                                          unSingleEmotionBtn, singleEmotionBtn}) {
            cell->contentView()->addSubview(view);
        }
    }
    return cell;
}

double BasicsViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // The 190-point first header leaves room for the avatar (y 30 to 130) and its caption (centred
    // near y 150) above the nickname row.
    return section == 0 ? 190 : 10;
}

double BasicsViewController::heightForFooterInSection(ui::TableView&, int)
{
    return kNoHeight;
}

void BasicsViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Only the stage row opens the occupation picker; selecting the nickname and gender rows does
    // nothing.
    if (indexPath.section != 2) {
        return;
    }
    auto picker = routes::open<routes::OccupationViewController>();
    // The picker's closure holds the screen weakly, so a callback that arrives after the screen is
    // gone does nothing.
    std::weak_ptr<BasicsViewController> weak = self();
    picker->setBlock([weak](const std::string& name) {
        auto screen = weak.lock();
        if (!screen) {
            return;
        }
        screen->careerName = name;
        // The rebuilt row shows the stage chosen before.
        if (screen->basicstable) {
            screen->basicstable->reloadRowsAtIndexPaths({ui::IndexPath::forRow(0, 2)}, ui::TableViewRowAnimation::None);
        }
    });
    // screen() can be null; then the title is skipped, but the push still runs.
    if (picker.screen()) {
        picker.screen()->setTitle("职业");
    }
    picker.push(navigationController(), true);
}

void BasicsViewController::updateGenderMarks()
{
    if (!mansignup || !womansignup) {
        return;
    }
    // genderChoose 1 marks the man button and 2 the woman button; any other value leaves both
    // unselected.
    mansignup->setBackgroundImage(
        platform::Image::named(genderChoose == 1 ? "signup_item_selected" : "signup_item_unselected"));
    womansignup->setBackgroundImage(
        platform::Image::named(genderChoose == 2 ? "signup_item_selected" : "signup_item_unselected"));
}

void BasicsViewController::getManSignup()
{
    genderChoose = 1;
    manselected = true;
    womanselected = false;
    updateGenderMarks();
}

void BasicsViewController::getWomanSignup()
{
    genderChoose = 2;
    manselected = false;
    womanselected = true;
    updateGenderMarks();
}

void BasicsViewController::getSingleChoose()
{
    // isSingle 1 is the single choice and 2 the other; this number is sent as emotionStage.
    isSingle = 1;
    setEmotionBtn();
}

void BasicsViewController::getUnSingleChoose()
{
    isSingle = 2;
    setEmotionBtn();
}

void BasicsViewController::setEmotionBtn()
{
    if (!singleEmotionLbl || !unSingleEmotionLbl) {
        return;
    }
    // Exactly one label is yellow: isSingle 1 highlights the single label, and any other value
    // highlights unSingleEmotionLbl.
    singleEmotionLbl->setTextColor(isSingle == 1 ? kThemeYellow : kChoiceGrey);
    unSingleEmotionLbl->setTextColor(isSingle == 1 ? kChoiceGrey : kThemeYellow);
}

void BasicsViewController::openUserImage()
{
    std::vector<std::string> others;
    // With a camera, the sheet offers camera first and then album; without one, it offers only the
    // album. This changes what each index means in actionSheetClickedButtonAtIndex.
    if (ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
        others = {"拍照", "从相册选择"};
    } else {
        others = {"从相册选择"};
    }
    // The delegate is an aliasing shared_ptr that shares ownership with self() but points at this
    // object; the sheet holds it only as a weak_ptr.
    auto sheet = ui::ActionSheet::create(
        "选择图像", std::weak_ptr<ui::ActionSheetDelegate>(std::shared_ptr<ui::ActionSheetDelegate>(self(), this)),
        std::nullopt, std::string("取消"), others);
    // The tag lets actionSheetClickedButtonAtIndex ignore any other sheet.
    sheet->setTag(kAvatarSheetTag);
    sheet->showInView(view().get());
}

void BasicsViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index)
{
    // Index 0 is treated as the cancel button, so no picker opens.
    if (sheet.tag() != kAvatarSheetTag || index == 0) {
        return;
    }
    auto picker = std::make_shared<ui::ImagePickerController>();
    if (ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
        // With a camera, index 1 opens the camera and index 2 the photo library; without one, the
        // single option opens the saved photos album.
        picker->setSourceType(index == 1 ? ui::ImagePickerSourceType::Camera
                                         : ui::ImagePickerSourceType::PhotoLibrary);
    } else {
        picker->setSourceType(ui::ImagePickerSourceType::SavedPhotosAlbum);
    }
    picker->setPickerDelegate(
        std::weak_ptr<ui::ImagePickerControllerDelegate>(std::shared_ptr<ui::ImagePickerControllerDelegate>(self(), this)));
    // Editing is allowed, so the finished media may carry an edited image, which is preferred over
    // the original.
    picker->setAllowsEditing(true);
    presentViewController(picker, true);
}

void BasicsViewController::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                     const ui::ImagePickerMedia& media)
{
    picker.dismissViewController(true);
    // The HUD stays up until uploadAvatar's reply or error hides it.
    showHudInView(*this, *view(), "正在上传头像");
    uploadAvatar(media.editedImage ? media.editedImage : media.originalImage);
}

void BasicsViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismissViewController(true);
}

void BasicsViewController::uploadAvatar(const platform::ImagePtr& image)
{
    std::weak_ptr<BasicsViewController> weak = self();
    TvHttpTool::startUploadSingleWithURL(
        "home/info/change/head", image, "head", platform::Json::object(), 1.0f,
        [weak, image](const platform::HttpTaskPtr&, const std::string& bytes) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            platform::Json reply = platform::parseJson(bytes);
            // A reply that is not valid JSON becomes an empty object before any field is read.
            if (reply.is_discarded()) {
                reply = platform::Json::object();
            }
            if (TvReply::intValue(reply, "success") == 1) {
                // getToMineView checks this flag first.
                screen->isUploadHeadAvatar = true;
                if (screen->model) {
                    // The reply's message is stored as the model's image field, but only when a
                    // model was set.
                    screen->model->img = TvReply::text(reply, "message");
                }
                screen->userimage->setImage(image);
                showHint("上传成功");
            } else {
                showHint(TvReply::text(reply, "message").value_or(""));
            }
            hideHud(*screen);
        },
        [weak](const platform::HttpTaskPtr&, const platform::HttpError&) {
            if (auto screen = weak.lock()) {
                hideHud(*screen);
                showHint("网络错误");
            }
        });
}

void BasicsViewController::getToMineView(ui::Button&)
{
    // The avatar is checked before the nickname, so with neither done only the avatar alert
    // appears.
    if (!isUploadHeadAvatar) {
        showAlert("请上传头像");
        return;
    }
    const std::string name = nickname ? nickname->text() : "";
    // A nickname field that was never built gives an empty name, which fails here.
    if (isBlankText(name)) {
        showAlert("请输入昵称");
        return;
    }
    showHudInView(*this, *view(), "正在加载...");
    platform::Json parameters = {{"userName", name}, {"gender", genderChoose}, {"emotionStage", isSingle}};
    std::weak_ptr<BasicsViewController> weak = self();
    TvHttpTool::requestPOSTWithURL(
        "home/info/change/userInfo", parameters,
        [weak, name](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            if (TvReply::intValue(reply, "success") == 1) {
                // If no model was set, a new one is made so the saved login data still carries the
                // new fields.
                if (!screen->model) {
                    screen->model = std::make_shared<FriendData>();
                }
                // The model keeps these values as text; for example, isSingle 2 is stored as the
                // string 2.
                screen->model->emotionStage = std::to_string(screen->isSingle);
                screen->model->gender = std::to_string(screen->genderChoose);
                screen->model->userName = name;
                TvuserInfoTool::saveLoginUserData(*screen->model);
                platform::ImClient::shared().setPushNickname(name);
                // The exit runs one second later; the HUD is hidden right away, below.
                platform::RunLoop::main().postDelayed(1.0, screen->whileAlive(&BasicsViewController::dismissViewCtl));
            } else {
                showHint(TvReply::text(reply, "message").value_or(""));
            }
            hideHud(*screen);
        },
        [weak](const platform::HttpError&) {
            if (auto screen = weak.lock()) {
                hideHud(*screen);
                showHint("网络错误");
            }
        });
}

void BasicsViewController::saveLoginUserEmotionStage()
{
    // This endpoint takes a one-element array holding the emotionStage object.
    platform::Json parameters = platform::Json::array();
    parameters.push_back(platform::Json{{"emotionStage", isSingle}});
    std::weak_ptr<BasicsViewController> weak = self();
    TvHttpTool::requestNSArrayPOSTWithURL(
        "home/info/change/emotionStage", parameters,
        [weak](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            if (TvReply::intValue(reply, "success") == 1) {
                platform::Json info = TvuserInfoTool::GetUserInfo();
                // If the stored info is not an object, it is replaced, and only emotionStage is
                // saved.
                if (!info.is_object()) {
                    info = platform::Json::object();
                }
                info["emotionStage"] = screen->isSingle;
                TvuserInfoTool::SaveUserInfo(info);
                // Uses the same one-second delayed exit as getToMineView's success path.
                platform::RunLoop::main().postDelayed(1.0, screen->whileAlive(&BasicsViewController::dismissViewCtl));
            } else {
                showHint(TvReply::text(reply, "message").value_or(""));
            }
        },
        [](const platform::HttpError& error) { showHint(error.description); });
}

void BasicsViewController::dismissViewCtl()
{
    // Holding a strong reference keeps this screen alive to the end of the call, even if
    // installing the tab bar drops every other reference.
    auto keep = sharedController();
    // Observers receive the registration notice before the tab bar is installed.
    platform::NotificationCenter::defaultCenter().post(app_notifications::kRegisterSuccessful);
    LoginCompletion::installTabBar(*this);
}

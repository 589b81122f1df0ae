/*
 * Runs the logged-in member's own profile editor: a grouped table with five basic-data rows and
 * one certification row. rebuildContent copies the stored user record into ContentArr each time
 * the screen appears and after an accepted avatar upload. Cells read values only through
 * content(index). Tapping a row pushes the editor chosen by the row's title, while the avatar row
 * opens the picker. The upload runs under a HUD and the uploading_ flag, and an "IMG_SIZE_8"
 * notification can end it early.
 */
#include "profile/older/MineDataTableViewController.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/ProfileText.h"
#include "profile/certification/CertificationViewController.h"
#include "profile/editors/AvatarUpload.h"
#include "profile/editors/GenderViewController.h"
#include "profile/editors/NicknameViewController.h"
#include "profile/editors/SynopsisViewController.h"

namespace {

// These values index ContentArr in the same order as contentKeys, so the two lists must change
// together.
enum Content : size_t { kImg, kUserName, kGender, kPomar, kWorkDescript, kTel };

std::shared_ptr<MineDataTableViewController> mineDataScreenOf(const std::weak_ptr<ui::ViewController>& weak)
{
    // The weak handles hold the base type. The cast back assumes they came from this screen's
    // sharedController.
    return std::static_pointer_cast<MineDataTableViewController>(weak.lock());
}

}  // namespace

const std::vector<std::string>& MineDataTableViewController::contentKeys()
{
    static const std::vector<std::string> keys = {"img", "userName", "gender", "pomar", "workDescript", "tel"};
    return keys;
}

std::vector<std::string> MineDataTableViewController::contentOf(const platform::Json& record)
{
    std::vector<std::string> values;
    for (const auto& key : contentKeys()) {
        // A missing key gives an empty string, so the result always has six entries.
        values.push_back(TvReply::text(record, key).value_or(""));
    }
    return values;
}

void MineDataTableViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    std::weak_ptr<ui::ViewController> weak = sharedController();
    sizeObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, "IMG_SIZE_8", [weak](const platform::Notification&) {
            if (auto self = mineDataScreenOf(weak)) {
                self->showSelectImageSize();
            }
        });

    const ui::Rect screen = ui::Screen::bounds();
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height()),
                                                 ui::TableViewStyle::Grouped);
    auto me = sharedController();
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    table->setBackgroundColor(platform::Color::rgbf(242 / 255.0, 242 / 255.0, 242 / 255.0));
    view()->addSubview(table);
    myprofile = table;
    // Row titles double as keys. openEditor compares against these exact strings, so renaming one
    // here leaves its row without an editor.
    editordataArray = {"头像", "昵称", "性别", "Pomar号", "简介"};
    editordataArray2 = {"个人认证"};
}

void MineDataTableViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Values are re-read on every appearance, so changes saved on a pushed editor show on return.
    rebuildContent();
    reload();
}

void MineDataTableViewController::rebuildContent()
{
    ContentArr = contentOf(TvuserInfoTool::GetUserInfo());
}

void MineDataTableViewController::reload()
{
    if (auto table = myprofile.lock()) {
        table->reloadData();
    }
}

std::string MineDataTableViewController::content(size_t index) const
{
    // An out-of-range read gives an empty string. This happens, for example, while ContentArr is
    // still empty.
    return index < ContentArr.size() ? ContentArr[index] : std::string();
}

int MineDataTableViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // The five rows match editordataArray. Section 1 holds the single certification row.
    return section == 0 ? 5 : 1;
}

double MineDataTableViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    if (indexPath.section == 0 && indexPath.row == 0) {
        return kAvatarRowHeight;
    }
    if (indexPath.section == 0 && indexPath.row == 4) {
        return kSynopsisRowHeight;
    }
    return kRowHeight;
}

double MineDataTableViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    return section == 0 ? 10 : 0.000000000001;
}

double MineDataTableViewController::heightForFooterInSection(ui::TableView&, int section)
{
    return section == 0 ? 30 : 0;
}

std::shared_ptr<ui::View> MineDataTableViewController::viewForFooterInSection(ui::TableView&, int section)
{
    const double width = ui::Screen::bounds().width();
    if (section != 0) {
        return std::make_shared<ui::View>(ui::Rect());
    }
    auto footer = std::make_shared<ui::View>(ui::Rect(0, 0, width, 30));
    // The label is 180 wide and ends 35 points from the right edge, so on a 375-point screen it
    // starts at x 160.
    auto label = std::make_shared<ui::Label>(ui::Rect(width - 35 - 180, 0, 180, 30));
    label->setText(kExample);
    label->setFont(platform::Font::boldSystemFont(11));
    label->setTextColor(platform::Color::rgb(144, 144, 144));
    label->setTextAlignment(platform::TextAlignment::Center);
    footer->addSubview(label);
    return footer;
}

std::shared_ptr<ui::TableViewCell> MineDataTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& indexPath)
{
    // Every row shares one identifier, so a reused cell can carry another row's extras. The loop
    // and resets below clear them.
    auto cell = table.dequeueReusableCell("CellIn");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "CellIn");
    }
    // What an earlier filling placed in the row goes first.
    auto placed = cell->contentView()->subviews();
    // The three built-in subviews are kept; anything else, such as an earlier avatar or number
    // label, is removed.
    for (const auto& view : placed) {
        if (view.get() != cell->textLabel() && view.get() != cell->imageView() &&
            view.get() != cell->detailTextLabel()) {
            view->removeFromSuperview();
        }
    }
    // The accessory is reset here because row 3 turns it off, and a reused cell would otherwise
    // keep that setting.
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
    cell->detailTextLabel()->setText("");

    const double width = ui::Screen::bounds().width();
    if (indexPath.section == 1) {
        cell->textLabel()->setText(editordataArray2.at(size_t(indexPath.row)));
        // The real state shows on the certification screen only.
        cell->detailTextLabel()->setText("未认证");
        return cell;
    }
    cell->textLabel()->setText(editordataArray.at(size_t(indexPath.row)));
    switch (indexPath.row) {
    case 0:
        // Each fill of row 0 makes a new 70-point avatar view, 105 points from the right edge, and
        // points personIconImage at it.
        personIconImage = std::make_shared<ui::ImageView>(ui::Rect(width - 105, 15, 70, 70));
        personIconImage->setCornerRadius(35);
        personIconImage->setClipsToBounds(true);
        personIconImage->setContentMode(ui::ContentMode::AspectFill);
        personIconImage->setImageNamed("PlaceHolder");
        // The placeholder stays until the image at the stored "img" URL loads.
        image_view_remote::TvSetImageWithUrl(personIconImage, content(kImg), platform::Image::named("placeHolder"));
        cell->contentView()->addSubview(personIconImage);
        break;
    case 1:
        cell->detailTextLabel()->setText(content(kUserName));
        break;
    case 2:
        // A gender of 1 gives the first label; any other value, including empty, gives the second.
        // The gender editor starts from genderlabel.
        genderlabel = profile_text::integerValue(content(kGender)) == 1 ? "男" : "女";
        cell->detailTextLabel()->setText(genderlabel);
        break;
    case 3: {
        // The number row is read-only: it has no arrow, and didSelectRowAtIndexPath skips row 3.
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        // A right-aligned label in the right half, 35 points in from the edge, stands in for the
        // detail label.
        auto number = std::make_shared<ui::Label>(ui::Rect(width / 2, 0, width / 2 - 35, kRowHeight));
        number->setText(content(kPomar));
        number->setTextColor(platform::Color::rgbf(0.612, 0.612, 0.624));
        number->setTextAlignment(platform::TextAlignment::Right);
        cell->contentView()->addSubview(number);
        break;
    }
    default:
        cell->detailTextLabel()->setText(content(kWorkDescript));
        break;
    }
    return cell;
}

void MineDataTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    if (indexPath.section == 1) {
        // Section 1 and rows 1, 2 and 4 open editors by title. Row 0 opens the avatar picker.
        openEditor(editordataArray2.at(size_t(indexPath.row)));
    } else if (indexPath.row == 0) {
        // The picker receives a weak handle that aliases this screen as its delegate.
        avatar_upload::chooseAvatar(*this,
                                    std::weak_ptr<ui::ImagePickerControllerDelegate>(
                                        std::shared_ptr<ui::ImagePickerControllerDelegate>(sharedController(), this)));
    } else if (indexPath.row != 3) {
        openEditor(editordataArray.at(size_t(indexPath.row)));
    }
    table.deselectRowAtIndexPath(indexPath, false);
}

void MineDataTableViewController::openEditor(const std::string& row)
{
    ui::NavigationController* nav = navigationController();
    if (!nav) {
        return;
    }
    std::shared_ptr<ui::ViewController> editor;
    // A title without a branch leaves editor empty, so nothing is pushed.
    if (row == "昵称") {
        auto nickname = std::make_shared<NicknameViewController>();
        nickname->setNickStr(content(kUserName));
        editor = nickname;
    } else if (row == "性别") {
        auto gender = std::make_shared<GenderViewController>();
        // The editor starts from the displayed label, not from the stored value.
        gender->setGender(genderlabel);
        std::weak_ptr<ui::ViewController> weak = sharedController();
        gender->setBlock([weak](const std::string& text) {
            auto self = mineDataScreenOf(weak);
            if (!self) {
                return;
            }
            self->genderlabel = text;
            // Filled again from `ContentArr`: the stored gender until the screen reappears.
            if (auto table = self->myprofile.lock()) {
                table->reloadRowsAtIndexPaths({ui::IndexPath::forRow(2, 0)}, ui::TableViewRowAnimation::None);
            }
        });
        editor = gender;
    } else if (row == "简介") {
        auto synopsis = std::make_shared<SynopsisViewController>();
        synopsis->setPersonalSynopsis(content(kWorkDescript));
        editor = synopsis;
    } else if (row == "个人认证") {
        editor = std::make_shared<CertificationViewController>();
    }
    if (!editor) {
        return;
    }
    // Only the introduction editor gets a title different from its row's.
    editor->setTitle(row == "简介" ? "一句话简介" : row);
    nav->pushViewController(editor, true);
}

// --- Avatar -----------------------------------------------------------------

void MineDataTableViewController::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                             const ui::ImagePickerMedia& media)
{
    picker.dismissViewController(true);
    showHudInView(*this, *view(), "正在上传");
    // This flag lets showSelectImageSize tell that the size notice concerns an upload from this
    // screen.
    uploading_ = true;
    std::weak_ptr<ui::ViewController> weak = sharedController();
    avatar_upload::upload(
        media.editedImage ? media.editedImage : media.originalImage,
        [weak](const std::string& bytes) {
            if (auto self = mineDataScreenOf(weak)) {
                self->avatarReplied(bytes);
            }
        },
        [weak] {
            if (auto self = mineDataScreenOf(weak)) {
                self->uploading_ = false;
                hideHud(*self);
                showHint(*self, "网络错误");
            }
        });
}

void MineDataTableViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismissViewController(true);
}

void MineDataTableViewController::avatarReplied(const std::string& bytes)
{
    uploading_ = false;
    hideHud(*this);
    const avatar_upload::Outcome outcome = avatar_upload::read(bytes);
    if (outcome.kind == avatar_upload::Outcome::Kind::Unreadable) {
        // A reply nobody can read is no answer: as a failed connection.
        showHint(*this, "网络错误");
        return;
    }
    // A refusal shows the server's text, if any, and reloads nothing.
    if (outcome.kind == avatar_upload::Outcome::Kind::Refused) {
        if (!outcome.text.empty()) {
            showHint(*this, outcome.text);
        }
        return;
    }
    // Only an accepted upload reads the stored record again and refills the table.
    rebuildContent();
    reload();
    // The own profile once more; its result is not used here.
    const std::string pomar = content(kPomar);
    // The request is skipped when the stored record has no number.
    if (!pomar.empty()) {
        TvHttpTool::GetUserDetailInfo(
            TvTools::GetHxKey(pomar), true, [](const FriendDataPtr&) {}, [](const platform::HttpError&) {});
    }
}

void MineDataTableViewController::showSelectImageSize()
{
    // Only an upload of this screen's ends here; nothing was sent.
    if (!uploading_) {
        return;
    }
    // The flag is cleared, so a later notice with no upload running is ignored.
    uploading_ = false;
    hideHud(*this);
    showHint(*this, "单张上传图片不能超过8M");
}

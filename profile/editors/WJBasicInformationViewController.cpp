/*
 * Runs the my-data screen: a grouped table with three rows in the first section (avatar, nickname,
 * gender) and four in the second (birthday, constellation, occupation, emotion stage). The row
 * texts come from the login user's record, loaded on each appearance. Selecting a row opens the
 * avatar picker and upload, a nickname, gender or emotion editor, an occupation picker, or a
 * birthday panel floated over the tab interface; the constellation row does nothing. The gender
 * and emotion editors report back through blocks that update genderlabel or emotionStageLab and
 * reload one row. The avatar reply changes mineData, and the birthday reply changes mineData and
 * the stored record.
 */
#include "profile/editors/WJBasicInformationViewController.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/text/NSDate.h"
#include "foundation/text/NSDateFormatter.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "profile/ProfileColors.h"
#include "profile/ProfileText.h"
#include "profile/editors/AvatarUpload.h"
#include "profile/editors/GenderViewController.h"
#include "profile/editors/NicknameViewController.h"
#include "profile/editors/StoredUserInfo.h"
#include "profile/editors/WJEmotionStageViewController.h"

namespace {

// An absent value shows kUnset; a present empty string is shown as it is.
std::string orUnset(const std::optional<std::string>& text)
{
    return text ? *text : WJBasicInformationViewController::kUnset;
}

// The button of the birthday panel's bar.
std::shared_ptr<ui::Button> panelButton(const std::string& title, ui::Rect frame)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setTitle(title);
    button->setTitleColor(platform::Color::black());
    button->titleLabel()->setFont(platform::Font::systemFont(14));
    return button;
}

}  // namespace

// A null record reads as an empty FriendData, so every row still gets a text.
WJBasicInformationViewController::RowTexts WJBasicInformationViewController::rowTextsOf(const FriendData* record)
{
    const FriendData empty;
    const FriendData& r = record ? *record : empty;
    RowTexts texts;
    texts.userName = r.userName.value_or("");
    // Only an integerValue of 1 shows "男"; every other value shows "女".
    texts.gender = profile_text::integerValue(r.gender) == 1 ? "男" : "女";
    texts.birthday = orUnset(r.birthday);
    texts.constellation = orUnset(r.constellation);
    texts.occupation = orUnset(r.occupation);
    if (r.emotionStage) {
        const int64_t stage = profile_text::integerValue(r.emotionStage);
        // Stages 0 and 1 show "单身" and any other number shows "恋爱". With no stage at all, the row
        // also shows "单身".
        texts.emotionStage = stage == 1 || stage == 0 ? "单身" : "恋爱";
    } else {
        texts.emotionStage = "单身";
    }
    return texts;
}

platform::TimeInterval WJBasicInformationViewController::startDateOf(const std::optional<std::string>& birthday,
                                                                     platform::TimeInterval now)
{
    // A birthday later than now starts the wheels at now, matching the picker's maximum date. An
    // absent or unparsable birthday also starts at now.
    if (birthday) {
        if (auto date = NSDateFormatter::dateFormatterWithFormat(kBirthdayFormat).dateFromString(*birthday)) {
            return std::min(date->timeIntervalSince1970(), now);
        }
    }
    return now;
}

std::string WJBasicInformationViewController::birthdayText(platform::TimeInterval date)
{
    return NSDateFormatter::dateFormatterWithFormat(kBirthdayFormat).stringFromDate(NSDate(date));
}

// Makes an empty record when none is loaded, so the writers below always have one to change.
// viewWillAppear replaces it with the login user's data again.
FriendData& WJBasicInformationViewController::record()
{
    if (!mineData) {
        mineData = std::make_shared<FriendData>();
    }
    return *mineData;
}

void WJBasicInformationViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The row titles double as keys: didSelectRowAtIndexPath passes them on, and openEditor
    // compares against these exact strings.
    _dataArray = {"头像", "昵称", "性别"};
    _dataArray2 = {"生日", "星座", "职业", "情感状况"};

    const ui::Rect screen = ui::Screen::bounds();
    tableView =
        std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height()), ui::TableViewStyle::Grouped);
    // The page starts below the bar: the table follows the page's size, so its end can be reached.
    tableView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto me = sharedController();
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    tableView->setBackgroundColor(profile_colors::kPageGrey);
    tableView->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(tableView);

    // A picture refused for its size ends the upload here (nothing was sent).
    std::weak_ptr<ui::ViewController> weak = me;
    // The observer token is kept in sizeObserver_. The callback acts only while uploading_ is set,
    // so a notification after the upload has ended changes nothing.
    sizeObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, "IMG_SIZE_8", [weak](const platform::Notification&) {
            auto self = std::static_pointer_cast<WJBasicInformationViewController>(weak.lock());
            if (!self || !self->uploading_) {
                return;
            }
            self->uploading_ = false;
            hideHud(*self);
            showHint(*self, "单张上传图片不能超过8M");
        });
}

void WJBasicInformationViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Reloaded on every appearance so that what the pushed editors stored shows on return;
    // emotionStageLab is taken from the record again each time.
    mineData = TvuserInfoTool::getLoginUserData();
    emotionStageLab = rowTextsOf(mineData.get()).emotionStage;
    if (tableView) {
        tableView->reloadData();
    }
}

int WJBasicInformationViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Section 0 counts _dataArray; any other section counts _dataArray2.
    return int(section == 0 ? _dataArray.size() : _dataArray2.size());
}

double WJBasicInformationViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Only the avatar row uses kAvatarRowHeight.
    return indexPath.section == 0 && indexPath.row == 0 ? kAvatarRowHeight : kRowHeight;
}

std::shared_ptr<ui::TableViewCell> WJBasicInformationViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCell("BasicCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "BasicCell");
    }
    // What an earlier filling placed in the row goes first.
    auto subviews = cell->contentView()->subviews();
    // Only the cell's own text label, image view and detail label survive. The avatar image and
    // constellation label from an earlier use of the cell are removed.
    for (const auto& view : subviews) {
        if (view.get() != cell->textLabel() && view.get() != cell->imageView() &&
            view.get() != cell->detailTextLabel()) {
            view->removeFromSuperview();
        }
    }
    // Accessory, selection style and detail text are reset on each filling, because the
    // constellation row changes them and cells are reused across rows.
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
    cell->detailTextLabel()->setText("");

    const RowTexts texts = rowTextsOf(mineData.get());
    const double width = ui::Screen::bounds().width();
    if (indexPath.section == 0) {
        cell->textLabel()->setText(_dataArray.at(size_t(indexPath.row)));
        switch (indexPath.row) {
            case 0:
                // A new image view is made at each filling; the radius of 35 on a 70-point square
                // makes it round. The placeholder is set first, then the remote image for the
                // record's img, with an empty address when no record is loaded.
                personIconImage = std::make_shared<ui::ImageView>(ui::Rect(width - 105, 15, 70, 70));
                personIconImage->setCornerRadius(35);
                personIconImage->setClipsToBounds(true);
                personIconImage->setContentMode(ui::ContentMode::AspectFill);
                personIconImage->setImageNamed("PlaceHolder");
                image_view_remote::TvSetImageWithUrl(personIconImage, mineData ? mineData->img.value_or("") : "",
                                                     platform::Image::named("placeHolder"));
                cell->contentView()->addSubview(personIconImage);
                break;
            case 1:
                cell->detailTextLabel()->setText(texts.userName);
                break;
            default:
                // genderlabel is set from the record whenever this row is filled; the gender
                // editor starts from it.
                genderlabel = texts.gender;
                cell->detailTextLabel()->setText(texts.gender);
                break;
        }
        return cell;
    }
    cell->textLabel()->setText(_dataArray2.at(size_t(indexPath.row)));
    switch (indexPath.row) {
        case 0:
            cell->detailTextLabel()->setText(texts.birthday);
            break;
        case 1: {
            // One label is reused across fillings. Its font follows the cell's detail label and it
            // spans the right half less 35 points: a width of 375 gives x 187.5 and a width of
            // 152.5.
            if (!constellationLab) {
                constellationLab = std::make_shared<ui::Label>();
                constellationLab->setTextColor(platform::Color::rgb(156, 156, 159));
                constellationLab->setTextAlignment(platform::TextAlignment::Right);
            }
            constellationLab->setFont(cell->detailTextLabel()->font());
            constellationLab->setFrame(ui::Rect(width / 2, 0, width / 2 - 35, kRowHeight));
            constellationLab->setText(texts.constellation);
            cell->contentView()->addSubview(constellationLab);
            // No disclosure indicator and no selection; shouldHighlightRowAtIndexPath and
            // didSelectRowAtIndexPath also leave this row alone.
            cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            break;
        }
        case 2:
            cell->detailTextLabel()->setText(texts.occupation);
            break;
        default:
            // This row shows emotionStageLab rather than the record, so a value the emotion editor
            // reported shows until the next appearance.
            cell->detailTextLabel()->setText(emotionStageLab);
            break;
    }
    return cell;
}

bool WJBasicInformationViewController::shouldHighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Row 1 of section 1, the constellation, is the only row that cannot be highlighted.
    return !(indexPath.section == 1 && indexPath.row == 1);
}

void WJBasicInformationViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // Deselected first, so the highlight fades whatever action follows.
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 0) {
        if (indexPath.row == 0) {
            chooseAvatar();
        } else {
            // Nickname and gender go to openEditor by their titles.
            openEditor(_dataArray.at(size_t(indexPath.row)));
        }
        return;
    }
    switch (indexPath.row) {
        case 0:
            openBirthdayPanel();
            break;
        case 1:
            break;  // the constellation follows the birthday
        default:
            // Occupation and emotion stage go by their titles, which must match the strings
            // openEditor tests.
            openEditor(_dataArray2.at(size_t(indexPath.row)));
            break;
    }
}

void WJBasicInformationViewController::openEditor(const std::string& row)
{
    // Without a navigation controller the nickname, gender and emotion editors are made but not
    // pushed.
    ui::NavigationController* nav = navigationController();
    std::weak_ptr<ui::ViewController> weak = sharedController();
    if (row == "昵称") {
        auto editor = std::make_shared<NicknameViewController>();
        editor->setTitle("昵称");
        // The nickname editor starts from the record's name, or empty when there is none.
        editor->setNickStr(record().userName.value_or(""));
        if (nav) {
            nav->pushViewController(editor, true);
        }
    } else if (row == "性别") {
        auto editor = std::make_shared<GenderViewController>();
        editor->setTitle("性别");
        editor->setGender(genderlabel);
        editor->setBlock([weak](const std::string& text) {
            if (auto self = std::static_pointer_cast<WJBasicInformationViewController>(weak.lock())) {
                self->genderlabel = text;
                // The row shows the record's gender again; the new one shows when the screen reappears.
                if (self->tableView) {
                    // Row 2 of section 0 is the gender row.
                    self->tableView->reloadRowsAtIndexPaths({ui::IndexPath::forRow(2, 0)},
                                                            ui::TableViewRowAnimation::Fade);
                }
            }
        });
        if (nav) {
            nav->pushViewController(editor, true);
        }
    } else if (row == "职业") {
        // The occupation picker is reached through routes and gets its title only when a screen
        // was made.
        auto picker = routes::open<routes::OccupationViewController>();
        if (picker.screen()) {
            picker.screen()->setTitle("职业");
        }
        picker.push(nav, true);
    } else if (row == "情感状况") {
        auto editor = std::make_shared<WJEmotionStageViewController>();
        editor->setTitle("情感选择");
        // The emotion editor starts from the value the row shows.
        editor->setEmotionStage(emotionStageLab);
        editor->setEmotionStageBlock([weak](const std::string& text) {
            if (auto self = std::static_pointer_cast<WJBasicInformationViewController>(weak.lock())) {
                self->emotionStageLab = text;
                if (self->tableView) {
                    // Row 3 of section 1 is the emotion row.
                    self->tableView->reloadRowsAtIndexPaths({ui::IndexPath::forRow(3, 1)},
                                                            ui::TableViewRowAnimation::Fade);
                }
            }
        });
        if (nav) {
            nav->pushViewController(editor, true);
        }
    }
}

// --- Avatar -----------------------------------------------------------------

void WJBasicInformationViewController::chooseAvatar()
{
    // The weak delegate shares the controller's ownership block, so it stays valid exactly as long
    // as the screen does.
    avatar_upload::chooseAvatar(*this,
                                std::weak_ptr<ui::ImagePickerControllerDelegate>(
                                    std::shared_ptr<ui::ImagePickerControllerDelegate>(sharedController(), this)));
}

void WJBasicInformationViewController::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                                  const ui::ImagePickerMedia& media)
{
    // The picker is dismissed before the HUD appears and the upload starts.
    picker.dismissViewController(true);
    showHudInView(*this, *view(), "正在上传");
    // The edited image is preferred; without one, the original is sent.
    uploadAvatar(media.editedImage ? media.editedImage : media.originalImage);
}

void WJBasicInformationViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismissViewController(true);
}

void WJBasicInformationViewController::uploadAvatar(const platform::ImagePtr& image)
{
    // uploading_ marks an upload in flight. The size notification acts only while it is set, so a
    // notification after the reply or after a failure does nothing.
    uploading_ = true;
    std::weak_ptr<ui::ViewController> weak = sharedController();
    avatar_upload::upload(
        image,
        [weak](const std::string& bytes) {
            if (auto self = std::static_pointer_cast<WJBasicInformationViewController>(weak.lock())) {
                self->avatarReplied(bytes);
            }
        },
        [weak] {
            if (auto self = std::static_pointer_cast<WJBasicInformationViewController>(weak.lock())) {
                self->uploading_ = false;
                hideHud(*self);
                showHint(*self, "网络错误");
            }
        });
}

void WJBasicInformationViewController::avatarReplied(const std::string& bytes)
{
    uploading_ = false;
    hideHud(*this);
    // read sorts the reply into one of three outcomes; the HUD is already gone before any hint
    // appears.
    const avatar_upload::Outcome outcome = avatar_upload::read(bytes);
    switch (outcome.kind) {
        case avatar_upload::Outcome::Kind::Unreadable:
            // A reply nobody can read is no answer: as a failed connection.
            showHint(*this, "网络错误");
            return;
        case avatar_upload::Outcome::Kind::Refused:
            // A refusal without text shows nothing.
            if (!outcome.text.empty()) {
                showHint(*this, outcome.text);
            }
            return;
        case avatar_upload::Outcome::Kind::Saved:
            // The returned text becomes the record's img, and the reload fetches the avatar again
            // from it.
            record().img = outcome.text;
            if (tableView) {
                tableView->reloadData();
            }
            return;
    }
}

// --- Birthday ---------------------------------------------------------------

void WJBasicInformationViewController::openBirthdayPanel()
{
    // A panel already up is not opened a second time.
    if (isBirthdayPanelShown()) {
        return;
    }
    // Over the whole tabbed interface, the tab bar included.
    ui::View* host = nullptr;
    // The tab bar's superview covers the tab bar as well. Failing that the window is used, and
    // failing that the screen's own view.
    if (auto* tabs = tabBarController(); tabs && tabs->tabBar()) {
        host = tabs->tabBar()->superview();
    }
    if (!host) {
        host = view()->window() ? static_cast<ui::View*>(view()->window()) : view().get();
    }
    const ui::Rect screen = ui::Screen::bounds();
    const double width = screen.width();
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // run turns a member function into a callback that ignores whatever arguments it gets and
    // calls the function on the screen if the screen still exists.
    auto run = [weak](void (WJBasicInformationViewController::*action)()) {
        return [weak, action](auto&&...) {
            if (auto self = std::static_pointer_cast<WJBasicInformationViewController>(weak.lock())) {
                ((*self).*action)();
            }
        };
    };

    // The mask covers the whole screen at 30% black; tapping it cancels like the cancel button.
    maskView = std::make_shared<ui::View>(ui::Rect(0, 0, width, screen.height()));
    maskView->setBackgroundColor(platform::Color::rgb(0, 0, 0, 0.3));
    maskView->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>(run(&WJBasicInformationViewController::setCancleBtn)));

    // The sheet sits kPanelHeight high at the bottom of the screen, with the picker 40 points
    // down, below the row of buttons and title.
    doneView = std::make_shared<ui::View>(ui::Rect(0, screen.height() - kPanelHeight, width, kPanelHeight));
    doneView->setBackgroundColor(platform::Color::rgb(238, 238, 238));

    const platform::TimeInterval now = NSDate::date().timeIntervalSince1970();
    datePicker = std::make_shared<ui::DatePicker>(ui::Rect(0, 40, width, 250));
    datePicker->setBackgroundColor(platform::Color::white());
    datePicker->setDatePickerMode(ui::DatePickerMode::Date);
    datePicker->setLocale("zh");
    // No date after today can be picked; startDateOf caps the start date the same way.
    datePicker->setMaximumDate(now);
    datePicker->setDate(startDateOf(record().birthday, now));
    datePicker->addAction(ui::ControlEventValueChanged, [weak](ui::Control& control) {
        auto self = std::static_pointer_cast<WJBasicInformationViewController>(weak.lock());
        // birthdayStr follows the wheels as they move.
        if (auto* picker = dynamic_cast<ui::DatePicker*>(&control); self && picker) {
            self->birthdayStr = birthdayText(picker->date());
        }
    });
    doneView->addSubview(datePicker);

    cancleBtn = panelButton("取消", ui::Rect(10, 5, 30, 30));
    cancleBtn->addAction(ui::ControlEventTouchUpInside, run(&WJBasicInformationViewController::setCancleBtn));
    doneView->addSubview(cancleBtn);

    // The title starts 40 left of centre and is 100 wide, so its text is centred at width / 2 +
    // 10.
    auto title = std::make_shared<ui::Label>(ui::Rect(width / 2 - 40, 5, 100, 30));
    title->setText("请选择时间");
    title->setFont(platform::Font::boldSystemFont(16));
    title->setTextColor(platform::Color::black());
    title->setTextAlignment(platform::TextAlignment::Center);
    doneView->addSubview(title);

    doneBtn = panelButton("确定", ui::Rect(width - 40, 5, 30, 30));
    doneBtn->addAction(ui::ControlEventTouchUpInside, run(&WJBasicInformationViewController::setDoneBtn));
    doneView->addSubview(doneBtn);

    // The panel belongs to this screen; its sheet follows the mask in.
    birthdayTie = ui::floatOver(*host, maskView, ui::FloatOwner::screen(*this),
                                run(&WJBasicInformationViewController::closeBirthdayPanel));
    // Only the mask goes through floatOver and birthdayTie; the sheet is added directly, and
    // closeBirthdayPanel removes both.
    host->addSubview(doneView);
}

void WJBasicInformationViewController::closeBirthdayPanel()
{
    if (birthdayTie) {
        birthdayTie->cut();
    }
    // The null checks let this run before any panel was ever opened, as touchesBegan does.
    if (maskView) {
        maskView->removeFromSuperview();
    }
    if (doneView) {
        doneView->removeFromSuperview();
    }
}

void WJBasicInformationViewController::setCancleBtn()
{
    closeBirthdayPanel();
}

void WJBasicInformationViewController::touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event)
{
    // Any touch reaching the screen closes the panel, then passes on to the base.
    closeBirthdayPanel();
    ui::ViewController::touchesBegan(touches, event);
}

void WJBasicInformationViewController::setDoneBtn()
{
    // Without a picker no panel was ever opened, so nothing is sent.
    if (!datePicker) {
        return;
    }
    // When the tie no longer holds, the panel is closed and nothing is sent.
    if (birthdayTie && !birthdayTie->holds()) {
        closeBirthdayPanel();
        return;
    }
    // The date shown is the date sent, also when the wheels were not moved.
    birthdayStr = birthdayText(datePicker->date());
    showHudInView(*this, *view(), "正在修改");
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        kBirthdayPath, platform::Json{{"birthday", birthdayStr}},
        [weak](const platform::Json& reply) {
            if (auto self = std::static_pointer_cast<WJBasicInformationViewController>(weak.lock())) {
                self->birthdayReplied(reply);
            }
        },
        [weak](const platform::HttpError& error) {
            if (auto self = std::static_pointer_cast<WJBasicInformationViewController>(weak.lock())) {
                hideHud(*self);
                // A network failure shows the error's description as a hint.
                showHint(*self, error.description);
            }
        });
    // The panel closes as soon as the request starts, while the HUD stays until the reply.
    closeBirthdayPanel();
}

void WJBasicInformationViewController::birthdayReplied(const platform::Json& reply)
{
    hideHud(*this);
    const auto message = TvReply::text(reply, "message");
    // Only code 1 counts as success. A failure shows the service's message when it has one, and
    // otherwise nothing.
    if (TvReply::intValue(reply, "code") != 1) {
        if (message && !message->empty()) {
            showHint(*this, *message);
        }
        return;
    }
    const platform::Json* data = reply.is_object() && reply.contains("data") ? &reply.at("data") : nullptr;
    if (!data || !data->is_object()) {
        // Nothing to take over: the record keeps the old birthday.
        showHint(*this, message && !message->empty() ? *message : std::string("修改失败"));
        return;
    }
    platform::Json changed = platform::Json::object();
    FriendData& mine = record();
    // Each of constellation, age and birthday that data carries as text is copied into the record
    // and collected for storing; absent keys keep their values. Example: data holding only
    // birthday and constellation changes those two, and age stays.
    for (auto [key, field] : {std::pair{"constellation", &mine.constellation}, std::pair{"age", &mine.age},
                              std::pair{"birthday", &mine.birthday}}) {
        if (auto value = TvReply::text(*data, key)) {
            *field = *value;
            changed[key] = *value;
        }
    }
    // The stored record is written only when something changed, and only with those keys.
    if (!changed.empty()) {
        stored_user_info::setKeys(changed);
    }
    // The reload shows the new birthday and constellation in their rows.
    if (tableView) {
        tableView->reloadData();
    }
}

/*
 * Runs the album page of one user, identified by pomarString. The header shows an avatar, name,
 * gender picture and pomar, filled in by a profile request. Below it, a table lists posts that the
 * pager fetches through requestPage and reports to pageAnswered. cellForRowAtIndexPath builds a
 * MineAlbumCell for each post and wires its three callbacks to commentAdded, postDeleted and
 * postLiked, which find the post again by its id and update the row. On the own album the right
 * bar button opens the publisher, and on others it opens a report sheet; the header's add button
 * and its alert send a friend request.
 */
#include "profile/album/MinePhotoAlbumVC.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "foundation/controls/ButtonExtension.h"
#include "foundation/account/TvClaimTools.h"
#include "foundation/alerts/EMAlertView.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/controls/NameLabel.h"
#include "foundation/requests/PageRequests.h"
#include "foundation/text/Localized.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvImBridge.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/PopupAlert.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/PopupSheet.h"
#include "platform/ui/Window.h"
#include "profile/album/AlbumModel.h"
#include "profile/album/PostsViewController.h"

namespace {

const platform::Color kAddFriendYellow = platform::Color::rgb(248, 215, 28);
// The sheet lists these in order, and the chosen string itself is sent as the report reason.
const char* const kReportReasons[] = {"色情低俗", "政治敏感", "广告骚扰", "垃圾信息"};
// Turns on the table's estimates; each row's own comes from estimatedRowHeight.
constexpr double kEstimatedPostHeight = 300;
// What the header keeps free at either screen edge beside its name and gender picture.
constexpr double kHeaderSideGap = 10;

}  // namespace

std::shared_ptr<MinePhotoAlbumVC> MinePhotoAlbumVC::self()
{
    return std::static_pointer_cast<MinePhotoAlbumVC>(sharedController());
}

// Compares with the signed-in user's pomar, read again on each call.
bool MinePhotoAlbumVC::isOwnAlbum() const
{
    return pomarString == TvReply::text(TvuserInfoTool::GetUserInfo(), "pomar").value_or("");
}

double MinePhotoAlbumVC::rowHeight(const dataModel& post)
{
    // Fixed space (60 + designY(60) + 70) plus the post's measured heights. For example, text and
    // comment heights of 0 with photoViewHeight 200 give 330 + designY(60).
    return 60 + dataModel::designY(60) + post.contentViewHeight() + post.commentViewHeight() + post.photoViewHeight + 70;
}

double MinePhotoAlbumVC::estimatedRowHeight(const dataModel& post)
{
    // Before measuring, guesses one line of text and one line per comment, each comment line being
    // the font's line height plus the 7-point gap that cells put between comments. For example, 2
    // comments add 2 × (line height + 7).
    if (post.heightsMeasured()) {
        return rowHeight(post);
    }
    const double textLine = post.content.empty() ? 0 : platform::Font::systemFont(16).lineHeight();
    const double commentLine = platform::Font::systemFont(15).lineHeight() + 7;
    return 60 + dataModel::designY(60) + textLine + double(post.comment.size()) * commentLine + post.photoViewHeight +
           70;
}

void MinePhotoAlbumVC::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::white());
    // isRefrsh false makes the pager's later load-more calls ask for the next page.
    isRefrsh = false;

    // Static popup settings, applied before any sheet from this page is shown.
    ui::PopupOverlay::prepare();
    ui::PopupOverlay::setHidesOnTouchOutside(true);
    ui::PopupOverlay::setDefaultCancelText("取消");
    ui::PopupOverlay::setDefaultConfirmText("好的");

    setupRightButton();
    setupViews();
    pager.begin();
}

void MinePhotoAlbumVC::setupRightButton()
{
    // The bar button holds the page weakly, so its own button does not keep the page alive.
    std::weak_ptr<MinePhotoAlbumVC> weak = self();
    if (isOwnAlbum()) {
        navigationItem().setRightBarButtonItem(button_extension::itemWithAction(
            [weak] {
                if (auto page = weak.lock()) {
                    page->PostActivity();
                }
            },
            "add.png", "add.png"));
    } else {
        navigationItem().setRightBarButtonItem(button_extension::itemWithAction(
            [weak] {
                if (auto page = weak.lock()) {
                    page->ClaimstActivity();
                }
            },
            "navbar_more", "navbar_more"));
    }
}

void MinePhotoAlbumVC::setupViews()
{
    auto me = self();
    std::weak_ptr<MinePhotoAlbumVC> weak = me;
    // The page's view starts below the bar: the table follows its size, so that
    // the end of the album scrolls into view.
    tableView = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    // The table resizes with the page's view.
    tableView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Both pointers alias the page's own shared_ptr, sharing its ownership.
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setTableFooterView(std::make_shared<ui::View>());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Rows are measured as they come on screen, not all when a page arrives.
    tableView->setEstimatedRowHeight(kEstimatedPostHeight);
    // Only .second, the load-more footer, is kept. Its action clears isRefrsh so that
    // loadAlbumData asks for the next page.
    loadMoreFooter = pager
                         .attachTo(*tableView, me, nullptr,
                                   [](MinePhotoAlbumVC& page) {
                                       page.isRefrsh = false;
                                       page.loadAlbumData();
                                   })
                         .second;
    view()->addSubview(tableView);

    const ui::Rect screen = ui::Screen::bounds();
    const double W = screen.width();
    const double H = screen.height();
    // The header takes one third of the screen's height.
    headerView = std::make_shared<ui::View>(ui::Rect(0, 0, W, H / 3));
    headerView->setBackgroundColor(platform::Color::darkGray());
    tableView->setTableHeaderView(headerView);

    const double side = W / 4;
    // The avatar is a quarter of the screen wide, centred in the header; for example, W 375 and H
    // 667 give side 93.75 and top ≈ 64.3. Heights 480 and 568 use the fixed tops 20 and 40.
    double top = (H / 3 - side) / 2;
    if (H == 480) {
        top = 20;
    } else if (H == 568) {
        top = 40;
    }
    avatarView = std::make_shared<ui::ImageView>(ui::Rect((W - side) / 2, top, side, side));
    avatarView->setCornerRadius(side / 2);
    avatarView->setClipsToBounds(true);
    avatarView->setImage(platform::Image::named("me"));
    headerView->addSubview(avatarView);

    // The add button appears only when this pomar's hx key is not already a buddy, checked once
    // when the page loads.
    if (!TvHttpTool::isMemberOfBuddiesWithhxKey(TvTools::GetHxKey(pomarString))) {
        addBtn = ui::Button::create(ui::ButtonType::Custom,
                                    ui::Rect(avatarView->right() + 20, avatarView->centerY(), 80, 30));
        addBtn->setTitle("加为好友");
        addBtn->titleLabel()->setFont(platform::Font::systemFont(15));
        addBtn->setBackgroundColor(kAddFriendYellow);
        addBtn->setCornerRadius(5);
        addBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto page = weak.lock()) {
                page->addBtnImplemtation();
            }
        });
        headerView->addSubview(addBtn);
    }

    // The labels and pictures are created without frames; showProfile places them once the profile
    // arrives.
    nameLabel = std::make_shared<ui::Label>();
    nameLabel->setFont(platform::Font::boldSystemFont(15));
    nameLabel->setTextAlignment(platform::TextAlignment::Center);
    nameLabel->setTextColor(platform::Color::white());
    headerView->addSubview(nameLabel);
    genderView = std::make_shared<ui::ImageView>();
    headerView->addSubview(genderView);
    smallIconView = std::make_shared<ui::ImageView>();
    smallIconView->setImage(platform::Image::named("Icon-Small"));
    headerView->addSubview(smallIconView);
    pomarLabel = std::make_shared<ui::Label>();
    pomarLabel->setFont(platform::Font::systemFont(14));
    pomarLabel->setTextAlignment(platform::TextAlignment::Center);
    pomarLabel->setTextColor(platform::Color::white());
    headerView->addSubview(pomarLabel);

    // Runs after every header view exists, because showProfile sets their frames and text.
    loadProfile();
}

void MinePhotoAlbumVC::loadProfile()
{
    auto page = self();
    // Request errors are ignored, and the header keeps its placeholder picture and empty labels.
    TvHttpTool::GetUserDetailInfo(
        TvTools::GetHxKey(pomarString), true, [page](const FriendDataPtr& record) { page->showProfile(record); },
        [](const platform::HttpError&) {});
}

void MinePhotoAlbumVC::showProfile(const FriendDataPtr& record)
{
    // A null record becomes an empty FriendData, so every optional field below reads as empty.
    friendData = record ? record : std::make_shared<FriendData>();
    // Rows made before the profile came back learn the album's owner too, so
    // the owner's name in their comments stays inert whichever reply came first.
    if (tableView) {
        // Only cells currently on screen are updated; cells built later get friendData in
        // cellForRowAtIndexPath.
        for (const auto& shown : tableView->visibleCells()) {
            if (auto cell = std::dynamic_pointer_cast<MineAlbumCell>(shown)) {
                cell->setFriendData(friendData);
            }
        }
    }
    const std::string userName = friendData->userName.value_or("");
    // The own album keeps its existing title.
    if (!isOwnAlbum()) {
        setTitle(userName);
    }
    image_view_remote::TvSetImageWithUrl(avatarView, friendData->userImg.value_or(""),
                                         platform::Image::named("placeHolder"));

    nameLabel->setText(userName);
    // Centred under the avatar with the gender picture after it, both on screen.
    const double nameRoom = headerView->width() - 2 * (kHeaderSideGap + 5 + 15);
    const double nameWidth = placeNameLabel(*nameLabel, {0, avatarView->bottom() + 5}, 20, nameRoom);
    // Uses the width returned by placeNameLabel to centre the name on the avatar's centre.
    nameLabel->setX(avatarView->centerX() - nameWidth / 2);
    genderView->setFrame(ui::Rect(nameLabel->right() + 5, nameLabel->top() - 5, 15, 15));
    const std::string gender = friendData->gender.value_or("");
    // The gender "1" picks the boy picture. Any other value, including empty or non-numeric text
    // (which strtoll reads as 0), picks the girl picture.
    genderView->setImage(platform::Image::named(std::strtoll(gender.c_str(), nullptr, 10) == 1 ? "boy" : "girl"));
    smallIconView->setFrame(ui::Rect(avatarView->left(), nameLabel->bottom() + 10, 20, 20));
    const std::string pomar = friendData->pomar.value_or("");
    pomarLabel->setText(pomar);
    const double pomarWidth = TvCaculateWidthOrHeight::getWidth(pomar, pomarLabel->font(), 20);
    // The pomar is centred under the avatar on the row of the small icon, which aligns with the
    // avatar's left edge.
    pomarLabel->setFrame(ui::Rect(avatarView->centerX() - pomarWidth / 2, smallIconView->top(), pomarWidth, 20));
}

void MinePhotoAlbumVC::loadAlbumData()
{
    // A reload asks for page 1, which replaces the posts when it arrives;
    // loading more asks for the page after the last one shown.
    if (isRefrsh) {
        pager.reload();
    } else {
        pager.loadMore();
    }
}

const PageRules<dataModelPtr>& MinePhotoAlbumVC::postPages()
{
    // Built once. Posts are keyed by their Id as a string, or an empty string for a null post;
    // postDeleted removes posts by this same key.
    static const PageRules<dataModelPtr> rules{
        .isSuccess = TvReply::isSuccess,
        .rowsOf = page_rules::dataOf<AlbumModel>,
        .idOf = [](const dataModelPtr& post) { return post ? std::to_string(post->Id) : std::string(); },
    };
    return rules;
}

PageRequest MinePhotoAlbumVC::requestPage(const PageTicket& page)
{
    // The loading HUD shows only for page 1, that is, the first load or a reload, not for
    // load-more pages.
    if (page.page() <= 1) {
        hideHud(*this);
        showHudInView(*this, *view(), "正在加载...");
    }
    // Asks for kPageSize posts of pomarString's album on the given page.
    return page_requests::post("friend/album/index",
                               platform::Json{{"page", page.page()}, {"pageSize", kPageSize}, {"pomar", pomarString}});
}

void MinePhotoAlbumVC::pageAnswered(const PageAnswer& answer)
{
    hideHud(*this);
    // A refused answer shows the service's message, or the network hint when the message is empty.
    // Only an answer that is neither refused nor failed, and whose shown() is true, reloads the
    // table.
    if (answer.kind == PageAnswer::Kind::Refused) {
        const std::string message = TvReply::text(*answer.reply, "message").value_or("");
        showHint(message.empty() ? "网络错误" : message);
    } else if (answer.error) {
        showHint("网络错误");
    } else if (answer.shown()) {
        tableView->reloadData();
    }
}

void MinePhotoAlbumVC::PostActivity()
{
    auto publisher = std::make_shared<PostsViewController>();
    std::weak_ptr<MinePhotoAlbumVC> weak = self();
    // The publisher holds the page weakly and reports whether a post was published.
    publisher->setBlock([weak](bool published) {
        if (auto page = weak.lock()) {
            page->publisherDidFinish(published);
        }
    });
    if (auto* nav = navigationController()) {
        nav->pushViewController(publisher, true);
    }
}

void MinePhotoAlbumVC::publisherDidFinish(bool published)
{
    if (!published) {
        return;
    }
    // After a publish, page 1 is asked for again. The scroll to the top uses the current rows,
    // because the reload reply comes later.
    isRefrsh = true;
    loadAlbumData();
    if (!dataSourceArr.empty()) {
        tableView->scrollToRowAtIndexPath(ui::IndexPath{0, 0}, ui::TableViewScrollPosition::Top, true);
    }
}

void MinePhotoAlbumVC::ClaimstActivity()
{
    std::vector<std::string> reasons(std::begin(kReportReasons), std::end(kReportReasons));
    std::weak_ptr<MinePhotoAlbumVC> weak = self();
    // The sheet captures its own copy of the reasons. Any index outside the list does nothing.
    auto sheet = ui::PopupSheet::create("举报(请选择举报原因)", reasons, [weak, reasons](ui::PopupSheet&, int index) {
        auto page = weak.lock();
        if (!page || index < 0 || size_t(index) >= reasons.size()) {
            return;
        }
        page->report(reasons[size_t(index)]);
    });
    sheet->show();
}

void MinePhotoAlbumVC::report(const std::string& reason)
{
    // Hides any earlier HUD before showing the report HUD.
    hideHud(*this);
    showHudInView(*this, *view(), "正在举报...");
    auto page = self();
    TvClaimTools::sendClaim(
        reason, TvClaimTarget::album(pomarString),
        [page](const platform::Json& reply) {
            // A success shows a confirmation alert; anything else shows the service's message. The
            // HUD is hidden on both paths and on error.
            if (TvReply::intValue(reply, "success") == 1) {
                ui::PopupAlert::create("提示", "你的举报已提交审核,我们会尽快处理,感谢你的支持")->show();
            } else {
                showHint(TvReply::text(reply, "message").value_or(""));
            }
            hideHud(*page);
        },
        [page](const platform::HttpError&) {
            hideHud(*page);
            showHint("网络错误");
        });
}

void MinePhotoAlbumVC::addBtnImplemtation()
{
    // The hx key and user name are empty until the profile arrives.
    const std::string hxKey = friendData && friendData->hxKey ? *friendData->hxKey : std::string();
    const std::string userName = friendData && friendData->userName ? *friendData->userName : std::string();
    // Checked in order: already a buddy, a request already sent, then blocked by the user. Any of
    // these shows an alert and stops; otherwise the message alert opens.
    if (TvHttpTool::isMemberOfBuddiesWithhxKey(hxKey)) {
        EMAlertView::showAlertWithTitle(formatWithText(Localized("friend.repeat"), userName), "", nullptr,
                                        Localized("ok"), {});
        return;
    }
    if (hasSendBuddyRequest(hxKey)) {
        EMAlertView::showAlertWithTitle(formatWithText(Localized("friend.repeatApply"), userName), "", nullptr,
                                        Localized("ok"), {});
        return;
    }
    if (TvTools::isOnOwnBlacklist(hxKey)) {
        EMAlertView::showAlertWithTitle(formatWithText(Localized("friend.blockedByMe"), userName), "", nullptr,
                                        Localized("ok"), {});
        return;
    }
    showMessageAlertView();
}

bool MinePhotoAlbumVC::hasSendBuddyRequest(const std::string& hxKey)
{
    return TvTools::hasSendBuddyRequest(hxKey);
}

void MinePhotoAlbumVC::showMessageAlertView()
{
    auto alert = ui::AlertView::create(
        "", Localized("saySomething"),
        std::shared_ptr<ui::AlertViewDelegate>(self(), static_cast<ui::AlertViewDelegate*>(this)),
        Localized("cancel"), {Localized("ok")});
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    alert->show();
}

void MinePhotoAlbumVC::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index)
{
    // The cancel button sends nothing. Any other button sends, with the typed text as the message
    // or, when nothing was typed, the default invite naming the user.
    if (index == alert.cancelButtonIndex()) {
        return;
    }
    auto field = alert.textFieldAtIndex(0);
    const std::string text = field ? field->text() : std::string();
    std::string message;
    if (!text.empty()) {
        message = "附加消息：" + text;
    } else {
        message = formatWithText(Localized("friend.somebodyInvite"),
                                 friendData && friendData->userName ? *friendData->userName : std::string());
    }
    sendFriendApplyWithMessage(message);
}

void MinePhotoAlbumVC::sendFriendApplyWithMessage(const std::string& message)
{
    const std::string hxKey = friendData && friendData->hxKey ? *friendData->hxKey : std::string();
    // Without an hx key, for example before the profile arrives, nothing is sent.
    if (hxKey.empty()) {
        return;
    }
    hideHud(*this);
    showHudInView(*this, *view(), Localized("friend.sendApply"));
    // The bridge returns its error directly, so the HUD is hidden right after the call and the
    // hint shows either the failure text for that error or the success text.
    const platform::ImErrorOpt error = TvImBridge::current()->sendImBuddyRequest(hxKey, message);
    hideHud(*this);
    showHint(error ? TvTools::friendApplyFailureHint(*error) : Localized("friend.sendApplySuccess"));
}

int64_t MinePhotoAlbumVC::indexOfPost(int64_t row, int64_t postId) const
{
    // Rows shift after deletes, so the row a cell was built with may no longer hold its post. The
    // stored row is tried first, then a linear search by Id, giving -1 when the post is gone. For
    // example, post 42 built at row 5 is found at row 4 after row 2 is deleted.
    if (row >= 0 && size_t(row) < dataSourceArr.size() && dataSourceArr[size_t(row)]->Id == postId) {
        return row;
    }
    auto it = std::find_if(dataSourceArr.begin(), dataSourceArr.end(),
                           [postId](const dataModelPtr& post) { return post->Id == postId; });
    return it == dataSourceArr.end() ? -1 : int64_t(it - dataSourceArr.begin());
}

void MinePhotoAlbumVC::commentAdded(int64_t row, int64_t postId, const commentDataModelPtr& comment)
{
    const int64_t index = indexOfPost(row, postId);
    if (index < 0 || !comment) {
        return;
    }
    const auto& post = dataSourceArr[size_t(index)];
    // Appends to a copy of the list and hands the whole list to setComment, then reloads only that
    // row.
    std::vector<commentDataModelPtr> comments = post->comment;
    comments.push_back(comment);
    post->setComment(std::move(comments));
    tableView->reloadRowsAtIndexPaths({ui::IndexPath{0, int(index)}}, ui::TableViewRowAnimation::Fade);
}

void MinePhotoAlbumVC::postDeleted(int64_t row, int64_t postId)
{
    const int64_t index = indexOfPost(row, postId);
    if (index < 0) {
        return;
    }
    // The service's pages move up by one: the pager asks again for the page it touched.
    pager.remove(std::to_string(postId));
    // Removes the post's row from the table after the pager drops it by its id string.
    tableView->deleteRowsAtIndexPaths({ui::IndexPath{0, int(index)}}, ui::TableViewRowAnimation::Fade);
}

void MinePhotoAlbumVC::postLiked(int64_t row, int64_t postId)
{
    const int64_t index = indexOfPost(row, postId);
    if (index < 0) {
        return;
    }
    const auto& post = dataSourceArr[size_t(index)];
    // The like count and heart change locally, so the reloaded row shows them without another
    // fetch.
    post->star += 1;
    post->hasStar = true;
    tableView->reloadRowsAtIndexPaths({ui::IndexPath{0, int(index)}}, ui::TableViewRowAnimation::Fade);
}

int MinePhotoAlbumVC::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataSourceArr.size());
}

double MinePhotoAlbumVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // A row outside the list gets height 0.
    if (indexPath.row < 0 || size_t(indexPath.row) >= dataSourceArr.size()) {
        return 0;
    }
    return rowHeight(*dataSourceArr[size_t(indexPath.row)]);
}

double MinePhotoAlbumVC::estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // A row outside the list gets an estimate of 0.
    if (indexPath.row < 0 || size_t(indexPath.row) >= dataSourceArr.size()) {
        return 0;
    }
    return estimatedRowHeight(*dataSourceArr[size_t(indexPath.row)]);
}

std::shared_ptr<ui::TableViewCell> MinePhotoAlbumVC::cellForRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& indexPath)
{
    // A cell builds its views for one post, so none is ever reused.
    auto cell = std::dynamic_pointer_cast<MineAlbumCell>(table.dequeueReusableCell("IdentifierCell"));
    if (!cell) {
        cell = std::make_shared<MineAlbumCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    const dataModelPtr post = dataSourceArr[size_t(indexPath.row)];
    // Captured when the cell is built. Each callback passes the cell's row and this id, so
    // indexOfPost can find the post again after rows have shifted.
    const int64_t postId = post->Id;
    cell->setModel(post, isOwnAlbum());
    cell->setFriendData(friendData);
    cell->setRow(indexPath.row);
    std::weak_ptr<MinePhotoAlbumVC> weak = self();
    cell->setBlock([weak, postId](int64_t row, const commentDataModelPtr& comment) {
        if (auto page = weak.lock()) {
            page->commentAdded(row, postId, comment);
        }
    });
    cell->setDeleBlock([weak, postId](int64_t row) {
        if (auto page = weak.lock()) {
            page->postDeleted(row, postId);
        }
    });
    cell->setStarBlock([weak, postId](int64_t row) {
        if (auto page = weak.lock()) {
            page->postLiked(row, postId);
        }
    });
    return cell;
}

void MinePhotoAlbumVC::didEndDisplayingCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&)
{
    // Off the screen a cell is released rather than kept for reuse.
    cell.setReuseIdentifier("");
}

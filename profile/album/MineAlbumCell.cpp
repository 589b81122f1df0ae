/*
 * Builds one album post row and runs its actions. setModel creates every subview once for a post:
 * addPictures loads the remote pictures into a grid, and addCommentLines makes a label and a name
 * button for each comment. layoutSubviews then places these views from the post's measured heights
 * and the dataModel design metrics. The like, delete and send actions post requests, and a name
 * tap pushes another album. A successful reply reaches the page through starBlock, deleBlock or
 * block, with the cell's row. UI callbacks hold the cell weakly, while request replies hold it
 * strongly until they arrive.
 */
#include "profile/album/MineAlbumCell.h"

#include <algorithm>

#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/text/BlankText.h"
#include "foundation/controls/TvShowImageView.h"
#include "foundation/account/TvTools.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/core/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/album/MinePhotoAlbumVC.h"

namespace {

const platform::Color kLightGrey = platform::Color::lightGray();
const platform::Color kLinkBlue = platform::Color::rgb(0, 122, 255);
const platform::Color kCommentsGrey = platform::Color::rgb(242, 242, 242);

// The signed-in user's pomar, or empty when the user info has none. nameBtnClick compares
// commenters against it.
std::string ownPomar()
{
    return TvReply::text(TvuserInfoTool::GetUserInfo(), "pomar").value_or("");
}

// The reply's "message" as a hint, when it has one.
void hintMessageOf(const platform::Json& reply)
{
    const std::string message = TvReply::text(reply, "message").value_or("");
    if (!message.empty()) {
        showHint(message);
    }
}

// Gives the like and comment buttons a shared look: the picture on the left and a grey bold count
// 10 points to its right through the title inset. Callers set the count and the action.
std::shared_ptr<ui::Button> countButton(const std::string& picture)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setImage(platform::Image::named(picture));
    button->titleLabel()->setFont(platform::Font::boldSystemFont(14));
    button->setTitleColor(kLightGrey);
    button->setTitleEdgeInsets(ui::EdgeInsets{0, 10, 0, 0});
    return button;
}

}  // namespace

MineAlbumCell::MineAlbumCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
}

// Casts sharedView() back to this type. Every weak capture, strong reply capture and delegate
// pointer in this file comes from it.
std::shared_ptr<MineAlbumCell> MineAlbumCell::self()
{
    return std::static_pointer_cast<MineAlbumCell>(sharedView());
}

// Returns a copy of the list, so callers cannot add or drop tiles from the cell's own vector.
std::vector<std::shared_ptr<ui::ImageView>> MineAlbumCell::pictureViews() const
{
    return pictures_;
}

void MineAlbumCell::setModel(const dataModelPtr& post, bool isMine)
{
    // The built_ guard turns any later call into a no-op, so a cell keeps the first post it got. A
    // null post leaves the cell unbuilt and model null, so layoutSubviews returns early.
    if (built_ || !post) {
        return;
    }
    built_ = true;
    model = post;
    isMine_ = isMine;
    std::weak_ptr<MineAlbumCell> weak = self();

    // A copy taken at build time. The reply count, the comment lines and the layout all read this
    // copy, while nameBtnClick reads model->comment.
    commentArr = post->comment;

    contentLabel = std::make_shared<ui::Label>();
    contentLabel->setFont(platform::Font::systemFont(16));
    contentLabel->setNumberOfLines(0);
    contentLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    contentLabel->setText(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(post->content));
    // The label is always created, because layoutSubviews sets its frame, but it is added to the
    // cell only when the post has text.
    if (!post->content.empty()) {
        addSubview(contentLabel);
    }

    timeLabel = std::make_shared<ui::Label>();
    timeLabel->setTextColor(kLightGrey);
    timeLabel->setFont(platform::Font::systemFont(14));
    timeLabel->setNumberOfLines(1);
    timeLabel->setText(TvTools::lastMessageTimeByCreateTime(post->createTime));
    addSubview(timeLabel);

    addPictures(*post);

    replyBtn = countButton("speechbubble");
    // The count is the comment total at build time; for example, 3 comments show "3". A tap only
    // focuses the input below.
    replyBtn->setTitle(std::to_string(commentArr.size()));
    replyBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto cell = weak.lock()) {
            cell->textView->becomeFirstResponder();
        }
    });
    addSubview(replyBtn);

    // A post that is already liked shows the red heart with no action attached, so tapping it
    // sends nothing.
    starBtn = countButton(post->hasStar ? "heart_red" : "hearts");
    if (!post->hasStar) {
        starBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto cell = weak.lock()) {
                cell->starBtnClick();
            }
        });
    }
    starBtn->setTitle(std::to_string(post->star));
    addSubview(starBtn);

    addCommentLines();

    textView = std::make_shared<MyTextView>();
    textView->setPlacehoder("我也说一句");
    textView->setAccessibilityLabel("我也说一句");
    textView->setReturnKeyType(ui::ReturnKeyType::Send);
    textView->setEnablesReturnKeyAutomatically(true);
    textView->setBorder(1, kLightGrey);
    textView->setCornerRadius(5);
    // The aliasing constructor shares ownership with the cell's own shared_ptr. The delegate
    // therefore keeps the whole cell alive instead of owning the base subobject on its own.
    textView->setDelegate(std::shared_ptr<ui::TextViewDelegate>(self(), static_cast<ui::TextViewDelegate*>(this)));
    addSubview(textView);

    // Always built, because layoutSubviews and the alert handler use it, but added only on the
    // user's own album.
    deleteBtn = ui::Button::create(ui::ButtonType::Custom);
    deleteBtn->setTitle("删除");
    deleteBtn->titleLabel()->setFont(platform::Font::systemFont(13));
    deleteBtn->setTitleColor(kLinkBlue);
    deleteBtn->setTag(kDeleteButtonTag);
    deleteBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto cell = weak.lock()) {
            cell->deleteMineAlbum();
        }
    });
    if (isMine) {
        addSubview(deleteBtn);
    }
    // The frames are set only in layoutSubviews, which reads the views created above.
    setNeedsLayout();
}

void MineAlbumCell::addPictures(const dataModel& post)
{
    std::weak_ptr<MineAlbumCell> weak = self();
    // A post with more addresses than the grid holds shows its first nine.
    imgsArr = post.imgs;
    // For example, 12 addresses give 9 tiles, while imgsArr still keeps all 12.
    const size_t shown = std::min(imgsArr.size(), dataModel::kMaxPictures);
    const auto placeholder = platform::Image::named("PlaceHolder");
    // One placeholder per tile, so the full-screen viewer has an item for each tile even before
    // loads finish. pictureLoaded swaps each image in as it arrives.
    imagesArr.assign(shown, placeholder);
    for (size_t i = 0; i < shown; ++i) {
        auto picture = std::make_shared<ui::ImageView>();
        picture->setClipsToBounds(true);
        picture->setContentMode(platform::ContentMode::AspectFill);
        // clickOnImageView passes the tapped tile's tag to the viewer as its start position.
        picture->setTag(kPictureTagBase + int(i));
        picture->setUserInteractionEnabled(true);
        addSubview(picture);
        pictures_.push_back(picture);
        // The completion captures the index rather than the view, so it can find both the tile and
        // its imagesArr slot. The weak capture skips a cell that was freed before its load
        // finished.
        image_view_remote::TvSetImageWithUrl(picture, imgsArr[i], placeholder,
                                             [weak, i](const platform::ImagePtr& image, const std::string&) {
                                                 if (auto cell = weak.lock()) {
                                                     cell->pictureLoaded(i, image);
                                                 }
                                             });
    }
}

void MineAlbumCell::addCommentLines()
{
    std::weak_ptr<MineAlbumCell> weak = self();
    commentBackView = std::make_shared<ui::View>();
    commentBackView->setBackgroundColor(kCommentsGrey);
    addSubview(commentBackView);
    for (size_t i = 0; i < commentArr.size(); ++i) {
        const auto& comment = commentArr[i];
        auto line = std::make_shared<ui::Label>();
        // A null comment still gets a line, so label i, name button i and comment i stay aligned
        // by index.
        line->setText(comment ? comment->displayText() : ": ");
        line->setFont(platform::Font::systemFont(15));
        line->setNumberOfLines(0);
        line->setLineBreakMode(platform::LineBreakMode::WordWrap);
        line->setTag(kCommentLabelTagBase + int(i));
        line->setUserInteractionEnabled(true);
        commentBackView->addSubview(line);
        commentLabels_.push_back(line);

        auto name = ui::Button::create(ui::ButtonType::Custom);
        name->setTitle(comment ? comment->shownName() : "");
        name->setAccessibilityLabel(comment ? comment->userName : "");
        name->titleLabel()->setFont(commentDataModel::lineFont());
        name->setTitleColor(kLinkBlue);
        name->setBackgroundColor(platform::Color::clear());
        // nameBtnClick subtracts kNameButtonTagBase from this tag to find comment i in
        // model->comment.
        name->setTag(kNameButtonTagBase + int(i));
        name->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
            if (auto cell = weak.lock()) {
                cell->nameBtnClick(static_cast<ui::Button&>(sender));
            }
        });
        // The name button sits inside its line at the origin. layoutSubviews sizes it over the
        // line's first row.
        line->addSubview(name);
    }
}

void MineAlbumCell::pictureLoaded(size_t index, const platform::ImagePtr& image)
{
    // Ignores a completion that names a tile outside the grid.
    if (index >= pictures_.size()) {
        return;
    }
    std::weak_ptr<MineAlbumCell> weak = self();
    // The tap recognizer is added only once the load has called back, so a tile cannot be opened
    // before that. A null image still makes the tile tappable, and its placeholder stays in
    // imagesArr.
    pictures_[index]->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
            if (auto cell = weak.lock()) {
                cell->clickOnImageView(tap);
            }
        }));
    if (image) {
        imagesArr[index] = image;
    }
}

void MineAlbumCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    if (!model) {
        return;
    }
    // m, c, t and g come from dataModel's design metrics; a row lays out only after setModel gave
    // it a post.
    const double m = dataModel::margin();
    const double c = dataModel::textWidth();
    const double t = dataModel::tile();
    const double g = dataModel::tileGap();

    contentLabel->setFrame(ui::Rect(m, dataModel::designY(30), c, model->contentViewHeight()));
    double contentBottom = contentLabel->bottom();
    // With no text, the label collapses to zero height at the top and the grid starts at 0 instead
    // of below an empty label.
    if (model->content.empty()) {
        contentBottom = 0;
        contentLabel->setFrame(ui::Rect(m, 0, c, 0));
    }

    // Without pictures the controls follow the text, as the row height allows.
    double lastBottom = contentBottom;
    for (size_t i = 0; i < pictures_.size(); ++i) {
        // Three columns, filled left to right. For example, tile 4 is in column 1 and row 1: x = t
        // + g + m, and y = contentBottom + designY(50) + t.
        const double x = double(i % 3) * (t + g) + m;
        const double rowIndex = double(i / 3);
        const double y = contentBottom + dataModel::designY(30 + 20 * rowIndex) + rowIndex * t;
        pictures_[i]->setFrame(ui::Rect(x, y, t, t));
        lastBottom = pictures_[i]->bottom();
    }

    const double W = dataModel::screenWidth();
    // The like button sits 120 points from the screen's right edge with the reply button right
    // after it, both 20 points below the last tile or the text.
    starBtn->setFrame(ui::Rect(W - 120, lastBottom + 20, 50, 20));
    replyBtn->setFrame(ui::Rect(starBtn->right(), starBtn->top(), 50, 20));
    // The time label is as wide as its text, and the delete button follows it on the same row.
    const double timeWidth = TvCaculateWidthOrHeight::getWidth(timeLabel->text(), platform::Font::systemFont(14), 20);
    timeLabel->setFrame(ui::Rect(m, starBtn->top(), timeWidth, 20));
    deleteBtn->setFrame(ui::Rect(timeLabel->right(), timeLabel->top(), 40, 20));

    commentBackView->setFrame(ui::Rect(m, timeLabel->bottom() + 20, c, model->commentViewHeight()));
    double top = 0;
    for (size_t i = 0; i < commentLabels_.size(); ++i) {
        const auto& line = commentLabels_[i];
        // Each line is as tall as its measured text, and lines are stacked with a 7-point gap; for
        // example, heights 20 and 40 give tops 0 and 27.
        const double height = dataModel::commentTextHeight(line->text());
        line->setFrame(ui::Rect(10, top, c - 20, height));
        top = line->bottom() + 7;
        if (!line->subviews().empty()) {
            // Over the line's name, which the line cuts to its first row.
            const auto& name = line->subviews().front();
            const std::string shown = commentArr[i] ? commentArr[i]->shownName() : "";
            const double nameWidth = TvCaculateWidthOrHeight::getWidth(shown, commentDataModel::lineFont(), 20);
            // The name is capped at the line's width, so a long name stays inside its line.
            name->setFrame(ui::Rect(0, 0, std::min(nameWidth, line->width()), 20));
        }
    }

    // With no comments, the input skips the empty grey view and sits 10 points below the time row.
    // Its height is fixed at 50.
    const double inputTop = commentArr.empty() ? timeLabel->bottom() + 10 : commentBackView->bottom() + 10;
    textView->setFrame(ui::Rect(timeLabel->left(), inputTop, c, 50));
}

void MineAlbumCell::touchesEnded(const std::vector<ui::Touch>& touches, const ui::Event& event)
{
    // A touch ending on the cell forces the keyboard closed before the table handles the touch.
    endEditing(true);
    ui::TableViewCell::touchesEnded(touches, event);
}

void MineAlbumCell::starBtnClick()
{
    if (!model) {
        return;
    }
    // The strong capture keeps the cell alive until the reply. The page is told only when success
    // is 1, and the service's message is shown either way.
    auto cell = self();
    TvHttpTool::requestPOSTWithURL(
        "friend/album/star", platform::Json{{"id", model->Id}},
        [cell](const platform::Json& reply) {
            if (TvReply::intValue(reply, "success") == 1 && cell->starBlock) {
                cell->starBlock(cell->row);
            }
            hintMessageOf(reply);
        },
        [](const platform::HttpError&) { showHint("由于网络原因,点赞失败"); });
}

void MineAlbumCell::deleteMineAlbum()
{
    auto alert = ui::AlertView::create("提示", "确定删除吗？",
                                       std::shared_ptr<ui::AlertViewDelegate>(self(), static_cast<ui::AlertViewDelegate*>(this)),
                                       std::string("取消"), {"确定"});
    alert->show();
}

void MineAlbumCell::alertViewClickedButtonAtIndex(ui::AlertView&, int index)
{
    // Only index 1, the one button after cancel, deletes; a row without a post does nothing.
    if (index != 1 || !model) {
        return;
    }
    // Stays disabled until the reply or the error, so the same post cannot be sent for deletion
    // twice meanwhile.
    deleteBtn->setEnabled(false);
    auto cell = self();
    TvHttpTool::requestPOSTWithURL(
        "friend/album/del", platform::Json{{"id", model->Id}},
        [cell](const platform::Json& reply) {
            if (TvReply::intValue(reply, "success") == 1 && cell->deleBlock) {
                cell->deleBlock(cell->row);
            }
            hintMessageOf(reply);
            cell->deleteBtn->setEnabled(true);
        },
        [cell](const platform::HttpError&) {
            cell->deleteBtn->setEnabled(true);
            showHint("网络错误");
        });
}

bool MineAlbumCell::shouldChangeTextInRange(ui::TextView& view, ui::TextRange, const std::string& replacement)
{
    // Any edit other than a lone newline passes. The send key arrives as "\n", and returning false
    // keeps it out of the text.
    if (replacement != "\n") {
        return true;
    }
    // Nothing written: nothing is sent, and the input keeps the keyboard.
    if (isBlankText(view.text())) {
        return false;
    }
    // The text stays in the input until a successful reply clears it, so a failed send keeps what
    // was written.
    view.resignFirstResponder();
    publishComment(view.text());
    return false;
}

void MineAlbumCell::publishComment(const std::string& text)
{
    if (!model) {
        return;
    }
    auto cell = self();
    TvHttpTool::requestPOSTWithURL(
        "friend/album/publish", platform::Json{{"id", model->Id}, {"content", text}},
        [cell, text](const platform::Json& reply) {
            // A reply without success 1 shows no hint and leaves the input as it was.
            if (TvReply::intValue(reply, "success") != 1) {
                return;
            }
            if (cell->block) {
                // The new comment is built locally from the signed-in user's info and handed to
                // the page, which appends it to the post. Nothing from the reply goes into it.
                const platform::Json user = TvuserInfoTool::GetUserInfo();
                auto comment = std::make_shared<commentDataModel>();
                comment->message = text;
                comment->pomar = TvReply::text(user, "pomar").value_or("");
                comment->userName = TvReply::text(user, "userName").value_or("");
                comment->userImg = TvReply::text(user, "userImg").value_or("");
                comment->gender = TvReply::text(user, "gender").value_or("");
                cell->block(cell->row, comment);
            }
            cell->textView->setText("");
            showHint("发表成功");
        },
        [](const platform::HttpError&) { showHint("网络错误"); });
}

void MineAlbumCell::nameBtnClick(ui::Button& sender)
{
    if (!model) {
        return;
    }
    // Recovers the comment index from the tag set in addCommentLines. Out-of-range indexes and
    // null comments are ignored.
    const int index = sender.tag() - kNameButtonTagBase;
    if (index < 0 || size_t(index) >= model->comment.size() || !model->comment[size_t(index)]) {
        return;
    }
    const commentDataModel& comment = *model->comment[size_t(index)];
    // The owner is empty until the page passes its profile. Names of the signed-in user or of the
    // album's owner open nothing.
    const std::string owner = friendData && friendData->pomar ? *friendData->pomar : std::string();
    if (comment.pomar == ownPomar() || comment.pomar == owner) {
        return;
    }
    // The screen is found through the view chain; outside a navigation stack the tap is ignored.
    ui::ViewController* screen = view_utils::ViewController(*this);
    ui::NavigationController* nav = screen ? screen->navigationController() : nullptr;
    if (!nav) {
        return;
    }
    // Opens the commenter's album as a new page, keyed by their pomar and titled with their user
    // name.
    auto album = std::make_shared<MinePhotoAlbumVC>();
    album->setPomarString(comment.pomar);
    album->setTitle(comment.userName);
    nav->pushViewController(album, true);
}

void MineAlbumCell::clickOnImageView(ui::GestureRecognizer& tap)
{
    ui::Window* window = this->window();
    if (!window || !tap.view()) {
        return;
    }
    // Hides the status bar, then gives the viewer every tile's image, placeholders included, with
    // the tapped tile's tag as the start.
    ui::Application::shared().setStatusBarHidden(true, true);
    std::vector<TvShowImageView::Item> items(imagesArr.begin(), imagesArr.end());
    TvShowImageView::showOnBackdrop(*window, window->bounds(), tap.view()->tag(), std::move(items));
}

/*
 * Builds the rows of a chat table: a plain centred time row, and message rows with an avatar, a
 * name label, a type-specific bubble and, on the user's own side, a send-state area and a read
 * label. A message row is made by create, which constructs the cell and only then calls the
 * virtual setupSubviewsForMessageModel so that the subclass override runs. setMessageModel then
 * fills the row, and layoutSubviews places everything from the side fixed in the constructor.
 * Static helpers map model types 1 to 5 onto a reuse identifier, a bubble class and a row height,
 * and taps leave the cell as router events.
 */
#include "chat/views/EMChatViewCell.h"

#include <algorithm>

#include "chat/CardPrefixes.h"
#include "chat/views/ChatRouterEvents.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/text/Localized.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

namespace {

// True when part occurs anywhere in text; used to spot the topic and game prefixes in a message's
// content.
bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}
}  // namespace

EMChatTimeCell::EMChatTimeCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    setBackgroundColor(platform::Color::clear());
    textLabel()->setBackgroundColor(platform::Color::clear());
    textLabel()->setTextAlignment(platform::TextAlignment::Center);
    textLabel()->setFont(platform::Font::systemFont(14));
    textLabel()->setTextColor(platform::Color::gray());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

// ---- Base cell ------------------------------------------------------------------

EMChatViewBaseCell::EMChatViewBaseCell(const MessageModelPtr& model, const std::string& reuseIdentifier)
    : TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier), sender_(model && model->isSender)
{
    // The side is fixed from the model given at construction, with a null model counting as the
    // receiver's, so a reused cell must keep getting messages from the same side, as its reuse
    // identifier ensures.
    headImageView = std::make_shared<ui::ImageView>(ui::Rect(0, 8, kHeadImageSize, kHeadImageSize));
    headImageView->setCornerRadius(kHeadImageSize / 2);
    headImageView->setContentMode(ui::ContentMode::AspectFill);
    headImageView->setClipsToBounds(true);
    headImageView->setBackgroundColor(platform::Color::clear());
    headImageView->setUserInteractionEnabled(true);
    headImageView->setAccessibilityLabel("chatHeadImage");
    // The recognizer is owned through headImageView by the cell, so capturing this cannot outlive
    // it; keep holds a strong reference while the handler pushes a screen and fires the event.
    headImageView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
        auto keep = sharedView();
        headImagePressed();
    }));
    nameLabel = std::make_shared<ui::Label>();
    nameLabel->setFont(platform::Font::systemFont(12));
    nameLabel->setTextColor(platform::Color::gray());
    nameLabel->setTextAlignment(platform::TextAlignment::Left);
    nameLabel->setBackgroundColor(platform::Color::clear());
    contentView()->addSubview(headImageView);
    contentView()->addSubview(nameLabel);
}

void EMChatViewBaseCell::setupSubviewsForMessageModel(const MessageModelPtr& model)
{
    // Sender avatars sit at width minus 55, that is 50 wide plus a 5-point margin from the right
    // edge; layoutSubviews recomputes the same x once the cell has its real width.
    headImageView->setFrame(ui::Rect(sender_ ? width() - 55 : 0, 8, kHeadImageSize, kHeadImageSize));
}

void EMChatViewBaseCell::setMessageModel(const MessageModelPtr& model)
{
    messageModel_ = model;
    if (!model) {
        return;
    }
    // The name label starts hidden for messageType 0; for other types
    // EMChatViewCell::setMessageModel shows it only on received rows.
    nameLabel->setHidden(model->messageType == 0);
    image_view_remote::TvSetImageWithUrl(headImageView, model->headImageURL,
                                         platform::Image::named("chatListCellHead"));
    // Layout depends on the model, so a new model has to run layoutSubviews again.
    setNeedsLayout();
}

void EMChatViewBaseCell::headImagePressed()
{
    // The profile opens for whoever sent the row, the user included.
    auto profile = routes::open<routes::OtherPeopleViewController>();
    // With no model the profile gets an empty pomar.
    profile->setPomarId(messageModel_ ? messageModel_->pomar : std::string());
    ui::ViewController* screen = enclosingViewController();
    profile.push(screen ? screen->navigationController() : nullptr, true);
    // Besides pushing the profile, the tap goes out as a router event carrying the model under
    // "message", so an enclosing handler can react too.
    routerEventWithName(kRouterEventChatHeadImageTapEventName, {{"message", messageModel_}});
}

void EMChatViewBaseCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    ui::Rect head = headImageView->frame();
    // A 5-point inset from the right edge for the user's rows and from the left otherwise; with
    // width 320 a sender avatar lands at x 265.
    head.origin.x = sender_ ? width() - head.width() - 5 : 5;
    headImageView->setFrame(head);
    nameLabel->sizeToFit();
    // The name sits 15 points right of the avatar (x 65), level with its top, 180 wide and as tall
    // as its fitted text.
    nameLabel->setFrame(ui::Rect(head.width() + 15, head.y(), 180, nameLabel->height()));
}

std::string EMChatViewBaseCell::cellIdentifierForMessageModel(const MessageModel& model)
{
    // A sent image gives "MessageCellSenderImage"; an unknown type keeps just "MessageCellSender"
    // or "MessageCellReceiver", so cells sharing an identifier share side and bubble kind.
    std::string identifier = std::string("MessageCell") + (model.isSender ? "Sender" : "Receiver");
    switch (model.type) {
    case 1: return identifier + "Text";
    case 2: return identifier + "Image";
    case 3: return identifier + "Video";
    case 4: return identifier + "Location";
    case 5: return identifier + "Audio";
    default: return identifier;
    }
}

// ---- Message cell ---------------------------------------------------------------

std::shared_ptr<EMChatViewCell> EMChatViewCell::create(const MessageModelPtr& model,
                                                       const std::string& reuseIdentifier)
{
    // Setup is a separate step because a virtual call inside the constructor would reach only the
    // base version of setupSubviewsForMessageModel.
    auto cell = std::make_shared<EMChatViewCell>(model, reuseIdentifier);
    cell->setupSubviewsForMessageModel(model);
    return cell;
}

EMChatViewCell::EMChatViewCell(const MessageModelPtr& model, const std::string& reuseIdentifier)
    : EMChatViewBaseCell(model, reuseIdentifier), model(model)
{
}

void EMChatViewCell::setupSubviewsForMessageModel(const MessageModelPtr& m)
{
    EMChatViewBaseCell::setupSubviewsForMessageModel(m);
    // The send-state views exist only in sender cells; layoutSubviews touches them only when
    // sender_ is set.
    if (sender_) {
        // A 20 by 20 holder for the retry button, the spinner and the read label, all stacked at
        // its origin; layoutSubviews shows one of them and resizes the holder.
        activityView = std::make_shared<ui::View>(ui::Rect(0, 0, 20, 20));
        activityView->setHidden(true);
        contentView()->addSubview(activityView);
        retryButton = ui::Button::create(ui::ButtonType::System, ui::Rect(0, 0, 20, 20));
        retryButton->setBackgroundImage(platform::Image::named("messageSendFail.png"), ui::ControlStateNormal);
        retryButton->setAccessibilityLabel("messageSendFail");
        retryButton->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) {
            auto keep = sharedView();
            retryButtonPressed();
        });
        activityView->addSubview(retryButton);
        activtiy = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
        activtiy->setBackgroundColor(platform::Color::clear());
        activityView->addSubview(activtiy);
        hasRead = std::make_shared<ui::Label>(ui::Rect(0, 0, 20, 20));
        hasRead->setText(Localized("hasRead"));
        hasRead->setTextAlignment(platform::TextAlignment::Center);
        hasRead->setFont(platform::Font::systemFont(12));
        hasRead->sizeToFit();
        activityView->addSubview(hasRead);
    }
    if (m) {
        // Unknown types get no bubble, and layout then works with an empty rect.
        bubbleView = bubbleViewForMessageModel(*m);
    }
    if (bubbleView) {
        contentView()->addSubview(bubbleView);
    }
}

std::shared_ptr<EMChatBaseBubbleView> EMChatViewCell::bubbleViewForMessageModel(const MessageModel& m)
{
    switch (m.type) {
    case 1: return std::make_shared<EMChatTextBubbleView>();
    case 2: return std::make_shared<EMChatImageBubbleView>();
    case 3: return std::make_shared<EMChatVideoBubbleView>();
    case 4: return std::make_shared<EMChatLocationBubbleView>();
    case 5: return std::make_shared<EMChatAudioBubbleView>();
    default: return nullptr;
    }
}

double EMChatViewCell::bubbleViewHeightForMessageModel(const MessageModel& m)
{
    switch (m.type) {
    case 1: return EMChatTextBubbleView::heightForBubbleWithObject(m);
    case 2:
    // Video rows are measured like image rows; unknown types take 50.
    case 3: return EMChatImageBubbleView::heightForBubbleWithObject(m);
    case 4: return EMChatLocationBubbleView::heightForBubbleWithObject(m);
    case 5: return EMChatAudioBubbleView::heightForBubbleWithObject(m);
    default: return 50;
    }
}

double EMChatViewCell::tableViewHeightForRowAtIndexPath(ui::TableView*, ui::IndexPath, const MessageModel& m)
{
    // The bubble height is truncated to int and gets 25 points of margin. Received rows with
    // messageType other than 0 need at least 80 for the name above the bubble, all others 60. For
    // a received row of messageType 1 with a 40.7 bubble: 40 + 25 = 65 and max(80, 65) = 80. The
    // total is 108 if the content has a '[' and 88 otherwise.
    const int bubble = int(bubbleViewHeightForMessageModel(m)) + 25;
    const int least = m.messageType == 0 || m.isSender ? 60 : 80;
    return std::max(least, bubble) + (m.content.find('[') != std::string::npos ? 28 : 8);
}

void EMChatViewCell::setMessageModel(const MessageModelPtr& m)
{
    EMChatViewBaseCell::setMessageModel(m);
    if (!m) {
        return;
    }
    if (m->messageType != 0) {
        nameLabel->setText(m->nickName);
        // The user's own messages never show a name.
        nameLabel->setHidden(m->isSender);
    }
    if (bubbleView) {
        bubbleView->setModel(m);
        // The bubble takes its size from the model here; layoutSubviews only moves it and keeps
        // this size.
        bubbleView->sizeToFit();
    }
    if (introLabel) {
        // Each call builds a fresh intro label, so the old one is removed first, or a reused cell
        // would pile up labels.
        introLabel->removeFromSuperview();
    }
    const double screenWidth = ui::Screen::bounds().width();
    introLabel = std::make_shared<ui::Label>(ui::Rect(0, 0, screenWidth, 15));
    introLabel->setHidden(true);
    introLabel->setBackgroundColor(platform::Color::clear());
    // The topic prefix wins when the content holds both; with neither, the text stays unset and
    // layoutSubviews keeps the label hidden.
    if (contains(m->content, kTopicPrefix)) {
        introLabel->setText("话题双方可自由回答");
    } else if (contains(m->content, kGamePrefix)) {
        introLabel->setText("留在此页，双方聊天超过三句时就会出现答案");
    }
    introLabel->setFont(platform::Font::systemFont(12));
    introLabel->setTextColor(platform::Color::gray());
    introLabel->setTextAlignment(platform::TextAlignment::Center);
    contentView()->addSubview(introLabel);
}

void EMChatViewCell::layoutSubviews()
{
    // The base layout places the avatar first, and the bubble is then positioned against that
    // frame.
    EMChatViewBaseCell::layoutSubviews();
    const MessageModelPtr& m = messageModel_;
    if (!m) {
        return;
    }
    ui::Rect head = headImageView->frame();
    ui::Rect bubble = bubbleView ? bubbleView->frame() : ui::Rect();
    if (sender_) {
        hasRead->setHidden(true);
        // Status 0 or 3 shows the retry button alone and 1 the spinning indicator. Status 2 shows
        // the read label if the message is read-acked, or nothing at all. Other values leave the
        // views as they were.
        switch (m->status()) {
        case 0:
        case 3:
            activityView->setHidden(false);
            activtiy->stopAnimating();
            activtiy->setHidden(true);
            retryButton->setHidden(false);
            break;
        case 1:
            activityView->setHidden(false);
            retryButton->setHidden(true);
            activtiy->setHidden(false);
            activtiy->startAnimating();
            break;
        case 2:
            activtiy->stopAnimating();
            retryButton->setHidden(true);
            if (m->message && m->message->isReadAcked) {
                activityView->setHidden(false);
                hasRead->setHidden(false);
            } else {
                activityView->setHidden(true);
            }
            break;
        default: break;
        }
        // The bubble ends 5 points left of the avatar and starts 5 below its top: an avatar at x
        // 265, y 8 and a 100-wide bubble give x 160, y 13.
        bubble.origin = {head.x() - bubble.width() - 5, head.y() + 5};
        // The holder is 20 wide unless the read label shows, in which case it takes that label's
        // width. It ends 5 points left of the bubble and is centred on it vertically, so with
        // width 20 and the bubble above it starts at x 135.
        const double w = hasRead->isHidden() ? 20 : hasRead->width();
        ui::Rect a = activityView->frame();
        activityView->setFrame(
            ui::Rect(bubble.x() - w - 5, bubble.midY() - a.height() / 2, w, a.height()));
    } else {
        // Received bubbles start at x 60 (5 margin, 50 avatar, 5 gap); when a name label sits
        // above, that is messageType not 0, they drop to y 25.
        bubble.origin = {60, m->messageType == 0 ? head.y() + 5 : 25};
    }
    if (bubbleView) {
        bubbleView->setFrame(bubble);
    }
    // The label is full-screen wide, 15 high and 5 points under the bubble, shown only for topic
    // or game content.
    introLabel->setHidden(!contains(m->content, kTopicPrefix) && !contains(m->content, kGamePrefix));
    introLabel->setFrame(ui::Rect(0, bubble.maxY() + 5, ui::Screen::bounds().width(), 15));
}

void EMChatViewCell::retryButtonPressed()
{
    // The event carries the cell itself under kShouldResendCell, so the handler can find the
    // message to send again.
    routerEventWithName(kResendButtonTapEventName, {{kShouldResendCell, sharedAs<EMChatViewCell>()}});
}

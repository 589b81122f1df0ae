/*
 * Draws chat message bubbles: a base view with a bubble picture chosen by sender side, which turns
 * taps into router events carrying the message, and subclasses for text, image, video, voice and
 * location. Each bubble takes its content in setModel, reports its size in sizeThatFits and places
 * its subviews in layoutSubviews inside contentRect, which leaves room for the pointer on the
 * sender's right or the receiver's left. The static heightForBubbleWithObject answers a height
 * from a model alone, with no view. The text bubble keeps link ranges in UTF-16 units, and two
 * helpers convert them to and from the UTF-8 byte offsets that its strings and the text layout
 * use.
 */
#include "chat/views/EMChatBubbleViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chat/views/ChatRouterEvents.h"
#include "chat/views/StretchedImage.h"
#include "platform/ui/GestureRecognizer.h"

namespace {

// Byte offset of a UTF-16 index in a UTF-8 text (the end when past it).
size_t byteOfUtf16(const std::string& text, size_t utf16)
{
    // Walks whole characters, sizing each by its lead byte: one byte below 0x80, two for 110xxxxx,
    // three for 1110xxxx, otherwise four. A four-byte character counts as two UTF-16 units. For
    // "a€😀b", index 4 passes a (1 unit), € (2) and the emoji (4 units), giving byte 8, the 'b'. An
    // index in the middle of the emoji, 3, also gives 8.
    size_t units = 0;
    size_t i = 0;
    while (i < text.size() && units < utf16) {
        unsigned char c = text[i];
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        units += n == 4 ? 2 : 1;
        i += n;
    }
    // A last multibyte sequence cut short by the string's end can push i past size(), so the
    // result is clamped.
    return std::min(i, text.size());
}

// The inverse of byteOfUtf16: the UTF-16 units before the character at `byte`. For the same
// "a€😀b", byte 8 gives 4.
size_t utf16OfByte(const std::string& text, size_t byte)
{
    size_t units = 0;
    for (size_t i = 0; i < byte && i < text.size();) {
        unsigned char c = text[i];
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

}  // namespace

// ---- Base -----------------------------------------------------------------------

EMChatBaseBubbleView::EMChatBaseBubbleView(ui::Rect frame) : View(frame)
{
    backImageView = std::make_shared<ui::ImageView>(bounds());
    backImageView->setUserInteractionEnabled(true);
    backImageView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    addSubview(backImageView);
    setBackgroundColor(platform::Color::clear());
    // `keep` holds the view's shared pointer while bubbleViewPressed runs, which includes any
    // router event the handler sends.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& r) {
        auto keep = sharedView();
        bubbleViewPressed(r);
    }));
}

void EMChatBaseBubbleView::setModel(const MessageModelPtr& model)
{
    // A null model is stored, but it leaves the previous bubble picture in place.
    model_ = model;
    if (!model) {
        return;
    }
    backImageView->setImage(model->isSender ? stretched("chat_sender_bg", 5, 35) : stretched("chat_receiver_bg", 35, 35));
}

ui::Size EMChatBaseBubbleView::sizeThatFits(ui::Size) const
{
    return {30, 30};
}

void EMChatBaseBubbleView::layoutSubviews()
{
    View::layoutSubviews();
    backImageView->setFrame(bounds());
}

ui::Rect EMChatBaseBubbleView::contentRect() const
{
    const bool sender = model_ && model_->isSender;
    // The x offset moves the content past the pointer only on the receiver side. For a 100×40
    // bubble: sender (8, 8, 79, 24), receiver (13, 8, 79, 24).
    return ui::Rect(sender ? kViewPadding : kViewPadding + kArrowWidth, kViewPadding,
                    width() - kArrowWidth - 2 * kViewPadding, height() - 2 * kViewPadding);
}

void EMChatBaseBubbleView::routeWithMessage(const char* name)
{
    routerEventWithName(name, {{"message", model_}});
}

void EMChatBaseBubbleView::bubbleViewPressed(ui::GestureRecognizer&)
{
    routeWithMessage(kRouterEventChatCellBubbleTapEventName);
}

void EMChatBaseBubbleView::progress(double value)
{
    if (progressView) {
        progressView->setProgress(value, true);
    }
}

// ---- Text -----------------------------------------------------------------------

EMChatTextBubbleView::EMChatTextBubbleView(ui::Rect frame) : EMChatBaseBubbleView(frame)
{
    textLabel = std::make_shared<ui::Label>();
    textLabel->setNumberOfLines(0);
    textLabel->setLineBreakMode(platform::LineBreakMode::CharWrap);
    textLabel->setFont(textLabelFont());
    textLabel->setBackgroundColor(platform::Color::clear());
    textLabel->setUserInteractionEnabled(false);
    addSubview(textLabel);
}

std::string EMChatTextBubbleView::strippedContent(const std::string& content)
{
    std::string text = content;
    // Only the first prefix in this list that appears anywhere in the text is removed, once.
    // "/[**]/hi" becomes "hi", but a text holding both "/[##]/" and "/[**]/" loses only the
    // "/[##]/".
    for (const char* prefix : {"/[##]/", "/[**]/", "/[&&]/"}) {
        if (auto at = text.find(prefix); at != std::string::npos) {
            text.erase(at, std::string(prefix).size());
            break;
        }
    }
    return text;
}

platform::Size EMChatTextBubbleView::textSize(const std::string& content)
{
    // The width is capped at 200 and the height is unlimited, so long text wraps at character
    // boundaries and grows downward.
    return platform::measureText(content, textLabelFont(), {200, platform::kUnlimitedTextExtent},
                                 platform::LineBreakMode::CharWrap, lineSpacing());
}

void EMChatTextBubbleView::setModel(const MessageModelPtr& model)
{
    EMChatBaseBubbleView::setModel(model);
    shown_ = model ? strippedContent(model->content) : std::string();
    // Link ranges are found in the stripped text, so their UTF-16 indices match what the label
    // shows. Highlighting with kNotFound then draws every link in its normal blue.
    links_ = detector_.matchesInString(shown_);
    highlightLinksWithIndex(kNotFound);
}

void EMChatTextBubbleView::highlightLinksWithIndex(size_t index)
{
    const platform::Color base =
        model_ && model_->isSender ? platform::Color::white() : platform::Color::black();
    platform::AttributedString text;
    // `at` is the byte end of the last run appended. Links are walked in their stored order, and a
    // plain gap run is added only when a link starts past `at`.
    size_t at = 0;  // bytes
    auto plain = [&](size_t end) {
        if (end > at) {
            text.append({shown_.substr(at, end - at), textLabelFont(), base, lineSpacing()});
        }
    };
    for (const auto& link : links_) {
        // Link ranges are UTF-16. They are converted to bytes here because substr works on the
        // UTF-8 string.
        const size_t start = byteOfUtf16(shown_, link.range.location);
        const size_t end = byteOfUtf16(shown_, link.range.end());
        plain(start);
        platform::TextRun run{shown_.substr(start, end - start), textLabelFont(),
                              isIndex(index, link.range) ? platform::Color::gray() : platform::Color::blue(),
                              lineSpacing()};
        run.underline = true;
        text.append(run);
        at = end;
    }
    plain(shown_.size());
    textLabel->setAttributedText(text);
}

ui::Size EMChatTextBubbleView::sizeThatFits(ui::Size) const
{
    platform::Size t = textSize(model_ ? model_->content : std::string());
    // The width adds three paddings (24), and the height is at least 40. Text measured at 100×17
    // gives {124, 40}.
    return {t.width + kViewPadding * 2 + kViewPadding, std::max(t.height + kViewPadding * 2, 40.0)};
}

double EMChatTextBubbleView::heightForBubbleWithObject(const MessageModel& model)
{
    return textSize(model.content).height + kViewPadding * 2;
}

void EMChatTextBubbleView::layoutSubviews()
{
    EMChatBaseBubbleView::layoutSubviews();
    const platform::Color color =
        model_ && model_->isSender ? platform::Color::white() : platform::Color::black();
    if (auto text = textLabel->attributedText()) {
        // Links keep their colour; the rest follows the side.
        for (auto& run : text->runs) {
            if (!run.underline) {
                run.color = color;
            }
        }
        textLabel->setAttributedText(*text);
    }
    textLabel->setTextColor(color);
    textLabel->setFrame(contentRect());
}

bool EMChatTextBubbleView::isIndex(size_t index, platform::Utf16Span range)
{
    return index != kNotFound && index > range.location && index < range.end();
}

size_t EMChatTextBubbleView::characterIndexAtPoint(ui::Point point) const
{
    if (!bounds().contains(textLabel->convertPointToView(point, this)) || !textLabel->bounds().contains(point)) {
        return kNotFound;
    }
    auto text = textLabel->attributedText();
    if (!text || text->empty()) {
        return kNotFound;
    }
    const std::string joined = text->text();
    // The layout answers a UTF-8 byte offset into the joined runs, or a negative value for no hit.
    // That offset is turned into the UTF-16 index used by the link ranges.
    int byte = platform::characterIndexAtPoint(*text, textLabel->width(), point, platform::LineBreakMode::CharWrap);
    if (byte < 0) {
        return kNotFound;
    }
    return utf16OfByte(joined, size_t(byte));
}

void EMChatTextBubbleView::bubbleViewPressed(ui::GestureRecognizer& recognizer)
{
    const size_t index = characterIndexAtPoint(recognizer.locationInView(textLabel.get()));
    // Any pressed-link grey is cleared first. The base tap event is not sent, so a tap outside
    // every link routes nothing.
    highlightLinksWithIndex(kNotFound);
    for (const auto& link : links_) {
        if (isIndex(index, link.range)) {
            // Only the first link containing the index is routed, with both the message and the
            // link's URL.
            routerEventWithName(kRouterEventTextURLTapEventName, {{"message", model_}, {"url", link.url}});
            return;
        }
    }
}

// ---- Image and video ------------------------------------------------------------

EMChatImageBubbleView::EMChatImageBubbleView(ui::Rect frame) : EMChatBaseBubbleView(frame)
{
    imageView = std::make_shared<ui::ImageView>();
    addSubview(imageView);
}

ui::Size EMChatImageBubbleView::bubbleSize(platform::Size size)
{
    double w = size.width, h = size.height;
    // A missing dimension is treated as a 120×120 square.
    if (w == 0 || h == 0) {
        w = h = 120;
    }
    // Wide pictures get a fixed width of 141 and a height scaled to 120 wide plus 16; 240×120
    // gives {141, 76}. Square or tall ones get a height of 136 and a width scaled to 120 tall plus
    // 21; 120×240 gives {81, 136}.
    if (w > h) {
        return {141, h * 120 / w + 16};
    }
    return {w * 120 / h + 21, 136};
}

void EMChatImageBubbleView::setModel(const MessageModelPtr& model)
{
    EMChatBaseBubbleView::setModel(model);
    if (!model) {
        return;
    }
    // Senders show the full image and receivers the thumbnail. Either falls back to the full
    // image, then to the failure picture.
    platform::ImagePtr image = model->isSender ? model->image : model->thumbnailImage;
    if (!image) {
        image = model->image;
    }
    if (!image) {
        image = platform::Image::named("imageDownloadFail.png");
    }
    imageView->setImage(image);
}

ui::Size EMChatImageBubbleView::sizeThatFits(ui::Size) const
{
    return bubbleSize(model_ ? model_->size : platform::Size());
}

double EMChatImageBubbleView::heightForBubbleWithObject(const MessageModel& model)
{
    const double w = model.size.width, h = model.size.height;
    // Matches bubbleSize's height: a zero dimension or a square or tall picture gives 136, and a
    // wide one its scaled height plus 16.
    return w > h && w != 0 && h != 0 ? h * 120 / w + 16 : 136;
}

void EMChatImageBubbleView::layoutSubviews()
{
    EMChatBaseBubbleView::layoutSubviews();
    imageView->setFrame(contentRect());
}

void EMChatImageBubbleView::bubbleViewPressed(ui::GestureRecognizer&)
{
    routeWithMessage(kRouterEventImageBubbleTapEventName);
}

EMChatVideoBubbleView::EMChatVideoBubbleView(ui::Rect frame) : EMChatImageBubbleView(frame)
{
    videoPlayButton = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, 50, 50));
    videoPlayButton->setBackgroundImage(platform::Image::named("chat_video_play.png"), ui::ControlStateNormal);
    videoPlayButton->setAccessibilityLabel("chat_video_play");
    videoPlayButton->addAction(ui::ControlEventTouchUpInside, [this](ui::Control& c) { playVideoAction(c); });
    addSubview(videoPlayButton);
    durationLabel = std::make_shared<ui::Label>();
    durationLabel->setFont(platform::Font::systemFont(11));
    durationLabel->setTextColor(ui::Color::white());
    durationLabel->setTextAlignment(platform::TextAlignment::Center);
    durationLabel->setBackgroundColor(ui::Color{0, 0, 0, 0.45});
    durationLabel->setCornerRadius(3);
    durationLabel->setClipsToBounds(true);
    durationLabel->setUserInteractionEnabled(false);
    durationLabel->setHidden(true);
    addSubview(durationLabel);
}

std::string EMChatVideoBubbleView::durationText(int64_t seconds)
{
    // Negative lengths show as 0:00. Minutes are not folded into hours: 64 gives "1:04" and 3725
    // gives "62:05".
    const int64_t whole = std::max<int64_t>(0, seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60));
    return text;
}

void EMChatVideoBubbleView::setModel(const MessageModelPtr& model)
{
    EMChatImageBubbleView::setModel(model);
    // A time of zero or less counts as unknown, so the label is hidden and emptied.
    const bool known = model && model->time > 0;
    durationLabel->setHidden(!known);
    durationLabel->setText(known ? durationText(model->time) : std::string());
    // The label's width depends on its new text, so layout must run again.
    setNeedsLayout();
}

void EMChatVideoBubbleView::layoutSubviews()
{
    EMChatImageBubbleView::layoutSubviews();
    videoPlayButton->setCenter({width() / 2, height() / 2});
    // In the picture's lower right corner.
    const ui::Rect content = contentRect();
    // The label's width is its text width rounded up plus 8. For a content maxX of 133 and text
    // 20.3 wide, the width is 29 and x is 100, 4 points in from the edge.
    const double labelWidth = std::ceil(durationLabel->sizeThatFits({content.width(), 16}).width) + 8;
    durationLabel->setFrame(ui::Rect(content.maxX() - labelWidth - 4, content.maxY() - 16 - 4, labelWidth, 16));
}

void EMChatVideoBubbleView::playVideoAction(ui::Control&)
{
    // Holds the view's shared pointer while the router event is sent.
    auto keep = sharedView();
    routeWithMessage(kRouterEventChatCellVideoTapEventName);
}

// ---- Voice ----------------------------------------------------------------------

EMChatAudioBubbleView::EMChatAudioBubbleView(ui::Rect frame) : EMChatBaseBubbleView(frame)
{
    animationImageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 25, 25));
    animationImageView->setAnimationDuration(1.0);
    addSubview(animationImageView);
    timeLabel = std::make_shared<ui::Label>(ui::Rect(0, 0, 30, 15));
    timeLabel->setFont(platform::Font::boldSystemFont(14));
    timeLabel->setTextAlignment(platform::TextAlignment::Center);
    timeLabel->setTextColor(platform::Color::gray());
    timeLabel->setBackgroundColor(platform::Color::clear());
    addSubview(timeLabel);
    isReadView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 10, 10));
    isReadView->setCornerRadius(5);
    isReadView->setClipsToBounds(true);
    isReadView->setBackgroundColor(platform::Color::red());
    addSubview(isReadView);
    for (int i = 0; i < 4; ++i) {
        // Four animation frames per side, in order, are used by setModel for the playing
        // animation.
        senderAnimationImages.push_back(platform::Image::named("chat_sender_audio_playing_00" + std::to_string(i)));
        recevierAnimationImages.push_back(platform::Image::named("chat_receiver_audio_playing00" + std::to_string(i)));
    }
}

void EMChatAudioBubbleView::setModel(const MessageModelPtr& model)
{
    EMChatBaseBubbleView::setModel(model);
    if (!model) {
        return;
    }
    // The length is truncated to whole seconds with an apostrophe: 5.7 shows "5'".
    timeLabel->setText(std::to_string(int(model->time)) + "'");
    if (model->isSender) {
        animationImageView->setImage(platform::Image::named("chat_sender_audio_playing_full"));
        animationImageView->setAnimationImages(senderAnimationImages);
        isReadView->setHidden(true);
    } else {
        animationImageView->setImage(platform::Image::named("chat_receiver_audio_playing_full"));
        animationImageView->setAnimationImages(recevierAnimationImages);
        // The red dot marks a received message not yet played. It is always hidden for the sender.
        isReadView->setHidden(model->isPlayed);
    }
    // The animation is set from isPlaying on every model change, so a reused bubble never keeps a
    // previous message's playing state.
    if (model->isPlaying) {
        startAudioAnimation();
    } else {
        stopAudioAnimation();
    }
}

void EMChatAudioBubbleView::layoutSubviews()
{
    EMChatBaseBubbleView::layoutSubviews();
    const double midY = height() / 2;
    if (model_ && model_->isSender) {
        // Sender: the icon sits against the right edge inside the pointer, and the time label 35
        // points to its left (30 wide plus a 5-point gap). In an 81-wide bubble the icon's x is 43
        // and the label's x is 8.
        animationImageView->setFrame(ui::Rect(width() - kArrowWidth - 25 - kViewPadding, midY - 12.5, 25, 25));
        timeLabel->setFrame(ui::Rect(animationImageView->x() - 35, midY - 7.5, 30, 15));
    } else {
        animationImageView->setImage(platform::Image::named("chat_receiver_audio_playing_full"));
        animationImageView->setFrame(ui::Rect(kArrowWidth + kViewPadding, midY - 12.5, 25, 25));
        // Receiver: the icon starts at 13, past the pointer and padding, and the time label 10
        // points after it at 48. The unread dot, at 73, overlaps the label's right end and rises 5
        // points above the bubble.
        timeLabel->setFrame(ui::Rect(kArrowWidth + kViewPadding + 25 + 10, midY - 7.5, 30, 15));
        isReadView->setFrame(ui::Rect(timeLabel->x() + timeLabel->width() - 5, -5, 10, 10));
    }
}

void EMChatAudioBubbleView::bubbleViewPressed(ui::GestureRecognizer&)
{
    routeWithMessage(kRouterEventAudioBubbleTapEventName);
}

void EMChatAudioBubbleView::startAudioAnimation()
{
    animationImageView->startAnimating();
}

void EMChatAudioBubbleView::stopAudioAnimation()
{
    animationImageView->stopAnimating();
}

// ---- Location -------------------------------------------------------------------

EMChatLocationBubbleView::EMChatLocationBubbleView(ui::Rect frame) : EMChatBaseBubbleView(frame)
{
    locationImageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 95, 95));
    addSubview(locationImageView);
    addressLabel = std::make_shared<ui::Label>();
    addressLabel->setFont(addressFont());
    addressLabel->setTextColor(platform::Color::white());
    addressLabel->setNumberOfLines(0);
    addressLabel->setBackgroundColor(platform::Color::clear());
    locationImageView->addSubview(addressLabel);
}

void EMChatLocationBubbleView::setModel(const MessageModelPtr& model)
{
    EMChatBaseBubbleView::setModel(model);
    // The preview picture is set even for a null model, which leaves the address empty.
    locationImageView->setImage(stretched("chat_location_preview", 10, 10));
    addressLabel->setText(model ? model->address : std::string());
}

double EMChatLocationBubbleView::addressHeight()
{
    // Two lines of the address's font, and at least 25 points.
    return std::max(25.0, 2 * addressFont().lineHeight());
}

ui::Size EMChatLocationBubbleView::sizeThatFits(ui::Size) const
{
    // The address is measured within 130 points wide and at most addressHeight tall, matching the
    // label's two lines.
    platform::Size a =
        platform::measureText(model_ ? model_->address : std::string(), addressFont(), {130, addressHeight()});
    // The picture holds the address with 5 points on either side, so the
    // address is never cut on the right.
    return {std::max(a.width + 2 * kAddressInset, 95.0) + kArrowWidth + 2 * kViewPadding, 111};
}

void EMChatLocationBubbleView::layoutSubviews()
{
    EMChatBaseBubbleView::layoutSubviews();
    locationImageView->setFrame(contentRect());
    const double height = addressHeight();
    // The address is pinned to the picture's bottom, inset by kAddressInset on each side. In a
    // 111-tall bubble the picture is 95 tall, so an addressHeight of 25 puts the label's y at 65.
    addressLabel->setFrame(ui::Rect(kAddressInset, locationImageView->height() - kAddressInset - height,
                                    locationImageView->width() - 2 * kAddressInset, height));
}

void EMChatLocationBubbleView::bubbleViewPressed(ui::GestureRecognizer&)
{
    routeWithMessage(kRouterEventLocationBubbleTapEventName);
}

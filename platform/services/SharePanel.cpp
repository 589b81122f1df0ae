/*
 * Builds and runs the share panel: ShareService::presentSharePanel drops targets hidden as not
 * installed and shows a SharePanel, whose buttons are the targets in order followed by the cancel
 * button. A tap on a target is noted in reportClicked; once the panel is dismissed,
 * reportDidDismiss lets the delegate edit a copy of the content and passes it to shareChosen,
 * which marks a share in progress. finishShare then ends that share and posts the delegate's
 * onShareFinished to the main run loop. The service's share state is read and written under its
 * mutex, and call-log lines are recorded outside it.
 */
#include "platform/services/SharePanel.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/FloatingTie.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

constexpr double kTile = 76;
constexpr double kTitleHeight = 44;
constexpr double kCancelHeight = 50;
constexpr int kColumns = 4;

// Mark colour per panel name; any unknown name gets gray.
Color colourOf(const std::string& name)
{
    if (name == kSharePlatformSina) {
        return Color::rgb(230, 22, 45);
    }
    if (name == kSharePlatformWeChatSession || name == kSharePlatformWeChatTimeline) {
        return Color::rgb(9, 187, 7);
    }
    if (name == kSharePlatformQQ || name == kSharePlatformQzone) {
        return name == kSharePlatformQQ ? Color::rgb(18, 150, 219) : Color::rgb(255, 190, 0);
    }
    return Color::gray();
}

}  // namespace

// Linear scan of the five panel names; when nothing matches it returns false and leaves `platform`
// untouched.
bool sharePlatformNamed(const std::string& name, SharePlatform& platform)
{
    static const std::pair<const char*, SharePlatform> names[] = {
        {kSharePlatformSina, SharePlatform::Weibo},
        {kSharePlatformWeChatSession, SharePlatform::WeChatSession},
        {kSharePlatformWeChatTimeline, SharePlatform::WeChatTimeline},
        {kSharePlatformQQ, SharePlatform::QQ},
        {kSharePlatformQzone, SharePlatform::Qzone},
    };
    for (const auto& [n, p] : names) {
        if (name == n) {
            platform = p;
            return true;
        }
    }
    return false;
}

SharePanel::SharePanel(ShareContent content, std::vector<std::string> platformNames,
                       std::weak_ptr<ShareDelegate> delegate)
    : OverlayPanel(ui::Screen::bounds()),
      content_(std::move(content)),
      names_(std::move(platformNames)),
      delegate_(std::move(delegate))
{
    // Buttons are added in the order of names_, so button i below names_.size() is target
    // names_[i]; cancel is added last, and its index equals names_.size().
    for (const auto& name : names_) {
        addButtonWithTitle(titleOf(name));
    }
    setCancelButtonIndex(addButtonWithTitle("取消"));
    setBackgroundColor(Color::black().withAlpha(0.4));
}

std::string SharePanel::titleOf(const std::string& platformName)
{
    if (platformName == kSharePlatformSina) {
        return "新浪微博";
    }
    if (platformName == kSharePlatformWeChatSession) {
        return "微信好友";
    }
    if (platformName == kSharePlatformWeChatTimeline) {
        return "微信朋友圈";
    }
    if (platformName == kSharePlatformQQ) {
        return "QQ";
    }
    if (platformName == kSharePlatformQzone) {
        return "QQ空间";
    }
    return platformName;
}

void SharePanel::show(const ui::FloatOwner& owner)
{
    enterOverlay(owner);
}

void SharePanel::rebuild()
{
    removeAllSubviews();
    panel_ = std::make_shared<ui::View>();
    panel_->setBackgroundColor(Color::rgb(242, 242, 242));
    addSubview(panel_);
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setText("分享到");
    titleLabel_->setFont(Font::systemFont(15));
    titleLabel_->setTextColor(Color::rgb(101, 101, 101));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    panel_->addSubview(titleLabel_);
    buttons_.clear();
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = makeButton(i, Font::systemFont(i == cancelIndex_ ? 17 : 12));
        if (i == cancelIndex_) {
            button->setBackgroundColor(Color::white());
            button->setTitleColor(Color::rgb(51, 51, 51));
        } else {
            // A coloured round mark above the target's name.
            const std::string& name = names_[size_t(i)];
            button->setTitleColor(Color::rgb(51, 51, 51));
            // With kTile at 76 the title starts 52 points down, just below the mark, which spans 6
            // to 50.
            button->setTitleEdgeInsets({kTile - 24, 0, 0, 0});
            // Centred horizontally at x = (76 - 44) / 2 = 16; a corner radius of 22 on a 44 square
            // makes the mark a circle.
            auto mark = std::make_shared<ui::Label>(ui::Rect((kTile - 44) / 2, 6, 44, 44));
            mark->setBackgroundColor(colourOf(name));
            mark->setCornerRadius(22);
            mark->setClipsToBounds(true);
            mark->setUserInteractionEnabled(false);
            mark->setTextColor(Color::white());
            mark->setFont(Font::boldSystemFont(13));
            mark->setTextAlignment(TextAlignment::Center);
            std::string title = titleOf(name);
            // Short mark text for four targets; qq and unknown names fall back to their full
            // title.
            mark->setText(name == kSharePlatformSina             ? "微博"
                          : name == kSharePlatformWeChatTimeline ? "朋友圈"
                          : name == kSharePlatformQzone          ? "空间"
                          : name == kSharePlatformWeChatSession  ? "微信"
                                                                 : title);
            mark->setAccessibilityLabel(" ");
            button->addSubview(mark);
        }
        buttons_.push_back(button);
        panel_->addSubview(button);
    }
    setNeedsLayout();
    layoutSubviews();
}

void SharePanel::layoutSubviews()
{
    if (!panel_) {
        return;
    }
    ui::Rect b = bounds();
    // Every button except the last one, which is cancel, is a target placed in the grid.
    int targets = numberOfButtons() - 1;
    // Rows round up, with at least one: 5 targets give (5 + 3) / 4 = 2 rows.
    int rows = std::max(1, (targets + kColumns - 1) / kColumns);
    // Equal gaps around four tiles: on a screen 320 wide, gap = (320 - 304) / 5 = 3.2.
    double gap = (b.width() - kColumns * kTile) / (kColumns + 1);
    // Title, rows of tile plus 10, a margin of 10 and cancel: with 2 rows, 44 + 172 + 10 + 50 =
    // 276, and the panel sits against the bottom edge.
    double height = kTitleHeight + rows * (kTile + 10) + 10 + kCancelHeight;
    panel_->setFrame(ui::Rect(0, b.height() - height, b.width(), height));
    titleLabel_->setFrame(ui::Rect(0, 0, b.width(), kTitleHeight));
    for (int i = 0; i < targets && size_t(i) < buttons_.size(); ++i) {
        // Row-major grid: in that example the fifth target (i = 4) goes to column 0 of row 1, at x
        // = 3.2 and y = 44 + 86 = 130.
        double x = gap + (i % kColumns) * (kTile + gap);
        double y = kTitleHeight + (i / kColumns) * (kTile + 10);
        buttons_[size_t(i)]->setFrame(ui::Rect(x, y, kTile, kTile));
    }
    if (cancelIndex_ >= 0 && size_t(cancelIndex_) < buttons_.size()) {
        buttons_[size_t(cancelIndex_)]->setFrame(ui::Rect(0, height - kCancelHeight, b.width(), kCancelHeight));
    }
}

void SharePanel::touchesEnded(const std::vector<ui::Touch>& touches, const ui::Event& event)
{
    // A touch that ends outside the panel's frame, on the dimmed backdrop, acts like a tap on
    // cancel.
    if (!touches.empty() && panel_ && !panel_->frame().contains(touches.front().locationInView(this))) {
        tapButton(cancelIndex_);
    }
}

void SharePanel::reportClicked(int index)
{
    // Cancel is stored as -1 so that reportDidDismiss hands nothing on.
    chosen_ = index == cancelIndex_ ? -1 : index;
}

void SharePanel::reportDidDismiss(int index)
{
    // Nothing is shared when the panel closed through cancel or with an index that is not a
    // target.
    if (chosen_ < 0 || size_t(chosen_) >= names_.size()) {
        return;
    }
    std::string name = names_[size_t(chosen_)];
    // The delegate edits a copy, so content_ stays as it was given.
    ShareContent content = content_;
    if (auto delegate = delegate_.lock()) {
        delegate->onSharePlatformChosen(name, content);
    }
    // The delegate itself goes to the service so that finishShare can later report to it.
    ShareService::shared().shareChosen(name, std::move(content), delegate_);
}

// ---- ShareService: the panel and the shares ----

void ShareService::presentSharePanel(ui::ViewController* presenter, const std::string& appKey, ShareContent content,
                                     const std::vector<std::string>& platformNames,
                                     std::weak_ptr<ShareDelegate> delegate)
{
    std::vector<std::string> shown;
    {
        std::lock_guard lock(mutex_);
        for (const auto& name : platformNames) {
            SharePlatform platform;
            // Names that are unknown, or whose target is not hidden, stay in the list in their
            // given order.
            if (sharePlatformNamed(name, platform) && hidden_.count(platform)) {
                continue;
            }
            shown.push_back(name);
        }
    }
    log.record("presentSharePanel " + appKey + " " + std::to_string(shown.size()) + " targets");
    auto panel = std::make_shared<SharePanel>(std::move(content), std::move(shown), std::move(delegate));
    panel->show(presenter ? ui::FloatOwner::screen(*presenter) : ui::FloatOwner::frontScreen());
}

void ShareService::shareChosen(const std::string& platformName, ShareContent content,
                               std::weak_ptr<ShareDelegate> delegate)
{
    // The text is taken before content is moved into lastContent_, so the log line can still use
    // it.
    std::string text = content.text;
    {
        std::lock_guard lock(mutex_);
        // A new choice replaces any share still in progress, including its delegate.
        sharing_ = true;
        lastPlatform_ = platformName;
        lastContent_ = std::move(content);
        shareDelegate_ = std::move(delegate);
    }
    log.record("share " + platformName + " " + text);
}

bool ShareService::finishShare(ShareOutcome outcome)
{
    ShareResponse response;
    std::weak_ptr<ShareDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        // Clearing sharing_ and the delegate under the lock makes a second call return false and
        // report nothing.
        if (!sharing_) {
            return false;
        }
        sharing_ = false;
        delegate = shareDelegate_;
        shareDelegate_.reset();
        response.responseCode = outcome == ShareOutcome::Ok       ? kShareSucceeded
                                : outcome == ShareOutcome::Cancel ? kShareCancelled
                                                                  : kShareFailed;
        // data has a single key, the chosen panel name, mapped to the share text; platformName()
        // reads that key back.
        response.data[lastPlatform_] = lastContent_.text;
        response.message = outcome == ShareOutcome::Ok       ? "分享成功"
                           : outcome == ShareOutcome::Cancel ? "分享取消"
                                                             : "分享失败";
    }
    log.record("finishShare " + std::to_string(response.responseCode));
    // The delegate is held weakly; if it is gone by the time the main loop runs this, the result
    // is dropped.
    RunLoop::main().post([delegate, response] {
        if (auto d = delegate.lock()) {
            d->onShareFinished(response);
        }
    });
    return true;
}

bool ShareService::isSharing() const
{
    std::lock_guard lock(mutex_);
    return sharing_;
}

std::string ShareService::lastSharePlatform() const
{
    std::lock_guard lock(mutex_);
    return lastPlatform_;
}

ShareContent ShareService::lastShareContent() const
{
    std::lock_guard lock(mutex_);
    return lastContent_;
}

void ShareService::resetShares()
{
    std::lock_guard lock(mutex_);
    // A finish already posted to the main loop still reaches its delegate.
    sharing_ = false;
    lastPlatform_.clear();
    lastContent_ = ShareContent();
    shareDelegate_.reset();
}

}  // namespace platform

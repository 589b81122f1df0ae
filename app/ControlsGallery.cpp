/*
 * Builds a gallery of shared controls: a list screen whose rows each push one demo page for
 * pull-to-refresh, elastic refresh, popups, a multi-photo picker, an expanding input, rich text
 * and a share panel. Each page builds its views in viewDidLoad, registers itself as delegate or
 * data source through a weak pointer taken from sharedController(), and reports what the user did
 * in a status label. Callbacks that outlive the tap, such as timers, popup replies and picker
 * results, capture only a weak pointer and return quietly once the page is gone.
 * makeControlsGallery prepares the popup overlay before creating the list, and
 * registerControlsGallery makes the list reachable by name.
 */
#include "app/ControlsGallery.h"

#include <string>
#include <vector>

#include "foundation/routes/ScreenRegistry.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/RegexMatcher.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/ElasticRefreshView.h"
#include "platform/ui/ExpandingTextView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/MultiPhotoPicker.h"
#include "platform/ui/PopupAlert.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/PopupSheet.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/RowHeightCache.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextUtil.h"

namespace runner {

namespace {

using platform::Color;
using platform::Font;
using ui::Rect;

// Page background shared by the list-style pages and the elastic previews.
const Color kBackground = Color::rgb(242, 242, 242);
const Color kLinkColor = Color::rgb(87, 107, 149);
const Color kAccent = Color::rgb(248, 215, 28);

// A two-line grey label inset 15 points on each side, so its width is the view width minus 30; a
// 375-point view gives 345.
std::shared_ptr<ui::Label> statusLabel(double y, double width)
{
    auto label = std::make_shared<ui::Label>(Rect(15, y, width - 30, 40));
    label->setFont(Font::systemFont(14));
    label->setTextColor(Color::rgb(101, 101, 101));
    label->setNumberOfLines(2);
    return label;
}

// A 44-point-high accent button with the same 15-point side insets as statusLabel, so buttons and
// status lines line up.
std::shared_ptr<ui::Button> actionButton(const std::string& title, double y, double width)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, Rect(15, y, width - 30, 44));
    button->setTitle(title);
    button->setTitleColor(Color::rgb(51, 51, 51));
    button->setBackgroundColor(kAccent);
    button->setCornerRadius(6);
    return button;
}

// A reply line as the forum and comment cells compose it, with the owner
// picture after the replier and both names as links.
std::shared_ptr<platform::RichTextContainer> replyLine(const std::string& name, const std::string& target,
                                                       const std::string& content, bool owner, double width)
{
    // The owner tag is an inline image marker of name, width and height that the regex below turns
    // into a 30×15 image run; an empty target drops the reply-to word and its name.
    std::string text = name + (owner ? "[pomar_community_detailOwner,30,15]" : "") +
                       (target.empty() ? "" : "回复" + target) + ":" + content;
    auto c = std::make_shared<platform::RichTextContainer>(text, width);
    // Captures the image name, the width and the height; the static matcher is built once and
    // reused by every call.
    static const platform::RegexMatcher tags("\\[(\\w+?),(\\d+?),(\\d+?)\\]");
    for (const auto& m : tags.matchesInText(text)) {
        // A number that does not parse gives 0, so a malformed tag still becomes an image run, of
        // zero size.
        double w = double(platform::RegexMatcher::integerValue(m.groups[2]).value_or(0));
        double h = double(platform::RegexMatcher::integerValue(m.groups[3]).value_or(0));
        // Every tag in the text becomes an image, including a tag typed into the content, as in
        // the third demo line.
        c->addImageRun(m.range(), m.groups[1], {w, h});
    }
    // The plain font covers the whole text first; the bold and link runs after it cover only the
    // names.
    c->addTextRun({0, ui::utf16Length(text)}, Font::systemFont(13));
    c->addTextRun({0, ui::utf16Length(name)}, Font::boldSystemFont(13));
    c->addLinkRun({0, ui::utf16Length(name)}, std::string("10001"), kLinkColor);
    if (!target.empty()) {
        // Offset of the target name: the UTF-16 length of everything before the reply-to word,
        // plus 2 for that two-character word. With name "AB", no tag and target "C", the text is
        // "AB回复C:…", so the target starts at 4.
        size_t at = ui::utf16Length(text.substr(0, text.find("回复" + target))) + 2;
        c->addTextRun({at, ui::utf16Length(target)}, Font::boldSystemFont(13));
        c->addLinkRun({at, ui::utf16Length(target)}, std::string("10002"), kLinkColor);
    }
    return c;
}

// --- Pull-down and load-more ----------------------------------------------------

class PullPage : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // The class name the runner and its scripts use to identify this page.
    std::string className() const override { return "GalleryPullPage"; }
    void viewDidLoad() override
    {
        setTitle("下拉刷新");
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        table_ = std::make_shared<ui::TableView>(view()->bounds());
        table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        table_->setBackgroundColor(kBackground);
        table_->registerClass<ui::TableViewCell>("Row");
        // The table holds its data source and delegate only weakly, so the page itself must
        // already be owned by a shared_ptr when viewDidLoad runs.
        auto self = std::static_pointer_cast<PullPage>(sharedController());
        table_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        table_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
        table_->setTableFooterView(std::make_shared<ui::View>());
        view()->addSubview(table_);
        // The controls keep their closures, so those closures capture only a weak pointer and do
        // not keep the page alive.
        std::weak_ptr<PullPage> weak = self;
        header_ = ui::PullRefreshControl::attachTo(*table_, [weak] {
            if (auto page = weak.lock()) {
                page->load(true);
            }
        });
        footer_ = ui::LoadMoreControl::attachTo(*table_, [weak] {
            if (auto page = weak.lock()) {
                page->load(false);
            }
        });
    }
    // A page of replies arrives a second later; the third page is the last.
    void load(bool first)
    {
        // Each call replaces timer_ with a new posted reply after 1.5 seconds; the closure checks
        // that the page still exists before touching it.
        std::weak_ptr<PullPage> weak = std::static_pointer_cast<PullPage>(sharedController());
        timer_ = platform::RunLoop::main().postDelayed(1.5, [weak, first] {
            auto page = weak.lock();
            if (!page) {
                return;
            }
            // A refresh resets to one page and a load-more adds one, so the rows go 4, 8, 12.
            page->pages_ = first ? 1 : page->pages_ + 1;
            page->header_->stopRefreshing();
            // Once the third page is in, the footer is told that no more pages follow.
            page->footer_->pageDidLoad(page->pages_ >= 3);
            page->table_->reloadData();
        });
    }
    // Four rows per loaded page; the table starts with one page because pages_ starts at 1.
    int numberOfRowsInSection(ui::TableView&, int) override { return pages_ * 4; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override
    {
        auto cell = t.dequeueReusableCell("Row", p);
        // Rows are numbered from 1, so row index 0 shows the first reply.
        cell->textLabel()->setText("第" + std::to_string(p.row + 1) + "条回复");
        return cell;
    }

private:
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::PullRefreshControl> header_;
    std::shared_ptr<ui::LoadMoreControl> footer_;
    platform::TimerPtr timer_;
    int pages_ = 1;
};

// --- Elastic pull ---------------------------------------------------------------------

class ElasticPage : public ui::ViewController,
                    public ui::TableViewDataSource,
                    public ui::TableViewDelegate,
                    public ui::ElasticRefreshViewDelegate {
public:
    std::string className() const override { return "GalleryElasticPage"; }
    void viewDidLoad() override
    {
        setTitle("弹性刷新");
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        table_ = std::make_shared<ui::TableView>(view()->bounds());
        table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        table_->registerClass<ui::TableViewCell>("Row");
        auto self = std::static_pointer_cast<ElasticPage>(sharedController());
        table_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        table_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
        table_->setTableFooterView(std::make_shared<ui::View>());
        view()->addSubview(table_);
        // The refresh drop is a subview of the table and moves only when this page forwards the
        // table's scroll and drag events to it.
        slime_ = std::make_shared<ui::ElasticRefreshView>();
        slime_->setDelegate(std::weak_ptr<ui::ElasticRefreshViewDelegate>(self));
        slime_->topInset = 0;
        slime_->vanishesWhenPulledBack = true;
        // Body, skin and shadow all share one grey, so the drop draws in a single colour.
        slime_->bodyColor = slime_->skinColor = slime_->shadowColor = Color::gray();
        slime_->lineWidth = 1.0;
        slime_->shadowBlur = 4.0;
        slime_->setBackgroundColor(kBackground);
        table_->addSubview(slime_);
        // Below the rows, the drop as it looks while a finger holds the pull.
        double w = view()->bounds().width();
        // A static preview placed 330 points down inside the table; its content size equals its
        // frame, so it does not scroll by itself.
        preview_ = std::make_shared<ui::ScrollView>(Rect(0, 330, w, 180));
        preview_->setContentSize({w, 180});
        preview_->setBackgroundColor(kBackground);
        auto held = std::make_shared<ui::ElasticRefreshView>();
        held->bodyColor = held->skinColor = held->shadowColor = Color::gray();
        preview_->addSubview(held);
        // The offset is set before the held drop is told about a scroll, so the drop draws as if
        // pulled down 70 points.
        preview_->setContentOffset({0, -70});
        held->scrollViewDidScroll();
        auto caption = std::make_shared<ui::Label>(Rect(0, 60, w, 20));
        caption->setText("下拉中的弹性水滴");
        caption->setFont(Font::systemFont(12));
        caption->setTextColor(Color::rgb(155, 155, 155));
        caption->setTextAlignment(platform::TextAlignment::Center);
        preview_->addSubview(caption);
        table_->addSubview(preview_);
    }
    // Forwarding these two events is what drives the drop; without them it never grows or triggers
    // a refresh.
    void scrollViewDidScroll(ui::ScrollView&) override { slime_->scrollViewDidScroll(); }
    void scrollViewDidEndDragging(ui::ScrollView&, bool) override { slime_->scrollViewDidEndDragging(); }
    void onElasticRefresh(ui::ElasticRefreshView& view) override
    {
        // The timer holds the refresh view only weakly, so endRefresh is skipped if the view is
        // gone before 1.5 seconds pass.
        std::weak_ptr<ui::ElasticRefreshView> weak = std::static_pointer_cast<ui::ElasticRefreshView>(view.sharedView());
        timer_ = platform::RunLoop::main().postDelayed(1.5, [weak] {
            if (auto v = weak.lock()) {
                v->endRefresh();
            }
        });
    }
    // A fixed six rows, enough to scroll and pull against.
    int numberOfRowsInSection(ui::TableView&, int) override { return 6; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override
    {
        auto cell = t.dequeueReusableCell("Row", p);
        cell->textLabel()->setText("会话 " + std::to_string(p.row + 1));
        return cell;
    }

private:
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::ElasticRefreshView> slime_;
    std::shared_ptr<ui::ScrollView> preview_;
    platform::TimerPtr timer_;
};

// --- Popups -----------------------------------------------------------------------------

class PopupPage : public ui::ViewController {
public:
    std::string className() const override { return "GalleryPopupPage"; }
    void viewDidLoad() override
    {
        setTitle("弹出菜单");
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        view()->setBackgroundColor(kBackground);
        double w = view()->bounds().width();
        status_ = statusLabel(130, w);
        view()->addSubview(status_);
        // Shared by both button actions and by the popup callbacks nested inside them, so neither
        // the buttons nor the popups own the page.
        std::weak_ptr<PopupPage> weak = std::static_pointer_cast<PopupPage>(sharedController());
        auto sheet = actionButton("显示菜单", 20, w);
        sheet->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            ui::PopupSheet::create("选择照片", {"从相册选取", "拍照"}, [weak](ui::PopupSheet& s, int index) {
                if (auto page = weak.lock()) {
                    // The cancel index is checked first, because only other indexes are valid
                    // positions in the sheet's choices.
                    page->status_->setText(index == ui::PopupSheet::kCancelIndex
                                               ? std::string("取消了菜单")
                                               : "选择了: " + s.choices()[size_t(index)].title);
                }
            })->show();
        });
        view()->addSubview(sheet);
        auto alert = actionButton("显示提示框", 75, w);
        alert->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            ui::PopupAlert::create("提示", "你的举报已提交审核,我们会尽快处理,感谢你的支持",
                                   [weak](ui::PopupAlert&, int index) {
                                       if (auto page = weak.lock()) {
                                           // Any index other than the confirm index counts as
                                           // closing the alert.
                                           page->status_->setText(index == ui::PopupAlert::kConfirmIndex ? "确认了提示"
                                                                                                          : "关闭了提示");
                                       }
                                   })
                ->show();
        });
        view()->addSubview(alert);
    }

private:
    std::shared_ptr<ui::Label> status_;
};

// --- Multi-photo picker -------------------------------------------------------------

class PickerPage : public ui::ViewController, public ui::MultiPhotoPickerDelegate {
public:
    std::string className() const override { return "GalleryPickerPage"; }
    void viewDidLoad() override
    {
        setTitle("多图选择");
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        view()->setBackgroundColor(Color::white());
        double w = view()->bounds().width();
        // The status line sits below the 44-point button placed at y 20.
        status_ = statusLabel(75, w);
        status_->setText("最多选择三张");
        view()->addSubview(status_);
        // Holds the picked thumbnails in one row under the status line.
        strip_ = std::make_shared<ui::View>(Rect(15, 120, w - 30, 80));
        view()->addSubview(strip_);
        std::weak_ptr<PickerPage> weak = std::static_pointer_cast<PickerPage>(sharedController());
        auto open = actionButton("选择照片", 20, w);
        open->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            auto page = weak.lock();
            if (!page) {
                return;
            }
            auto picker = std::make_shared<ui::MultiPhotoPicker>();
            // The picker stops at three selected photos, matching the status hint.
            picker->maximumNumberOfSelection = 3;
            // The picker only reports to the page through this weak delegate; the page is not
            // captured strongly here either.
            picker->setPickerDelegate(std::weak_ptr<ui::MultiPhotoPickerDelegate>(page));
            page->presentViewController(picker, true);
        });
        view()->addSubview(open);
    }
    void assetPickerController(ui::MultiPhotoPicker&, const std::vector<ui::PhotoAssetPtr>& assets) override
    {
        std::weak_ptr<PickerPage> weak = std::static_pointer_cast<PickerPage>(sharedController());
        // Full-size images arrive asynchronously, so the page is looked up again when they do.
        ui::MultiPhotoPicker::fullScreenImages(assets, [weak](std::vector<platform::ImagePtr> images) {
            auto page = weak.lock();
            if (!page) {
                return;
            }
            // Each result replaces the strip's contents rather than adding to the previous pick.
            page->strip_->removeAllSubviews();
            for (size_t i = 0; i < images.size(); ++i) {
                // Tiles are 80 points wide at an 86-point pitch, leaving a 6-point gap: the third
                // tile spans x 172 to 252.
                auto tile = std::make_shared<ui::ImageView>(Rect(double(i) * 86, 0, 80, 80));
                tile->setImage(images[i]);
                tile->setContentMode(platform::ContentMode::AspectFill);
                tile->setClipsToBounds(true);
                page->strip_->addSubview(tile);
            }
            page->status_->setText("选择了" + std::to_string(images.size()) + "张照片");
        });
    }
    // Cancelling leaves the previous thumbnails in place and only changes the status text.
    void assetPickerControllerDidCancel(ui::MultiPhotoPicker&) override { status_->setText("取消了选择"); }

private:
    std::shared_ptr<ui::Label> status_;
    std::shared_ptr<ui::View> strip_;
};

// --- Expanding text input ------------------------------------------------------------

class InputPage : public ui::ViewController, public ui::ExpandingTextViewDelegate {
public:
    std::string className() const override { return "GalleryInputPage"; }
    void viewDidLoad() override
    {
        setTitle("输入框");
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        view()->setBackgroundColor(Color::white());
        double w = view()->bounds().width();
        bar_ = std::make_shared<ui::View>(Rect(0, 200, w, 55));
        bar_->setBackgroundColor(Color::rgb(241, 241, 241));
        view()->addSubview(bar_);
        // The input leaves 90 points on the right of the bar for the send button and the margins.
        input_ = std::make_shared<ui::ExpandingTextView>(Rect(15, 10, w - 90, 35));
        input_->setMinNumberOfLines(1);
        input_->setMaxNumberOfLines(5);
        input_->setFont(Font::systemFont(15));
        input_->setContentInset({0, 5, 0, 5});
        input_->setPlaceholder("都别闹，听朕说一句");
        input_->setCornerRadius(5);
        input_->setDelegate(std::weak_ptr<ui::ExpandingTextViewDelegate>(
            std::static_pointer_cast<InputPage>(sharedController())));
        bar_->addSubview(input_);
        auto send = ui::Button::create(ui::ButtonType::Custom, Rect(w - 65, 13, 50, 30));
        send->setTitle("发送");
        send->setTitleColor(Color::black());
        // A flexible top margin keeps the button a fixed distance from the bar's bottom edge as
        // the bar grows upwards.
        send->setAutoresizingMask(ui::FlexibleTopMargin);
        bar_->addSubview(send);
        // Called after the delegate is set, so the first height report already reaches
        // growingTextView.
        input_->refreshHeight();
    }
    // The bar grows upwards with the input.
    void growingTextView(ui::ExpandingTextView& view, double height) override
    {
        // d is the old height minus the new one, negative while growing. From 35 to 53 it is -18,
        // so the bar's y goes from 200 to 182 and its height from 55 to 73, keeping its bottom
        // edge fixed.
        double d = view.height() - height;
        bar_->setFrame(Rect(bar_->x(), bar_->y() + d, bar_->width(), bar_->height() - d));
    }

private:
    std::shared_ptr<ui::View> bar_;
    std::shared_ptr<ui::ExpandingTextView> input_;
};

// --- Rich text ----------------------------------------------------------------------------

class RichTextPage : public ui::ViewController, public ui::RichTextLabelDelegate {
public:
    std::string className() const override { return "GalleryRichTextPage"; }
    void viewDidLoad() override
    {
        setTitle("富文本");
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        view()->setBackgroundColor(Color::white());
        double w = view()->bounds().width();
        // The reply lines are laid out 90 points narrower than the view, from x 75, and each
        // container is measured at this width.
        double width = w - 90;
        auto self = std::static_pointer_cast<RichTextPage>(sharedController());
        std::vector<std::shared_ptr<platform::RichTextContainer>> lines{
            replyLine("小明", "", "今天的活动真不错，下次还来！", true, width),
            replyLine("小红", "小明", "我也觉得，周末一起去公园散步吧😊", false, width),
            replyLine("阿飞", "小红", "带上我 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD 还有这张图[pomar_community_detailOwner,30,15]", false,
                      width),
        };
        double y = 20;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Each label is exactly as tall as its container's measured text.
            auto label = std::make_shared<ui::RichTextLabel>(Rect(75, y, width, lines[i]->textHeight()));
            label->setTextContainer(lines[i]);
            label->setDelegate(std::weak_ptr<ui::RichTextLabelDelegate>(self));
            std::weak_ptr<RichTextPage> weak = self;
            // The tap action captures the loop index, so the status reports the line number
            // counted from 1.
            label->setTapAction([weak, i](ui::RichTextLabel&) {
                if (auto page = weak.lock()) {
                    page->status_->setText("点击了第" + std::to_string(i + 1) + "条回复");
                }
            });
            view()->addSubview(label);
            // The next line starts 8 points below this one; the status label goes 12 points under
            // the last line.
            y += lines[i]->textHeight() + 8;
        }
        status_ = statusLabel(y + 12, w);
        view()->addSubview(status_);
    }
    void richTextLabelDidTapRun(ui::RichTextLabel&, const platform::RichTextRun& run) override
    {
        // A run that carries data text is a name link, so that text is shown; image runs report
        // their name instead, and other runs change nothing.
        if (auto member = run.dataText()) {
            status_->setText("打开会员 " + *member);
        } else if (run.kind == platform::RichTextRun::Kind::Image) {
            status_->setText("点击了图片 " + run.imageName);
        }
    }

private:
    std::shared_ptr<ui::Label> status_;
};

// --- Share panel ------------------------------------------------------------------------------

class SharePage : public ui::ViewController, public platform::ShareDelegate {
public:
    std::string className() const override { return "GallerySharePage"; }
    void viewDidLoad() override
    {
        setTitle("分享");
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        view()->setBackgroundColor(kBackground);
        double w = view()->bounds().width();
        status_ = statusLabel(75, w);
        view()->addSubview(status_);
        std::weak_ptr<SharePage> weak = std::static_pointer_cast<SharePage>(sharedController());
        auto share = actionButton("分享", 20, w);
        share->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            auto page = weak.lock();
            if (!page) {
                return;
            }
            // The stand-in device has no share apps until told: this page has them all.
            auto& service = platform::ShareService::shared();
            const std::vector<platform::SharePlatform> all{
                platform::SharePlatform::Weibo, platform::SharePlatform::WeChatSession,
                platform::SharePlatform::WeChatTimeline, platform::SharePlatform::QQ, platform::SharePlatform::Qzone};
            // Marking every target as installed before hiding the uninstalled ones means none of
            // the five is hidden from the panel.
            for (auto p : all) {
                service.setInstalled(p, true);
            }
            service.hideNotInstalledPlatforms(all);
            platform::ShareContent content;
            content.text = "一起来看看这篇文章";
            content.url = "http://www.example.invalid/news?id=1&vz=1";
            // The panel reports back through the page as a weak share delegate, so a page closed
            // while the panel is open gets no callbacks.
            platform::ShareService::shared().presentSharePanel(
                page.get(), platform::ShareService::shared().appKey(), content,
                {platform::kSharePlatformSina, platform::kSharePlatformWeChatSession,
                 platform::kSharePlatformWeChatTimeline, platform::kSharePlatformQQ, platform::kSharePlatformQzone},
                std::weak_ptr<platform::ShareDelegate>(page));
        });
        view()->addSubview(share);
    }
    void onSharePlatformChosen(const std::string& name, platform::ShareContent& content) override
    {
        // The content is passed by reference, so appending the URL here changes what is shared to
        // that one platform.
        if (name == platform::kSharePlatformSina) {
            content.text += " " + content.url;
        }
        status_->setText("分享到 " + name + "，等待结果…");
    }
    void onShareFinished(const platform::ShareResponse& response) override
    {
        // Shows the numeric response code together with the platform's name.
        status_->setText("分享结果: " + std::to_string(response.responseCode) + " " + response.platformName());
    }

private:
    std::shared_ptr<ui::Label> status_;
};

// --- The list of pages --------------------------------------------------------------------

class GalleryList : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::string className() const override { return "ControlsGallery"; }
    void viewDidLoad() override
    {
        setTitle("控件");
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        table_ = std::make_shared<ui::TableView>(view()->bounds());
        table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        table_->registerClass<ui::TableViewCell>("Page");
        auto self = std::static_pointer_cast<GalleryList>(sharedController());
        table_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        table_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
        table_->setTableFooterView(std::make_shared<ui::View>());
        view()->addSubview(table_);
    }
    // The row count comes from titles(), so adding a title without a matching case in
    // didSelectRowAtIndexPath opens the share page for it.
    int numberOfRowsInSection(ui::TableView&, int) override { return int(titles().size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override
    {
        auto cell = t.dequeueReusableCell("Page", p);
        cell->textLabel()->setText(titles()[size_t(p.row)]);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override
    {
        // Deselects with animation before pushing, so the row's highlight fades while the next
        // page comes in.
        t.deselectRowAtIndexPath(p, true);
        std::shared_ptr<ui::ViewController> page;
        // The cases must follow the order of titles(); row 6 and any row past it fall through to
        // the share page.
        switch (p.row) {
        case 0:
            page = std::make_shared<PullPage>();
            break;
        case 1:
            page = std::make_shared<ElasticPage>();
            break;
        case 2:
            page = std::make_shared<PopupPage>();
            break;
        case 3:
            page = std::make_shared<PickerPage>();
            break;
        case 4:
            page = std::make_shared<InputPage>();
            break;
        case 5:
            page = std::make_shared<RichTextPage>();
            break;
        default:
            page = std::make_shared<SharePage>();
            break;
        }
        // Without a navigation controller the selection does nothing beyond the deselection.
        if (auto nav = navigationController()) {
            nav->pushViewController(page, true);
        }
    }

private:
    static const std::vector<std::string>& titles()
    {
        // A function-local static, built on first use and shared by every list instance.
        static const std::vector<std::string> t{"下拉刷新", "弹性刷新", "弹出菜单", "多图选择", "输入框", "富文本", "分享"};
        return t;
    }
    std::shared_ptr<ui::TableView> table_;
};

}  // namespace

std::shared_ptr<ui::ViewController> makeControlsGallery()
{
    // The popup overlay is prepared before the list exists, so any page's popups can be shown.
    ui::PopupOverlay::prepare();
    return std::make_shared<GalleryList>();
}

void registerControlsGallery()
{
    // The factory ignores its string argument and returns a new gallery list on each open.
    ScreenRegistry::add(kControlsGalleryName, [](const std::string&) { return makeControlsGallery(); });
}

}  // namespace runner

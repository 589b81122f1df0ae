/*
 * Implements what the short text editors share. viewDidLoad builds the table and the save button,
 * and cellForRowAtIndexPath hands each cell to the subclass's fillRow. The text view delegate
 * methods keep typing within kTypingLimit and the counter current. save checks the input against
 * the subclass's SaveRule and posts it; replied and saved then show the outcome, write the stored
 * record and close the screen after kCloseDelay. Callbacks hold the screen weakly and get the
 * editor type back through editorOf.
 */
#include "profile/editors/ShortTextEditorViewController.h"

#include <algorithm>

#include "foundation/input/TextLimit.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/text/BlankText.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/editors/StoredUserInfo.h"

namespace {

// A static cast, so only weak pointers to a ShortTextEditorViewController may be passed; an
// expired one gives null.
std::shared_ptr<ShortTextEditorViewController> editorOf(const std::weak_ptr<ui::ViewController>& weak)
{
    return std::static_pointer_cast<ShortTextEditorViewController>(weak.lock());
}

}  // namespace

std::string ShortTextEditorViewController::counterFor(const std::string& text)
{
    // With 12 characters typed against the limit of 30, the counter reads "18".
    return std::to_string(charactersLeft(text, kTypingLimit));
}

void ShortTextEditorViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    std::weak_ptr<ui::ViewController> weak = sharedController();

    const ui::Rect screen = ui::Screen::bounds();
    table_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height()),
                                             ui::TableViewStyle::Grouped);
    auto me = sharedController();
    // These pointers target the data source and delegate bases but share the controller's
    // ownership block, so no separate owner of this object is created.
    table_->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    table_->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    table_->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    // tableMade runs before the table joins the view, so a subclass can keep it in its own field.
    tableMade(table_);
    view()->addSubview(table_);

    // The button holds the screen weakly, so the bar item does not keep it alive.
    auto item = ui::BarButtonItem::withTitle("保存", [weak](ui::BarButtonItem&) {
        if (auto self = editorOf(weak)) {
            self->save();
        }
    });
    item->setTintColor(platform::Color::black());
    navigationItem().setRightBarButtonItem(item);
}

std::shared_ptr<ui::TableViewCell> ShortTextEditorViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath&)
{
    auto cell = table.dequeueReusableCell("TextCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "TextCell");
    }
    // Set on every pass, so reused and new cells look the same.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    fillRow(*cell);
    return cell;
}

void ShortTextEditorViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
}

void ShortTextEditorViewController::addToRow(ui::TableViewCell& cell, const std::shared_ptr<ui::View>& view)
{
    ui::View& content = *cell.contentView();
    // Example: content 375 wide and a view at x 10 give a width of 375 - 10 - 10 = 355. A content
    // narrower than x plus the margin gives 0, never a negative width.
    if (view->autoresizingMask() & ui::FlexibleWidth) {
        ui::Rect frame = view->frame();
        frame.size.width = std::max(0.0, content.bounds().width() - frame.x() - kSideMargin);
        view->setFrame(frame);
    }
    // A view already in this content is not added again, so refilling with the same views does no
    // harm.
    if (view->superview() != &content) {
        content.addSubview(view);
    }
}

std::shared_ptr<ui::TextView> ShortTextEditorViewController::makeInput(const std::string& text)
{
    auto field = std::make_shared<ui::TextView>(ui::Rect(10, 3, ui::Screen::bounds().width() - 20, 50));
    field->setFont(platform::Font::systemFont(15));
    field->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    field->setBackgroundColor(platform::Color::clear());
    field->setDelegate(
        std::shared_ptr<ui::TextViewDelegate>(sharedController(), static_cast<ui::TextViewDelegate*>(this)));
    field->setText(text);
    return field;
}

std::shared_ptr<ui::Label> ShortTextEditorViewController::makeCounter(const std::string& text)
{
    // This is the input's right edge, its x of 10 plus its width of screen less 20. With
    // kRowHeight 60 the centre lies at 45, so the label spans y 29 to 61.
    const double right = 10 + (ui::Screen::bounds().width() - 20);
    const double centreY = kRowHeight / 2 + 15;
    auto label = std::make_shared<ui::Label>(ui::Rect(right - 23, centreY - 16, 23, 32));
    label->setFont(platform::Font::systemFont(15));
    label->setTextColor(platform::Color::rgb(154, 154, 154));
    label->setText(text);
    return label;
}

bool ShortTextEditorViewController::shouldChangeTextInRange(ui::TextView& view, ui::TextRange range,
                                                            const std::string& replacement)
{
    // Only a replacement that is exactly one line break closes the keyboard; any other text goes
    // on to limitTyping.
    if (replacement == "\n") {
        view.resignFirstResponder();
        return false;
    }
    return limitTyping(view, range, replacement, kTypingLimit);
}

void ShortTextEditorViewController::textViewDidChange(ui::TextView& view)
{
    auto label = counter();
    // Only this screen's own input updates the counter; before the row is filled there is no
    // counter and nothing happens.
    if (!label || &view != input().get()) {
        return;
    }
    label->setText(counterFor(view.text()));
}

void ShortTextEditorViewController::save()
{
    alert_ = ui::AlertView::create("提示", "", {}, std::string("确定"));
    const SaveRule rule = saveRule();
    auto field = input();
    const std::string text = field ? field->text() : std::string();
    // The nonempty test comes first, so an empty text skips this alert.
    if (!text.empty() && isBlankText(text)) {
        alert_->setMessage(rule.blank);
        alert_->show();
        return;
    }
    // The save limit comes from the rule and is separate from the typing limit; a text over it is
    // never sent.
    if (!fitsLimit(text, rule.saveLimit)) {
        alert_->setMessage(rule.tooLong);
        alert_->show();
        return;
    }
    showHudInView(*this, *view(), "正在保存");
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // Path and key come from the subclass's rule. text is captured by value, so the reply is
    // handled with what was sent even if the input changes meanwhile.
    TvHttpTool::requestPOSTWithURL(
        rule.path, platform::Json{{rule.key, text}},
        [weak, text](const platform::Json& reply) {
            if (auto self = editorOf(weak)) {
                self->replied(reply, text);
            }
        },
        [weak](const platform::HttpError&) {
            // A network failure hides the HUD and gives a hint instead of the alert.
            if (auto self = editorOf(weak)) {
                hideHud(*self);
                showHint(*self, "网络故障");
            }
        });
}

void ShortTextEditorViewController::replied(const platform::Json& reply, const std::string& text)
{
    // The HUD is hidden last in both cases; a refusal reuses the alert made by save.
    if (TvReply::isSuccess(reply)) {
        saved(text);
    } else if (alert_) {
        alert_->setMessage(TvReply::text(reply, "message").value_or(""));
        alert_->show();
    }
    hideHud(*this);
}

void ShortTextEditorViewController::saved(const std::string& text)
{
    showHint(*this, "保存成功");
    // saveRule is asked again here, so the stored key is the one the subclass's rule gives at this
    // moment.
    stored_user_info::setKeys(platform::Json{{saveRule().key, text}});
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // Closing is delayed so the hint is seen. If the screen has gone or has no navigation
    // controller, nothing pops.
    platform::RunLoop::main().postDelayed(kCloseDelay, [weak] {
        auto self = editorOf(weak);
        if (auto* nav = self ? self->navigationController() : nullptr) {
            nav->popViewController(true);
        }
    });
}

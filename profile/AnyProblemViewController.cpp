/*
 * A feedback form pushed over the tab bar: a grouped table with a text box for the problem and a
 * field for contact details, a submit button under the rows, and two hidden labels holding the
 * type and user name that are sent along. viewDidLoad builds the table and labels first, then the
 * button, whose place depends on the table's second section. The inputs are made once on the first
 * cell request and moved between reused cells. Submitting checks for non-blank text, posts the
 * form, and on success shows a hint and returns to the root screen after a delay.
 */
#include "profile/AnyProblemViewController.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/text/BlankText.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/ProfileColors.h"

namespace {

const platform::Color kSubmitYellow = platform::Color::rgb(248, 215, 28);
const platform::Color kPlaceholderGrey = platform::Color::rgb(204, 204, 209);

}  // namespace

AnyProblemViewController::AnyProblemViewController()
{
    setHidesBottomBarWhenPushed(true);
}

void AnyProblemViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Must come before CreateSubmit, which reads the table's width and the rectangle of section 1.
    AllController();
    CreateSubmit();
    // Whichever input is typed in, "提交" is what the member needs next.
    keyboardFit_.attach(*this, commentsView, [this](ui::View&) -> ui::View* { return submitButton.get(); });
}

void AnyProblemViewController::AllController()
{
    // The page below the navigation bar, not the whole screen: the form's
    // lower part stays on the page.
    commentsView = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    commentsView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto me = sharedController();
    // Aliasing shared_ptrs: they share ownership of the controller itself while pointing at its
    // data source and delegate parts, so the table keeps the controller alive.
    commentsView->setDataSource(
        std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    commentsView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    commentsView->setBackgroundColor(profile_colors::kPageGrey);
    view()->addSubview(commentsView);

    // Invisible holders of the category's type and of the name sent.
    typenumber = std::make_shared<ui::Label>(ui::Rect());
    // ComplainNumber is the type sent unless the label is gone.
    typenumber->setText(ComplainNumber);
    typenumber->setHidden(true);
    view()->addSubview(typenumber);
    username = std::make_shared<ui::Label>(ui::Rect());
    // The name comes from the stored user info, empty when it has none.
    username->setText(TvReply::text(TvuserInfoTool::GetUserInfo(), "userName").value_or(""));
    username->setHidden(true);
    view()->addSubview(username);
}

void AnyProblemViewController::CreateSubmit()
{
    // 15 points of margin on each side.
    const double width = commentsView->width() - 30;
    // Right under the contact row, not at the table's middle: there the
    // keyboard's bar would cover it while the member types.
    const double top = commentsView->rectForSection(1).maxY() + kSubmitGap;
    submitButton = ui::Button::create(ui::ButtonType::Custom,
                                      ui::Rect((commentsView->width() - width) / 2, top, width, 40));
    submitButton->setTitle("提交");
    submitButton->titleLabel()->setFont(platform::Font::boldSystemFont(17));
    submitButton->setBackgroundColor(kSubmitYellow);
    submitButton->setCornerRadius(8);
    // Weak capture, so the button does not keep the controller alive; a touch after it is gone
    // does nothing.
    std::weak_ptr<ui::ViewController> weak = sharedController();
    submitButton->addTarget(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<AnyProblemViewController>(weak.lock())) {
                self->SubmitComments();
            }
        },
        ui::ControlEventTouchUpInside);
    commentsView->addSubview(submitButton);
    // The table's content reaches past the button, so that it scrolls into view.
    auto room = std::make_shared<ui::View>(ui::Rect(0, 0, commentsView->width(), kSubmitGap + 40 + kSubmitGap));
    room->setUserInteractionEnabled(false);
    commentsView->setTableFooterView(room);
}

void AnyProblemViewController::makeInputs()
{
    // Made once; later cell requests only move the same views between cells.
    if (comments) {
        return;
    }
    // Screen-based frames are only a start; cellForRowAtIndexPath sets the real ones.
    const double W = ui::Screen::bounds().width();
    auto me = sharedController();
    commentsview = std::make_shared<ui::TextView>(ui::Rect(10, 0, W - 20, 30));
    commentsview->setFont(platform::Font::systemFont(14));
    commentsview->setBackgroundColor(platform::Color::white());
    commentsview->setText(kPlaceholder);
    commentsview->setTextColor(kPlaceholderGrey);
    commentsview->setEditable(false);
    // commentsview is only the grey placeholder: neither editable nor touchable, with the clear
    // comments view added after it and so lying on top.
    commentsview->setUserInteractionEnabled(false);
    commentsview->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    comments = std::make_shared<ui::TextView>(ui::Rect(10, 0, W - 75, 40));
    comments->setFont(platform::Font::systemFont(14));
    comments->setBackgroundColor(platform::Color::clear());
    comments->setDelegate(std::shared_ptr<ui::TextViewDelegate>(me, static_cast<ui::TextViewDelegate*>(this)));
    comments->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Named after its section, so that it can be found by what it is for.
    comments->setAccessibilityLabel("问题和意见");

    iphonenumber = std::make_shared<ui::TextField>(ui::Rect(15, 0, W - 25, 45));
    iphonenumber->setPlaceholder("QQ/邮箱/手机号");
    iphonenumber->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    iphonenumber->setFont(platform::Font::systemFont(14));
    iphonenumber->setDelegate(std::shared_ptr<ui::TextFieldDelegate>(me, static_cast<ui::TextFieldDelegate*>(this)));
}

std::shared_ptr<ui::TableViewCell> AnyProblemViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& indexPath)
{
    // One reuse identifier for both sections, so a cell made for one section may come back for the
    // other.
    auto cell = table.dequeueReusableCell("CellIn");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "CellIn");
    }
    // The rows hold inputs: a touch edits, it does not select the row.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    makeInputs();
    ui::View* content = cell->contentView();
    if (indexPath.section == 0) {
        // A reused cell is cleared of the other section's input before its own is added.
        if (iphonenumber->superview() == content) {
            iphonenumber->removeFromSuperview();
        }
        // The placeholder and the text fill the row less a margin each side,
        // placed for the row as it is now (they grow with it): the typed text
        // wraps where the box ends, on every screen.
        const ui::Rect row = content->bounds();
        // Example: a 100-high row 355 wide gives the placeholder 335x86 and the text view 335x96.
        commentsview->setFrame(ui::Rect(10, 0, row.width() - 20, row.height() - 14));
        comments->setFrame(ui::Rect(10, 0, row.width() - 20, row.height() - 4));
        content->addSubview(commentsview);
        content->addSubview(comments);
    } else {
        if (comments->superview() == content) {
            comments->removeFromSuperview();
            commentsview->removeFromSuperview();
        }
        content->addSubview(iphonenumber);
    }
    return cell;
}

std::string AnyProblemViewController::titleForHeaderInSection(ui::TableView&, int section)
{
    return section == 0 ? "问题和意见" : "联系方式";
}

double AnyProblemViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // 100 for the text box, 45 for the contact row.
    return indexPath.section == 0 ? 100 : 45;
}

bool AnyProblemViewController::shouldChangeTextInRange(ui::TextView& view, ui::TextRange range,
                                                       const std::string& replacement)
{
    // Any inserted text hides the placeholder; deleting one character at the very start shows it
    // again.
    if (!replacement.empty()) {
        commentsview->setHidden(true);
    } else if (range.location == 0 && range.length == 1) {
        commentsview->setHidden(false);
    }
    // Return closes the keyboard instead of adding a line break, so typed feedback stays on one
    // paragraph.
    if (replacement == "\n") {
        view.resignFirstResponder();
        return false;
    }
    return true;
}

bool AnyProblemViewController::textFieldShouldReturn(ui::TextField& field)
{
    field.resignFirstResponder();
    return true;
}

void AnyProblemViewController::SubmitComments()
{
    std::weak_ptr<ui::AlertViewDelegate> delegate =
        std::shared_ptr<ui::AlertViewDelegate>(sharedController(), static_cast<ui::AlertViewDelegate*>(this));
    // Made on each submit and used both for the blank warning and for the server's message.
    alert_ = ui::AlertView::create("提示", "", delegate, std::string("确定"));
    // Before the first cell is made there is no comments view, so the text counts as blank.
    const std::string content = comments ? comments->text() : std::string();
    // Blanks and invisible characters alone are no feedback.
    if (isBlankText(content)) {
        alert_->setMessage("请输入您宝贵的意见或反馈!");
        alert_->show();
        return;
    }
    showHudInView(*this, *view(), "正在提交");
    // Missing labels fall back to the default type and an empty name.
    const platform::Json parameters = {{"type", typenumber ? typenumber->text() : ComplainNumber},
                                       {"userName", username ? username->text() : std::string()},
                                       {"tel", iphonenumber ? iphonenumber->text() : std::string()},
                                       {"content", content}};
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        kSubmitPath, parameters,
        [weak](const platform::Json& reply) {
            auto self = std::static_pointer_cast<AnyProblemViewController>(weak.lock());
            if (!self) {
                return;
            }
            // Any non-zero "success" counts as done; otherwise the reply's message, empty if
            // missing, goes in the alert.
            if (TvReply::intValue(reply, "success") != 0) {
                // The indicator ends before the hint: "正在提交" and "提交成功"
                // never show together.
                hideHud(*self);
                showHint(*self, "提交成功");
                // Weak again, so a form already closed is not popped.
                platform::RunLoop::main().postDelayed(1.0, [weak] {
                    if (auto form = std::static_pointer_cast<AnyProblemViewController>(weak.lock())) {
                        form->BackToMine();
                    }
                });
                return;
            }
            hideHud(*self);
            if (self->alert_) {
                self->alert_->setMessage(TvReply::text(reply, "message").value_or(""));
                self->alert_->show();
            }
        },
        [weak](const platform::HttpError&) {
            // A network error shows only a hint; the alert stays hidden.
            if (auto self = weak.lock()) {
                hideHud(*self);
                showHint(*self, "网络错误，请检查网络");
            }
        });
}

void AnyProblemViewController::BackToMine()
{
    // Goes back to the root of the stack, not just one screen.
    if (auto* nav = navigationController()) {
        nav->popToRootViewController(true);
    }
}

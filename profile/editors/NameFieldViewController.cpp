#include "profile/editors/NameFieldViewController.h"

#include "platform/graphics/ComposedCharacters.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

std::string NameFieldViewController::cutName(const std::string& text)
{
    return platform::limitKeepingWholeCharacters(text, kNameLimit);
}

void NameFieldViewController::observeTextChanges()
{
    std::weak_ptr<ui::ViewController> weak = sharedController();
    textObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, ui::kTextFieldTextDidChangeNotification, [weak](const platform::Notification& note) {
            if (auto self = std::static_pointer_cast<NameFieldViewController>(weak.lock())) {
                self->textDidChange(note.objectAs<ui::View*>(nullptr));
            }
        });
}

void NameFieldViewController::textDidChange(ui::View* view)
{
    auto* field = dynamic_cast<ui::TextField*>(view);
    // Only this screen's own field: other screens' fields post the same notification.
    if (!field || !isViewLoaded() || !field->isDescendantOf(this->view().get())) {
        return;
    }
    // Syllables still being composed are not cut; the committed text is.
    if (field->textInputModePrimaryLanguage() == "zh-Hans" && field->markedTextRange()) {
        return;
    }
    const std::string cut = cutName(field->text());
    if (cut != field->text()) {
        field->setText(cut);
    }
}

std::shared_ptr<ui::TableView> NameFieldViewController::makeTable(bool grey)
{
    const ui::Rect screen = ui::Screen::bounds();
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height()),
                                                 ui::TableViewStyle::Grouped);
    auto me = sharedController();
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    if (grey) {
        table->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    }
    view()->addSubview(table);
    return table;
}

void NameFieldViewController::addSaveButton()
{
    std::weak_ptr<ui::ViewController> weak = sharedController();
    auto item = ui::BarButtonItem::withTitle("保存", [weak](ui::BarButtonItem&) {
        if (auto self = std::static_pointer_cast<NameFieldViewController>(weak.lock())) {
            self->getSaveNickname();
        }
    });
    item->setTintColor(platform::Color::black());
    navigationItem().setRightBarButtonItem(item);
}

std::shared_ptr<ui::TextField> NameFieldViewController::makeField()
{
    auto field = std::make_shared<ui::TextField>(ui::Rect(10, 7, ui::Screen::bounds().width() - 20, 30));
    field->setFont(platform::Font::systemFont(14));
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setDelegate(std::shared_ptr<ui::TextFieldDelegate>(sharedController(), static_cast<ui::TextFieldDelegate*>(this)));
    return field;
}

std::shared_ptr<ui::TableViewCell> NameFieldViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath&)
{
    auto cell = table.dequeueReusableCell("NameCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "NameCell");
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    fillRow(*cell);
    return cell;
}

bool NameFieldViewController::textFieldShouldReturn(ui::TextField& field)
{
    field.resignFirstResponder();
    return true;
}

void NameFieldViewController::popSelf()
{
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}

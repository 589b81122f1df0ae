/*
 * Lays out a view holding a horizontally scrolling strip of round chips, one per entry of the
 * shown list, beside a text field that reports every edit of its own text through textChanged_.
 * setShowList and deleteBtn both end in addSelect, which throws away all chips, resizes the strip
 * and the field, and builds the chips again with tags 0 to count-1. A tap on a chip reports its
 * index to dataChange_, removes that entry from showList_ and rebuilds, so a chip's tag always
 * matches its entry's position.
 */
#include "foundation/search/SearchViewHelper.h"

#include "foundation/controls/ViewUtils.h"

SearchViewHelper::SearchViewHelper(ui::Rect frame, std::function<void(const std::string&)> textChanged,
                                   std::function<void(int index)> dataChange)
    : View(frame), textChanged_(std::move(textChanged)), dataChange_(std::move(dataChange)), rect_(frame)
{
    scrollview_ = std::make_shared<ui::ScrollView>();
    searchText_ = std::make_shared<ui::TextField>();
    searchText_->setBackgroundColor(platform::Color::rgb(243, 243, 243));
    searchText_->setOpaque(true);
    searchText_->setPlaceholder("搜索");
    searchText_->setFont(platform::Font::systemFont(14));
    addSubview(scrollview_);
    addSubview(searchText_);
    // The text-change notification is posted for every text field, so the handler passes on only
    // those whose sender is this helper's own field.
    textToken_ = platform::NotificationCenter::defaultCenter().observe(
        this, ui::kTextFieldTextDidChangeNotification, [this](const platform::Notification& note) {
            const auto* sender = std::any_cast<ui::View*>(&note.object);
            if (sender && *sender == static_cast<ui::View*>(searchText_.get()) && textChanged_) {
                textChanged_(searchText_->text());
            }
        });
    // Centres the 44-point strip vertically: a frame 64 high gives Y_ = (64 - 44) / 2 = 10, and
    // the field, 30 high, is placed at Y_ - 7 = 3.
    Y_ = int((frame.height() - 44) / 2);
}

// Adds the helper to the parent and lays it out in its empty state before handing it back.
std::shared_ptr<SearchViewHelper> SearchViewHelper::create(ui::Rect frame, ui::View& parent,
                                                           std::function<void(const std::string&)> textChanged,
                                                           std::function<void(int index)> dataChange)
{
    auto helper = std::make_shared<SearchViewHelper>(frame, std::move(textChanged), std::move(dataChange));
    parent.addSubview(helper);
    helper->setShowList(std::nullopt);
    return helper;
}

void SearchViewHelper::setShowList(std::optional<std::vector<std::any>> list)
{
    // No list gives a zero-width strip and a field across the whole width, less 10 points on each
    // side; showList_ becomes nullopt rather than an empty list.
    if (!list) {
        SW_ = 0;
        showList_.reset();
        scrollview_->setFrame(ui::Rect(0, Y_, 0, 44));
        searchText_->setFrame(ui::Rect(10, Y_ - 7, width() - 20, 30));
        return;
    }
    showList_ = std::move(list);
    addSelect(showList_->size());
}

std::vector<std::shared_ptr<ui::Button>> SearchViewHelper::chips() const
{
    std::vector<std::shared_ptr<ui::Button>> out;
    for (const auto& sub : scrollview_->subviews()) {
        if (auto b = std::dynamic_pointer_cast<ui::Button>(sub)) {
            out.push_back(b);
        }
    }
    return out;
}

// The strip takes kChipStep per chip but never leaves the field less than about 100 points. For
// example, with width 320: 3 chips give w = 162 (320 - 162 - 100 = 58 fits), so the field starts
// at x 182 and is 158 wide; 5 chips give 270, which does not fit, so w = 200 and the field starts
// at x 220.
void SearchViewHelper::addSelect(size_t count)
{
    // Old chips go first, so the rebuild never leaves chips carrying tags from before a removal.
    view_utils::removeAllSubviews(*scrollview_);
    const double n = double(count);
    double w = kChipStep * n;
    if (width() - w - 100 < 0) {
        w = width() - 120;
    }
    scrollview_->setFrame(ui::Rect(0, Y_, w, 44));
    searchText_->setFrame(ui::Rect(w + 20, Y_ - 7, width() - w, 30));
    // The chip actions hold the helper weakly, so the chips inside it do not keep it alive.
    std::weak_ptr<SearchViewHelper> weak = std::static_pointer_cast<SearchViewHelper>(sharedView());
    for (size_t i = 0; i < count; ++i) {
        auto chip = ui::Button::create(ui::ButtonType::Custom,
                                       ui::Rect(10 + kChipStep * double(i), 0, kChipSize, kChipSize));
        chip->setCornerRadius(22);
        chip->setClipsToBounds(true);
        chip->setImage(platform::Image::named("chatListCellHead.png"), ui::ControlStateNormal);
        chip->setTag(int(i));
        chip->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& control) {
            if (auto self = weak.lock()) {
                self->deleteBtn(static_cast<ui::Button&>(control));
            }
        });
        scrollview_->addSubview(chip);
    }
    // The content keeps the full width of all chips even when the frame was narrowed, so the
    // hidden chips can be scrolled to.
    scrollview_->setContentSize({kChipStep * n, 44});
    scrollview_->setShowsHorizontalScrollIndicator(false);
    scrollview_->setShowsVerticalScrollIndicator(false);
}

void SearchViewHelper::deleteBtn(ui::Button& chip)
{
    // Holds a reference to the helper until the method ends, because dataChange_ runs outside code
    // that may let go of the helper.
    auto keep = sharedView();
    const int index = chip.tag();
    if (dataChange_) {
        // The callback receives the index before the entry is erased, so it still names the entry
        // being removed.
        dataChange_(index);
    }
    // A tag outside the list is skipped, and the chips are rebuilt all the same.
    if (showList_ && index >= 0 && size_t(index) < showList_->size()) {
        showList_->erase(showList_->begin() + index);
    }
    addSelect(showList_ ? showList_->size() : 0);
}

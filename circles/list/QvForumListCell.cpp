/*
 * Builds the topic card: the shared card from ForumTopicCardCell plus a section tag label on the
 * bottom line, to the left of the time. dequeue takes a cell from the table's reuse queue, gives
 * it delegate, row and look, and fills it last through setModel. setModel fills the card and then
 * puts the section's tag on the label. Comment taps go to the weak delegate with the row, and
 * picture taps open a browser on the cell's originalImageUrlArr.
 */
#include "circles/list/QvForumListCell.h"

#include "circles/ForumLook.h"
#include "circles/PhotoBrowser.h"
#include "circles/records/ForumSections.h"
#include "platform/ui/TableView.h"

QvForumListCell::QvForumListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ForumTopicCardCell(style, reuseIdentifier)
{
    setupView();
    originalImageUrlArr.clear();
}

std::shared_ptr<QvForumListCell> QvForumListCell::initWithStyle(ui::TableViewCellStyle style,
                                                                const std::string& reuseIdentifier)
{
    return std::make_shared<QvForumListCell>(style, reuseIdentifier);
}

std::shared_ptr<QvForumListCell> QvForumListCell::dequeue(ui::TableView& table, const ui::IndexPath& indexPath,
                                                          const std::shared_ptr<QvforumListCellDelegate>& delegate,
                                                          const ForumListDataModelPtr& topic)
{
    // The cast holds only if the table registered this class under "QvForumListCell"; any other
    // class there makes it wrong.
    auto cell = std::static_pointer_cast<QvForumListCell>(table.dequeueReusableCell("QvForumListCell", indexPath));
    cell->setDelegate(delegate);
    cell->setRow(indexPath.row);
    cell->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Filled last, after delegate and row, so a reused cell never shows a new topic with the old
    // row.
    cell->setModel(topic);
    return cell;
}

void QvForumListCell::setupView()
{
    setupCard();
    forumTypeLabel = std::make_shared<ui::Label>();
    forumTypeLabel->setFont(platform::Font::systemFont(11));
    forumTypeLabel->setTextColor(platform::Color::white());
    forumTypeLabel->setTextAlignment(platform::TextAlignment::Center);
    forumTypeLabel->setBackgroundColor(kMarkYellow);
    forumTypeLabel->setCornerRadius(2);
    forumTypeLabel->setClipsToBounds(true);
    // This text stays until setModel finds a list tag for a record's section.
    forumTypeLabel->setText("你的月亮我的心 ");
    backGroundView->addSubview(forumTypeLabel);
}

void QvForumListCell::layoutBottomLeft(double, double ch)
{
    // The tag is 16 high, 13 above the card's bottom, and the time is 21 high, 10 above it. For a
    // card height of 150 they sit at y 121 and y 119, centred at 129 and 129.5, and the time
    // starts 8 points right of the tag.
    ui::Size tag = forumTypeLabel->sizeThatFits({0, 16});
    forumTypeLabel->setFrame(ui::Rect(20, ch - 13 - 16, tag.width, 16));
    ui::Size time = timeLabel->sizeThatFits({0, 21});
    timeLabel->setFrame(ui::Rect(forumTypeLabel->right() + 8, ch - 10 - 21, time.width, 21));
}

void QvForumListCell::setModel(const ForumListDataModelPtr& record)
{
    fillCard(record);
    // With no record, the tag keeps whatever text it last had.
    if (!record) {
        return;
    }
    // A section with no list tag keeps the label's previous text, which on a reused cell is the
    // last topic's tag.
    if (auto tag = ForumSections::listCellTag(record->forumType)) {
        forumTypeLabel->setText(*tag);
    }
}

void QvForumListCell::gotoFloorDetail()
{
    // The delegate is held weakly, so the tap does nothing once the list is gone. It reports the
    // row, not a floor id.
    if (auto owner = delegate()) {
        owner->gotoFloorDetailWithFloorId(row);
    }
}

void QvForumListCell::tapToPhotoBroswerView(ui::GestureRecognizer& tap)
{
    if (tap.view()) {
        circles::openPhotoBrowser(*tap.view(), originalImageUrlArr);
    }
}

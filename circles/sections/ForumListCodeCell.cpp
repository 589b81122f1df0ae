/*
 * Specializes the shared topic card. setupView builds the card and adds a small grey device label.
 * layoutBottomLeft places the time and then the device at the card's bottom left. setModel fills
 * the card before writing the record's phone into the label. A floor tap goes back to the weakly
 * held delegate with this cell's row, and a picture tap opens the viewer over originalImageUrlArr.
 */
#include "circles/sections/ForumListCodeCell.h"

#include "circles/PhotoBrowser.h"

ForumListCodeCell::ForumListCodeCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ForumTopicCardCell(style, reuseIdentifier)
{
    setupView();
    originalImageUrlArr.clear();
}

void ForumListCodeCell::setupView()
{
    setupCard();
    modelLabel = std::make_shared<ui::Label>();
    modelLabel->setFont(platform::Font::systemFont(11));
    modelLabel->setTextColor(platform::Color::rgb(155, 155, 155));
    // Placeholder text shown until a record's phone replaces it.
    modelLabel->setText("Nexus 6P");
    backGroundView->addSubview(modelLabel);
}

void ForumListCodeCell::layoutBottomLeft(double, double ch)
{
    ui::Size time = timeLabel->sizeThatFits({0, 21});
    // Both labels sit 10 points above the card's bottom and are 21 tall; the device label starts 5
    // points past the time.
    timeLabel->setFrame(ui::Rect(20, ch - 10 - 21, time.width, 21));
    ui::Size device = modelLabel->sizeThatFits({0, 21});
    modelLabel->setFrame(ui::Rect(timeLabel->right() + 5, ch - 10 - 21, device.width, 21));
}

void ForumListCodeCell::setModel(const ForumListDataModelPtr& record)
{
    fillCard(record);
    // A null record leaves the label with whatever text it last showed.
    if (record) {
        modelLabel->setText(record->phone);
    }
}

void ForumListCodeCell::gotoFloorDetail()
{
    if (auto owner = delegate()) {
        owner->gotoFloorDetailWithFloorId(row);
    }
}

void ForumListCodeCell::tapToPhotoBroswerView(ui::GestureRecognizer& tap)
{
    if (tap.view()) {
        circles::openPhotoBrowser(*tap.view(), originalImageUrlArr, circles::BackdropHost::Navigation);
    }
}

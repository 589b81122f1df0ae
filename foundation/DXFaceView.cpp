/*
 * Lays out the emoji panel as a fixed grid and forwards each button press to the weakly held
 * delegate. The constructor places one button per face in index order, then the delete key in the
 * last cell and the send button across the two cells before it. The face buttons are kept in order
 * for lookup by index.
 */
#include "foundation/DXFaceView.h"

#include <algorithm>

#include "foundation/ConvertToCommonEmoticonsHelper.h"
#include "foundation/Localized.h"

DXFaceView::DXFaceView(ui::Rect frame) : View(frame), faces_(Emoji::allEmoji())
{
    grid_ = std::make_shared<ui::View>(ui::Rect(5, 5, frame.width() - 10, frame.height() - 10));
    addSubview(grid_);
    const double cellW = grid_->width() / kColumns;
    const double cellH = grid_->height() / kRows;
    // Cells run row by row: with 8 columns, index 9 is column 1, row 1 at (cellW, cellH).
    auto cell = [&](int index) {
        return ui::Rect((index % kColumns) * cellW, (index / kColumns) * cellH, cellW, cellH);
    };
    for (size_t i = 0; i < faces_.size(); ++i) {
        auto button = ui::Button::create(ui::ButtonType::Custom, cell(int(i)));
        button->setTitle(faces_[i], ui::ControlStateNormal);
        button->titleLabel()->setFont(platform::Font::named("AppleColorEmoji", 29));
        button->setTag(int(i));
        // The face text is copied into the action, so the pointer handed to the delegate points at
        // a string that lives as long as the button's action.
        std::string face = faces_[i];
        button->addAction(ui::ControlEventTouchUpInside, [this, face](ui::Control&) {
            if (auto d = delegate()) {
                d->selectedFacialView(&face, false);
            }
        });
        grid_->addSubview(button);
        faceButtons_.push_back(button);
    }
    // With 8 columns and 5 rows the last cell is index 39, so the send button spans cells 37 and
    // 38.
    const int last = kColumns * kRows - 1;
    delete_ = ui::Button::create(ui::ButtonType::Custom, cell(last));
    delete_->setImage(platform::Image::named("faceDelete"), ui::ControlStateNormal);
    delete_->setAccessibilityLabel("faceDelete");
    delete_->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) {
        if (auto d = delegate()) {
            d->selectedFacialView(nullptr, true);
        }
    });
    grid_->addSubview(delete_);

    // The send button takes the two cells before the delete key.
    ui::Rect sendRect = cell(last - 2);
    // After widening to two cells, the rect is inset 4 points on each side and 6 at top and
    // bottom; the height is clamped at zero so a short panel never gets a negative size.
    sendRect.size.width = 2 * cellW;
    sendRect = ui::Rect(sendRect.x() + 4, sendRect.y() + 6, sendRect.width() - 8, std::max(0.0, cellH - 12));
    send_ = ui::Button::create(ui::ButtonType::Custom, sendRect);
    send_->setTitle(Localized("send"), ui::ControlStateNormal);
    send_->titleLabel()->setFont(platform::Font::boldSystemFont(15));
    send_->setTitleColor(platform::Color::white(), ui::ControlStateNormal);
    send_->setBackgroundColor(platform::Color::rgb(10, 96, 254));
    // Half the height rounds the ends fully.
    send_->setCornerRadius(sendRect.height() / 2);
    send_->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) {
        if (auto d = delegate()) {
            d->sendFace();
        }
    });
    grid_->addSubview(send_);
}

bool DXFaceView::stringIsFace(const std::string& text) const
{
    return std::find(faces_.begin(), faces_.end(), text) != faces_.end();
}

std::shared_ptr<ui::Button> DXFaceView::faceButton(size_t index) const
{
    // An out-of-range index returns null instead of failing.
    return index < faceButtons_.size() ? faceButtons_[index] : nullptr;
}

/*
 * FacialView builds a delete key, a send key and one button per face on an 8 by 5 grid. Each
 * button's action calls back into the grid, which maps the tag to a face or to delete and reports
 * to its raw delegate. That delegate is the DXFaceView, which passes each report to its weakly
 * held owner, adding the isDelete flag. The panel clears the grid's raw pointer when it is
 * destroyed.
 */
#include "foundation/input/DXFaceView.h"

#include <algorithm>

#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/text/Localized.h"

FacialView::FacialView(ui::Rect frame) : View(frame), faces_(Emoji::allEmoji()) {}

// Cells are the grid size divided into 8 by 5. Example: 320 by 200 gives 40 by 40 cells, delete at
// (280, 160), and send at (230, 165), 50 by 30, ending at x 280 where delete begins.
void FacialView::loadFacialView(int, ui::Size)
{
    for (auto& b : faceButtons_) {
        b->removeFromSuperview();
    }
    faceButtons_.clear();
    const double w = width() / kColumns;
    const double h = height() / kRows;
    delete_ = ui::Button::create(ui::ButtonType::Custom, ui::Rect(7 * w, 4 * h, w, h));
    delete_->setBackgroundColor(platform::Color::clear());
    delete_->setImage(platform::Image::named("faceDelete"), ui::ControlStateNormal);
    delete_->setAccessibilityLabel("faceDelete");
    delete_->setTag(kDeleteTag);
    delete_->addAction(ui::ControlEventTouchUpInside, [this](ui::Control& c) { selected(static_cast<ui::Button&>(c)); });
    addSubview(delete_);

    send_ = ui::Button::create(ui::ButtonType::Custom, ui::Rect(6 * w - 10, 4 * h + 5, w + 10, h - 10));
    send_->setTitle(Localized("send"), ui::ControlStateNormal);
    send_->titleLabel()->setFont(platform::Font::boldSystemFont(15));
    send_->setCornerRadius(send_->height() / 2);
    send_->setBackgroundColor(platform::Color::rgb(248, 215, 28));
    send_->setOpaque(true);
    send_->addAction(ui::ControlEventTouchUpInside, [this](ui::Control& c) { sendAction(static_cast<ui::Button&>(c)); });
    addSubview(send_);

    // Faces fill rows left to right. Example: index 13 gives row 1, column 5.
    for (size_t k = 0; k < faces_.size(); ++k) {
        const int row = int(k) / kColumns, column = int(k) % kColumns;
        auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(column * w, row * h, w, h));
        button->setBackgroundColor(platform::Color::clear());
        button->setTitle(faces_[k], ui::ControlStateNormal);
        button->titleLabel()->setFont(platform::Font::named("AppleColorEmoji", 29));
        button->setTag(int(k));
        button->addAction(ui::ControlEventTouchUpInside,
                          [this](ui::Control& c) { selected(static_cast<ui::Button&>(c)); });
        addSubview(button);
        faceButtons_.push_back(button);
    }
}

void FacialView::selected(ui::Button& button)
{
    FacialViewDelegate* d = delegate();
    if (!d) {
        return;
    }
    // The delete tag is checked first. Any other tag outside the face table is ignored.
    if (button.tag() == kDeleteTag) {
        d->deleteSelected(nullptr);
    } else if (button.tag() >= 0 && size_t(button.tag()) < faces_.size()) {
        d->selectedFacialView(faces_[size_t(button.tag())]);
    }
}

void FacialView::sendAction(ui::Button&)
{
    if (FacialViewDelegate* d = delegate()) {
        d->sendFace();
    }
}

std::shared_ptr<ui::Button> FacialView::faceButton(size_t index) const
{
    return index < faceButtons_.size() ? faceButtons_[index] : nullptr;
}

DXFaceView::DXFaceView(ui::Rect frame) : View(frame)
{
    // Example: a 330 by 210 panel gives a 320 by 200 grid.
    facialView_ = std::make_shared<FacialView>(ui::Rect(5, 5, frame.width() - 10, frame.height() - 10));
    facialView_->loadFacialView(1, {30, 30});
    facialView_->setDelegate(this);
    addSubview(facialView_);
}

DXFaceView::~DXFaceView()
{
    // The grid can outlive the panel through facialView(), so its raw pointer is cleared to stop
    // reports to a destroyed panel.
    facialView_->setDelegate(nullptr);
}

bool DXFaceView::stringIsFace(const std::string& text) const
{
    const auto& all = faces();
    return std::find(all.begin(), all.end(), text) != all.end();
}

void DXFaceView::selectedFacialView(const std::string& face)
{
    if (auto d = delegate()) {
        // Passes the face's address, which is valid only for the duration of this call.
        d->selectedFacialView(&face, false);
    }
}

void DXFaceView::deleteSelected(const std::string* text)
{
    if (auto d = delegate()) {
        d->selectedFacialView(text, true);
    }
}

void DXFaceView::sendFace()
{
    if (auto d = delegate()) {
        d->sendFace();
    }
}

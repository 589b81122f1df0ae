#include "circles/screening/QSCommunityExchangeButton.h"

QSCommunityExchangeButton::QSCommunityExchangeButton() : ui::Button(ui::ButtonType::Custom) {}

void QSCommunityExchangeButton::setModel(const QSCommunityExchangeModelPtr& model)
{
    selectionObservation_.reset();
    model_ = model;
    if (!model_) {
        return;
    }
    setTitle(model_->title, ui::ControlStateNormal);
    setTitle(model_->title, ui::ControlStateSelected);
    setSelected(model_->isSelected);
    // The button lives no longer than its switcher; the token ends the watch with it.
    selectionObservation_ = model_->isSelected.observe([this](const bool& selected) { setSelected(selected); });
}

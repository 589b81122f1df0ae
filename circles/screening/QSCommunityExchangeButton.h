#pragma once

#include <memory>
#include <string>

#include "circles/screening/QSCommunityExchangeModel.h"
#include "platform/ui/Button.h"

// A section button of the switcher, bound to its entry: its selected state
// follows the entry's flag for as long as it holds the entry.
class QSCommunityExchangeButton : public ui::Button {
public:
    QSCommunityExchangeButton();

    std::string className() const override { return "QSCommunityExchangeButton"; }

    const QSCommunityExchangeModelPtr& model() const { return model_; }
    void setModel(const QSCommunityExchangeModelPtr& model);

private:
    QSCommunityExchangeModelPtr model_;
    std::shared_ptr<void> selectionObservation_;
};

#pragma once

#include <string>

#include "platform/ui/View.h"

// The home table's header above the five rows (the broadcast carousel, the
// relationship-stage switch and the notice button go here). The home screen
// creates it with the default initialiser and gives it its frame.
class QSHomeHeaderView : public ui::View {
public:
    QSHomeHeaderView();

    std::string className() const override { return "QSHomeHeaderView"; }
};

#pragma once

#include <memory>

#include "impressions/questionnaire/AddressView.h"

// The questionnaire's home-town step: the address step under its own
// layout, asking for the members of the same home town ("familyHome") and
// showing the owner's hint bubble whenever such members arrive.
class HomeTownView : public AddressView {
public:
    static std::shared_ptr<HomeTownView> initWithFrame(ui::Rect frame) { return make<HomeTownView>(frame); }
    explicit HomeTownView(ui::Rect frame) : AddressView(frame, Kind::homeTown) {}
};

#pragma once

#include <string>

#include "foundation/ScreenRoutes.h"
#include "foundation/screens/BaseViewController.h"

// The article list of a column, picked by the title its opener sets
// ("两性百科": the slow-life column). For now an empty screen under its title.
class OldCommunityVC : public BaseViewController, public routes::OldCommunityVC {
public:
    std::string className() const override { return "OldCommunityVC"; }
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Observable.h"

// One entry of the sort pop-up's list.
class QSCommunitySortModel {
public:
    std::string title;
    // Watched by the list's host to restyle the row.
    platform::Observable<bool> isSelected{false};
    // The sort code the circle list sends as "sort".
    int64_t sort = 0;

    static std::shared_ptr<QSCommunitySortModel> qsCommunitySortModelWithTitle(const std::string& title,
                                                                               bool isSelected, int64_t sort);
};

using QSCommunitySortModelPtr = std::shared_ptr<QSCommunitySortModel>;

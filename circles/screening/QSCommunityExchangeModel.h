#pragma once

#include <memory>
#include <string>

#include "platform/core/Observable.h"

// One entry of the section switcher: a section number as decimal text, "0"
// standing for all sections.
class QSCommunityExchangeModel {
public:
    std::string title;
    // Its button follows every change.
    platform::Observable<bool> isSelected{false};
    std::string forumType;

    static std::shared_ptr<QSCommunityExchangeModel> qsCommunityExchangeModelWithTitle(const std::string& title,
                                                                                       bool isSelected,
                                                                                       const std::string& forumType);
};

using QSCommunityExchangeModelPtr = std::shared_ptr<QSCommunityExchangeModel>;

#pragma once

#include <cstdint>
#include <string>

#include "circles/list/ForumTopicListPage.h"

// The forum tab's second page ("全部"): all topics of the current sections
// in posting order, twenty a page.
class AllForumViewController : public ForumTopicListPage {
public:
    std::string className() const override { return "AllForumViewController"; }

    // The sections asked for: their numbers joined by commas.
    std::string forumType;
    // The sort code: 2 = by posting time.
    int64_t sort = 2;

    PageRequest loadData(const PageTicket& page);

protected:
    void prepare() override;
    PageRequest load(const PageTicket& page) override { return loadData(page); }
    PostButtonPlacement& placement() override;
    bool deselectsTappedRow() const override { return true; }
};

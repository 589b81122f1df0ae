/*
 * A list screen that always shows nothing: it reports zero sections and zero rows, so the table
 * has no cell to ask for.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewController.h"

// An empty list screen: no sections and no rows.
class MoreRecommendVC : public ui::TableViewController {
public:
    MoreRecommendVC() : ui::TableViewController(ui::TableViewStyle::Plain) {}
    std::string className() const override { return "MoreRecommendVC"; }

    int numberOfSectionsInTableView(ui::TableView&) override { return 0; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 0; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override
    {
        // This is never reached while both counts stay zero, so the null cell matters only if a
        // count is changed.
        return nullptr;
    }
};

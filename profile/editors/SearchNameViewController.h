#pragma once

#include <memory>
#include <string>

#include "platform/ui/AlertView.h"
#include "profile/editors/NameFieldViewController.h"

// Receives the text of the text input screen.
class BackNameTarget {
public:
    virtual ~BackNameTarget() = default;
    virtual void backName(const std::string& name) = 0;
};

// A one-field text input that hands its text to a target instead of saving
// it: "保存" refuses only an exactly empty text ("请输入名字"), otherwise
// gives the text to `objc` and closes at once. Nothing is sent to the
// service and the stored record is not touched.
class SearchNameViewController : public NameFieldViewController {
public:
    std::string className() const override { return "SearchNameViewController"; }

    // Held strongly, as the opener hands it over.
    std::shared_ptr<BackNameTarget> objc;
    void setObjc(std::shared_ptr<BackNameTarget> target) { objc = std::move(target); }
    std::shared_ptr<ui::TextField> search;
    std::shared_ptr<ui::TableView> searchfriend;

    void viewDidLoad() override;
    void getSaveNickname() override;

protected:
    void fillRow(ui::TableViewCell& cell) override;

private:
    std::shared_ptr<ui::AlertView> alert_;
};

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "foundation/screens/BaseTableViewController.h"

// A two-page password reset: phone number and SMS code on the first page
// (the code is checked on the device), the new password twice on the
// second. No screen opens it at present.
class PwModifyViewController : public BaseTableViewController {
public:
    PwModifyViewController();
    ~PwModifyViewController() override;
    std::string className() const override { return "PwModifyViewController"; }

    void setStatus(uint64_t value) { status = value; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void backOn();
    void CreateFieldAndBtn();
    void getCoderClick();
    void startTime();
    void NextBtnClick();
    void CreateNewFieldAndBtn();
    void RemoveField();
    void conFirmBtnClick();
    void popViewCtl();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override { return 0; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override
    {
        return nullptr;
    }

    int32_t timeTotal = 61;
    platform::TimerPtr timer;
    std::shared_ptr<ui::TextField> inputNumField;
    std::shared_ptr<ui::TextField> verificationCodeField;
    std::shared_ptr<ui::Button> getCoderBtn;
    std::shared_ptr<ui::Button> nextBtn;
    std::shared_ptr<ui::ScrollView> backScrollView;
    std::shared_ptr<ui::TextField> NewPwField;
    std::shared_ptr<ui::TextField> ConfirmPwField;
    std::shared_ptr<ui::Button> ConfirmModifyBtn;
    std::optional<std::string> VertiNum;
    // The number `VertiNum` was sent to: the code counts for it alone.
    std::string VertiNumPhone;
    uint64_t status = 0;

private:
    std::shared_ptr<PwModifyViewController> self();
    void stopTimer();
};

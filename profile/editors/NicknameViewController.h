#pragma once

#include <memory>
#include <string>

#include "platform/ui/AlertView.h"
#include "profile/editors/NameFieldViewController.h"

// Changes the own nickname: the field starts with `nickStr`; "保存" sends it
// to the service, writes "userName" alone into the stored record, fetches the
// own profile again and closes one second after the hint. The opener sees the
// change in the stored record.
class NicknameViewController : public NameFieldViewController {
public:
    static constexpr const char* kSavePath = "home/info/change/userInfo";
    static constexpr double kCloseDelay = 1.0;

    std::string className() const override { return "NicknameViewController"; }

    std::string nickStr;
    void setNickStr(const std::string& value) { nickStr = value; }
    std::shared_ptr<ui::TextField> nick;
    std::shared_ptr<ui::TableView> nickname;

    void viewDidLoad() override;
    void getSaveNickname() override;

protected:
    void fillRow(ui::TableViewCell& cell) override;

private:
    void saved(const std::string& name);
    std::shared_ptr<ui::AlertView> alert_;
};

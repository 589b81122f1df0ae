#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/routes/AppNotifications.h"
#include "profile/editors/CodeChoiceViewController.h"

// The own gender: "男" (code 1) or "女" (code 2). A saved gender is stored
// as "1" or "2" and announced with "ChangeLoginUserGender" carrying the
// tapped row number; the screen closes on the next turn of the run loop.
class GenderViewController : public CodeChoiceViewController {
public:
    static constexpr const char* kSavePath = "home/info/change/userInfo";
    static constexpr const char* kNotification = app_notifications::kChangeLoginUserGender;

    GenderViewController() { setHidesBottomBarWhenPushed(true); }
    std::string className() const override { return "GenderViewController"; }

    std::optional<std::string> gender;
    void setGender(const std::optional<std::string>& value) { gender = value; }
    std::function<void(const std::string&)> block;
    void setBlock(std::function<void(const std::string&)> value) { block = std::move(value); }
    const std::vector<std::string> _gendertabledataArray = {"男", "女"};
    int64_t genderChoose = 0;
    std::shared_ptr<ui::TableView> gendertable() const { return table_; }

protected:
    const std::vector<std::string>& rowTexts() const override { return _gendertabledataArray; }
    const std::optional<std::string>& currentText() const override { return gender; }
    bool deselectsTappedRow() const override { return false; }
    void tellOpener(const std::string& text) override;
    void noteChoice(int64_t code) override { genderChoose = code; }
    const char* savePath() const override { return kSavePath; }
    const char* codeKey() const override { return "gender"; }
    bool isSaved(const platform::Json& reply) const override;
    void announceAndClose(int row, int64_t code) override;
    void failed(const platform::HttpError& error) override;
};

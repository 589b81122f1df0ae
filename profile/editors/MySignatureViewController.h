#pragma once

#include <memory>
#include <string>

#include "profile/editors/ShortTextEditorViewController.h"

// The personal signature ("is" of the stored record), opened by the older Me
// screen: the counter starts at the characters left after the starting text,
// and a text up to 50 characters is saved ("个性签名过长" beyond), so a
// longer starting signature goes out whole until it is edited.
class MySignatureViewController : public ShortTextEditorViewController {
public:
    static constexpr const char* kSavePath = "home/info/change/is";
    static constexpr size_t kSaveLimit = 50;

    std::string className() const override { return "MySignatureViewController"; }

    std::string signature;
    void setSignature(const std::string& value) { signature = value; }

    std::shared_ptr<ui::TextView> mysigna;
    std::shared_ptr<ui::Label> mysignanumber;
    std::shared_ptr<ui::TableView> mysignaturetable;

    void getsaveSaveMysignature() { save(); }

    std::shared_ptr<ui::TextView> input() const override { return mysigna; }
    std::shared_ptr<ui::Label> counter() const override { return mysignanumber; }

protected:
    SaveRule saveRule() const override { return {kSavePath, "is", kSaveLimit, "个性签名过长", "请输入个性签名"}; }
    void tableMade(const std::shared_ptr<ui::TableView>& table) override { mysignaturetable = table; }
    void fillRow(ui::TableViewCell& cell) override;
};

#pragma once

#include <memory>
#include <string>

#include "profile/editors/ShortTextEditorViewController.h"

// The one-line introduction ("workDescript" of the stored record), opened by
// the my-data editor: the input over a white backing, the counter starting at
// the characters left after the starting text, an example under the row, and
// a save limit of 30 characters ("一句话简介过长") like the typing limit.
class SynopsisViewController : public ShortTextEditorViewController {
public:
    static constexpr const char* kSavePath = "home/info/change/userInfo";
    static constexpr size_t kSaveLimit = 30;
    static constexpr const char* kExample = "例如: 程序员/产品设计师/宠物爱好者";

    std::string className() const override { return "SynopsisViewController"; }

    std::string personalSynopsis;
    void setPersonalSynopsis(const std::string& value) { personalSynopsis = value; }

    std::shared_ptr<ui::TableView> synopsis;
    std::shared_ptr<ui::TextView> sy;
    std::shared_ptr<ui::TextView> syPlaceHolder;
    std::shared_ptr<ui::Label> synumber;

    void getsaveSavesynopsis() { save(); }

    std::shared_ptr<ui::TextView> input() const override { return sy; }
    std::shared_ptr<ui::Label> counter() const override { return synumber; }
    std::string titleForFooterInSection(ui::TableView& tableView, int section) override { return kExample; }

protected:
    SaveRule saveRule() const override { return {kSavePath, "workDescript", kSaveLimit, "一句话简介过长", "请输入一句话简介"}; }
    void tableMade(const std::shared_ptr<ui::TableView>& table) override { synopsis = table; }
    void fillRow(ui::TableViewCell& cell) override;
};

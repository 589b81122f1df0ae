#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/details/WJSingleChatTableViewCell.h"
#include "foundation/account/FriendData.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/im/ImTypes.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The details of a one-to-one chat: the partner with the invite button, a
// report row and a clear-history row. Inviting chooses contacts in the
// contact picker and makes a new group of the member, the partner and the
// chosen contacts, then shows it on the messages screen. Clearing is done
// by the partner's chat screen on "RemoveAllMessages" (the partner's member
// number as the object).
class WJSingleChatDetailVc : public ui::ViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public singleChatDelegate,
                             public EMChooseViewDelegate {
public:
    static constexpr const char* kReportRow = "举报";
    static constexpr const char* kClearRow = "清空聊天记录";
    static constexpr const char* kCreateFailed = "创建群聊失败，请重新操作";
    static constexpr int kClearAlertTag = 400;

    WJSingleChatDetailVc();
    ~WJSingleChatDetailVc() override;
    std::string className() const override { return "WJSingleChatDetailVc"; }

    const std::string& userPomar() const { return userPomar_; }
    void setUserPomar(const std::string& pomar) { userPomar_ = pomar; }
    // The chat screen's row list, read when it is needed (only its length counts).
    void setDataSource(std::function<size_t()> rowCount) { dataSource_ = std::move(rowCount); }
    size_t dataSourceCount() const { return dataSource_ ? dataSource_() : 0; }

    FriendDataPtr friendData;
    const std::shared_ptr<ui::TableView>& SingleChatTable() const { return SingleChatTable_; }
    std::vector<std::string> SingleChatArray;
    std::vector<std::string> SingleChatArray2;

    // The group's subject, invitees and welcome for the chosen contacts
    // (the member's own name first, the partner second).
    struct NewGroup {
        std::string subject;
        std::vector<std::string> invitees;
        std::string welcome;
        platform::ImGroupSetting setting;
    };
    static NewGroup newGroupFor(const std::string& myName, const FriendData& partner,
                                const std::vector<FriendDataPtr>& chosen);

    // singleChatDelegate
    void addMembers() override;
    // EMChooseViewDelegate: creates the group; the picker may close.
    bool viewController(ui::ViewController& viewController, const std::vector<FriendDataPtr>& selectedSources) override;

    void viewDidLoad() override;

    // Table
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    template <class T>
    std::shared_ptr<T> as()
    {
        return std::shared_ptr<T>(sharedController(), static_cast<T*>(this));
    }
    void groupCreated(const platform::ImGroupPtr& group);

    std::string userPomar_;
    std::function<size_t()> dataSource_;
    std::shared_ptr<ui::TableView> SingleChatTable_;
};

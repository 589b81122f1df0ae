#pragma once
#include <memory>
#include <string>
#include <vector>
#include "foundation/FriendData.h"
#include "platform/ui/ViewController.h"

// The followed-users screen; one per process.
class QvFollowingUserViewController : public ui::ViewController {
public:
    static std::shared_ptr<QvFollowingUserViewController> shareInstance();
    // Forgets the one instance (tests).
    static void resetSharedForTesting();
    std::string className() const override { return "QvFollowingUserViewController"; }

    // Empties the lists and asks the followed-user cache for everything again.
    void reloadDataSource();
    const std::vector<FriendDataPtr>& dataSource() const { return dataSource_; }
    bool isReloading() const { return reloading_; }

private:
    std::vector<FriendDataPtr> dataSource_;
    std::vector<FriendDataPtr> filtered_;
    bool reloading_ = false;
};

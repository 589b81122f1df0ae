#include "friends/QvFollowingUserViewController.h"

#include "foundation/TvTools.h"
#include "foundation/ViewControllerHUD.h"

namespace {
std::shared_ptr<QvFollowingUserViewController>& instance()
{
    static std::shared_ptr<QvFollowingUserViewController> one;
    return one;
}
}  // namespace

std::shared_ptr<QvFollowingUserViewController> QvFollowingUserViewController::shareInstance()
{
    auto& one = instance();
    if (!one) {
        one = std::make_shared<QvFollowingUserViewController>();
    }
    return one;
}

void QvFollowingUserViewController::resetSharedForTesting()
{
    instance().reset();
}

void QvFollowingUserViewController::reloadDataSource()
{
    dataSource_.clear();
    filtered_.clear();
    reloading_ = true;
    showHudInView(*this, *view(), "");
    std::weak_ptr<ui::ViewController> weak = sharedController();
    auto refill = [weak](const std::vector<FriendDataPtr>& records) {
        auto self = std::static_pointer_cast<QvFollowingUserViewController>(weak.lock());
        if (!self) {
            return;
        }
        self->reloading_ = false;
        self->dataSource_ = records;
        hideHud(*self);
    };
    TvTools::getAllFollowingPeopleSucceedBlock(
        refill, [refill](const platform::HttpError&, const std::vector<FriendDataPtr>& cached) { refill(cached); });
}

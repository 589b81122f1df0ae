#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/account/TvImBridge.h"
#include "foundation/screens/BaseViewController.h"
#include "platform/core/JsonFwd.h"
#include "profile/records/DataModel.h"
#include "tests/friends/FriendsTest.h"

namespace friends_testing {

// The occupation picker as the form opens it (through its route).
class RecordingOccupation : public BaseViewController, public routes::OccupationViewController {
public:
    std::string className() const override { return "RecordingOccupation"; }
    void setObjc(std::weak_ptr<routes::BackOccupationTarget> target) override { objc = target; }
    void setChooseNothing(const std::string& value) override { chooseNothing = value; }
    void setBlock(std::function<void(const std::string&)> value) override { block = value; }
    std::weak_ptr<routes::BackOccupationTarget> objc;
    std::string chooseNothing;
    std::function<void(const std::string&)> block;
};

// The label picker as the form opens it.
class RecordingLabels : public BaseViewController, public routes::LabelViewController {
public:
    std::string className() const override { return "RecordingLabels"; }
    void setSelectList(const std::vector<std::shared_ptr<DataModel>>& value) override { selectList = value; }
    void setObjc(std::weak_ptr<routes::BackLabelTarget> target) override { objc = target; }
    std::vector<std::shared_ptr<DataModel>> selectList;
    std::weak_ptr<routes::BackLabelTarget> objc;
};

// A member's album page as the member list opens it.
class RecordingAlbum : public BaseViewController, public routes::MinePhotoAlbumVC {
public:
    std::string className() const override { return "RecordingAlbum"; }
    void setPomarString(const std::string& value) override { pomar = value; }
    std::string pomar;
};

// The older forum grid as the discover menu opens it.
class RecordingForumGrid : public BaseViewController, public routes::ForumViewController {
public:
    std::string className() const override { return "RecordingForumGrid"; }
};

// Buddies as the test sets them; friend requests recorded.
class FriendRequestBridge : public TvImBridge {
public:
    std::vector<platform::ImBuddy> buddies;
    std::vector<std::pair<std::string, std::string>> sent;
    std::vector<platform::ImBuddy> imBuddies() override { return buddies; }
    std::vector<std::string> imBlockedNames() override { return {}; }
    std::string currentImAccountName() override { return "me-account"; }
    platform::ImErrorOpt sendImBuddyRequest(const std::string& name, const std::string& message) override
    {
        sent.emplace_back(name, message);
        return {};
    }
    void blockImBuddy(const std::string&, Completion) override {}
    void unblockImBuddy(const std::string&, Completion) override {}
};

// A search result (or recommended member) as the service sends it.
platform::Json memberJson(const std::string& pomar, const std::string& userName, const std::string& signature = "");

// The user search, the recommendations and the discover menu, with the
// routes they open filled by recording screens.
class SearchScreensTest : public FriendsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The form and the other parameters of each request to `path`, without "ts" and "sign".
    std::vector<std::map<std::string, std::string>> sentParameters(const std::string& path);
    // Waits for work started on the global queue, then for the requests.
    void finishQueuedRequests();

    std::shared_ptr<FriendRequestBridge> bridge;
};

}  // namespace friends_testing

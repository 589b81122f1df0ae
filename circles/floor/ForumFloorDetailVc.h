#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "circles/records/FloorDataModel.h"
#include "foundation/screens/BaseViewController.h"

// The page of one floor with all its inline replies. For now it shows the
// floor it was opened with; the topic page opens it with the floor, the
// reply target and the two callbacks that report a deleted or changed floor.
class ForumFloorDetailVc : public BaseViewController {
public:
    std::string className() const override { return "ForumFloorDetailVc"; }

    int64_t forumType = 0;
    bool isAnonymous = false;
    FloorDataModelPtr floorModel;
    std::string topicOwnerPomar;
    // The reply target: the member the next reply addresses and, when not 0,
    // the inline reply that was tapped.
    std::string toUserName;
    std::string toPomar;
    int64_t forumReplyMutualId = 0;
    int64_t row = 0;
    std::function<void(int64_t row)> deleteBlock;
    std::function<void(const FloorDataModelPtr& floor)> modelBlock;

    void setForumType(int64_t value) { forumType = value; }
    void setIsAnonymous(bool value) { isAnonymous = value; }
    void setFloorModel(const FloorDataModelPtr& value) { floorModel = value; }
    void setTopicOwnerPomar(const std::string& value) { topicOwnerPomar = value; }
    void setToUserName(const std::string& value) { toUserName = value; }
    void setToPomar(const std::string& value) { toPomar = value; }
    void setForumReplyMutualId(int64_t value) { forumReplyMutualId = value; }
    void setRow(int64_t value) { row = value; }
    void setDeleteBlock(std::function<void(int64_t row)> block) { deleteBlock = std::move(block); }
    void setModelBlock(std::function<void(const FloorDataModelPtr& floor)> block) { modelBlock = std::move(block); }

    void viewDidLoad() override;
};

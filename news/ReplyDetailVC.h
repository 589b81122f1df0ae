#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/screens/BaseViewController.h"
#include "news/records/replyInnerModel.h"

// One comment with all its replies. For now it keeps what the comment lists
// hand it: the comment object itself (not a copy), the kind, whom the next
// reply answers, the comment's row in the opener's list and the two
// callbacks that report changes back to the opener.
class ReplyDetailVC : public BaseViewController {
public:
    std::string className() const override { return "ReplyDetailVC"; }

    void setReplytype(uint64_t kind) { replytype = kind; }
    void setModel(const replyInnerModelPtr& comment) { model = comment; }
    void setToUserName(const std::string& name) { toUserName = name; }
    void setToPomar(const std::string& pomar) { toPomar = pomar; }
    void setForumReplyMutualId(int64_t id) { forumReplyMutualId = id; }
    void setRow(int64_t index) { row = index; }
    void setModelBlock(std::function<void(const replyInnerModelPtr&)> block) { modelBlock = std::move(block); }
    void setDeleteBlock(std::function<void(int64_t)> block) { deleteBlock = std::move(block); }

    replyInnerModelPtr model;
    std::string toUserName;
    std::string toPomar;
    int64_t forumReplyMutualId = 0;
    int64_t row = 0;
    std::function<void(const replyInnerModelPtr&)> modelBlock;
    std::function<void(int64_t)> deleteBlock;
    uint64_t replytype = 0;
};

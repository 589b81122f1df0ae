#pragma once

#include <cstdint>
#include <string>

#include "news/comments/ReplyViewController.h"

// The comments of one subject: the comment list of a news item (kind 0),
// with its paging, comment bar, publishing and ways into the comment
// detail. It has no kind of its own: whatever an opener sets, it lists,
// publishes and opens news comments. Unlike the general list it is not
// exempt from keeping the text being edited above the keyboard, so that
// applies here as on ordinary screens.
class SubjectReplyViewController : public ReplyViewController {
public:
    std::string className() const override { return "SubjectReplyViewController"; }

    // Subjects are news items: the kind stays 0.
    void setReplytype(int64_t) override {}
};

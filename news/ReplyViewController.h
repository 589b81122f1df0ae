#pragma once

#include <cstdint>
#include <string>

#include "foundation/ScreenRoutes.h"
#include "foundation/screens/BaseViewController.h"

// The comment list of an item: which item (`newsId`) and of which kind
// (`replytype`: 0 news article, 1 impression, 2 offline-event review). For
// now it only keeps what its opener gives it.
class ReplyViewController : public BaseViewController, public routes::ReplyViewController {
public:
    std::string className() const override { return "ReplyViewController"; }

    void setNewsId(const std::string& id) override { newsId = id; }
    void setReplytype(int64_t kind) override { replytype = kind; }

    std::string newsId;
    int64_t replytype = 0;
};

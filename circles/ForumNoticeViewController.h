#pragma once
#include <string>
#include "platform/core/JsonFwd.h"
#include "platform/ui/ViewController.h"

// The forum notices screen: replies to the user's topics. When its view
// loads it asks the service for the notices by itself.
class ForumNoticeViewController : public ui::ViewController {
public:
    static constexpr const char* kNoticesPath = "forumMsgPush/pushOut";
    std::string className() const override { return "ForumNoticeViewController"; }
    void viewDidLoad() override;
    // The notices of the last successful reply.
    const platform::Json& notices() const;
    bool isLoading() const { return loading_; }

private:
    void loadNotices();
    bool loading_ = false;
    platform::JsonPtr notices_;
};

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/screens/BaseViewController.h"

// The composer of a new topic, opened by the post buttons. For now it takes
// what its openers give it and closes on "取消"; writing and publishing
// come with the composer itself.
class PostTopicViewController : public BaseViewController {
public:
    std::string className() const override { return "PostTopicViewController"; }

    // 0: presented in its own container (closes by dismissing); 1: pushed (closes by popping).
    uint64_t postViewVC = 0;
    int64_t forumType = 0;
    int64_t mostImgsCount = 0;
    std::vector<std::string> menuTitleArr;
    // Called with YES after a successful publish, just before the composer closes.
    std::function<void(bool)> block;

    void viewDidLoad() override;
    void close();
};

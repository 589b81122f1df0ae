#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "impressions/list/QvNewImpressVC.h"
#include "news/records/newsDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"
#include "tests/support/ServerTest.h"

namespace impression_testing {

using Params = std::vector<std::pair<std::string, std::string>>;

// The list's pages of impressions and the member's application state.
inline constexpr const char* kMergeList = "impressApi/news/mergeList";
inline constexpr const char* kApplyStatus = "impressApi/applyStatus";

// The detail page as the list opens it: what the opener set.
class RecordingDetail : public ui::ViewController, public routes::QantoNewsDetailViewController {
public:
    std::string className() const override { return "RecordingDetail"; }
    void setModel(const std::shared_ptr<newsDataModel>& value) override { model = value; }
    void setType(int64_t value) override { type = value; }
    void setIsImpression(bool value) override { isImpression = value; }
    std::shared_ptr<newsDataModel> model;
    int64_t type = -1;
    bool isImpression = false;
};

// The slow-life header card: the items it was given.
class RecordingSlowLife : public ui::View, public routes::QvSlowLifeView {
public:
    explicit RecordingSlowLife(ui::Rect frame) : ui::View(frame) {}
    std::string className() const override { return "RecordingSlowLife"; }
    void setModel(const std::shared_ptr<newsDataModel>& value) override { models.push_back(value); }
    std::vector<std::shared_ptr<newsDataModel>> models;
};

// The embedded forum list: its view and the calls it got.
class RecordingForum : public ui::ViewController, public routes::QvForumVC {
public:
    std::string className() const override { return "RecordingForum"; }
    void viewDidLoad() override;
    void hiddenSelectView() override { calls.push_back("hiddenSelectView"); }
    void postTopic() override { calls.push_back("postTopic"); }
    std::vector<std::string> calls;
};

class RecordingQuestionnaire : public ui::ViewController, public routes::ResumeViewController {
public:
    std::string className() const override { return "RecordingQuestionnaire"; }
};

// One impression as "impressApi/news/mergeList" sends it, numbered `id`.
platform::Json impressionJson(int id, const std::string& introduction = "");
// A list reply ("success" 1) of `count` impressions numbered from `firstId`.
std::string pageReply(int firstId, int count);

// Impression screens pushed on a navigation container in a window, against
// the loopback server, with recording screens behind the routes they open.
class ImpressionListTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the member's record (logged in) with these extra entries.
    void storeUser(const platform::Json& extra);
    void replyJson(const std::string& path, const std::string& body);
    // Answers the list by page: `pages[n]` is page n + 1's count; later pages are empty.
    void replyPages(std::vector<int> pages);
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path) const;
    // The parameters of the n-th request to the path, without "ts" and "sign".
    Params sentTo(const std::string& path, size_t index) const;
    void finishRequests();

    // Pushes a new list and lets its first requests finish.
    std::shared_ptr<QvNewImpressVC> openList(bool finish = true);
    void loadMore(QvNewImpressVC& list);
    void pullDown(QvNewImpressVC& list);
    static std::vector<std::string> titles(const QvNewImpressVC& list);

    std::vector<std::string> hints() const;
    void clearHints();

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    ui::Driver driver;
    std::vector<std::shared_ptr<RecordingSlowLife>> slowLifeCards;
    std::shared_ptr<RecordingForum> forum;
};

}  // namespace impression_testing

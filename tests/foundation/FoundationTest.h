#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/account/TvImBridge.h"
#include "foundation/alerts/TvInteraction.h"
#include "platform/core/JsonFwd.h"
#include "tests/support/ServerTest.h"

namespace foundation_testing {

// What the helpers showed, in order ("hud:…", "hideHud", "hint:…", "alert:title|message|button",
// "prompt:message", "sheet:title|message|actions…|cancel").
class RecordingInteraction : public TvInteraction {
public:
    std::vector<std::string> shown;
    PromptAnswer prompt;
    SheetAnswer sheet;

    void showHud(const std::string& hint) override { shown.push_back("hud:" + hint); }
    void hideHud() override { shown.push_back("hideHud"); }
    void showHint(const std::string& text) override { shown.push_back("hint:" + text); }
    void showAlert(const std::string& title, const std::string& message, const std::string& button) override
    {
        shown.push_back("alert:" + title + "|" + message + "|" + button);
    }
    void showTextPrompt(const std::string& title, const std::string& message, const std::string& cancel,
                        const std::string& other, PromptAnswer answer) override
    {
        shown.push_back("prompt:" + message + "|" + cancel + "|" + other);
        prompt = std::move(answer);
    }
    void showActionSheet(const std::string& title, const std::string& message,
                         const std::vector<std::string>& actions, const std::string& cancel,
                         SheetAnswer answer) override
    {
        std::string line = "sheet:" + title + "|" + message;
        for (const auto& a : actions) {
            line += "|" + a;
        }
        shown.push_back(line + "|" + cancel);
        sheet = std::move(answer);
    }
};

// An instant-messaging account as the foundation sees it; completions come on the main run loop.
class FakeImBridge : public TvImBridge {
public:
    std::vector<platform::ImBuddy> buddies;
    std::vector<std::string> blocked;
    std::string accountName;
    platform::ImErrorOpt requestError;
    platform::ImErrorOpt blockError;
    std::vector<std::pair<std::string, std::string>> sentRequests;
    std::vector<std::string> calls;

    std::vector<platform::ImBuddy> imBuddies() override { return buddies; }
    std::vector<std::string> imBlockedNames() override { return blocked; }
    std::string currentImAccountName() override { return accountName; }
    platform::ImErrorOpt sendImBuddyRequest(const std::string& name, const std::string& message) override
    {
        sentRequests.emplace_back(name, message);
        return requestError;
    }
    void blockImBuddy(const std::string& name, Completion completion) override;
    void unblockImBuddy(const std::string& name, Completion completion) override;
};

// A test with the loopback server standing in for the service's host, a fixed
// locale (zh_CN), time zone (Asia/Shanghai) and string table, and recording
// stand-ins for the interface and the instant-messaging account.
class FoundationTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingInteraction& ui() { return *ui_; }
    FakeImBridge& im() { return *im_; }

    // Stores a logged-in user record (member number, token, followed count).
    void storeUser(const std::string& pomar, const std::string& token, const std::string& attentionCount = "3");
    // Sets the manual clock to a local time in Asia/Shanghai.
    void setLocalTime(int year, int month, int day, int hour, int minute, int second = 0);
    // Runs the loop (waiting in real time for replies) until the condition holds.
    void waitUntil(const std::function<bool()>& condition) { ASSERT_TRUE(waitFor(condition)); }
    // Waits for the global queue's work (cache refills).
    void waitForRefills();

    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path)
    {
        return server().requestsTo("/a2a/" + path);
    }
    void replyJson(const std::string& path, const std::string& body)
    {
        server().reply("POST", "/a2a/" + path, testing_support::CannedReply::json(body));
        server().reply("GET", "/a2a/" + path, testing_support::CannedReply::json(body));
    }

private:
    std::shared_ptr<RecordingInteraction> ui_;
    std::shared_ptr<FakeImBridge> im_;
};

// The string table the tests read their texts from.
extern const char* const kTestStrings;

}  // namespace foundation_testing

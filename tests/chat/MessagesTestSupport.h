#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/support/ServerTest.h"

class ChatListCell;

namespace messages_test {

using namespace platform;

// The logged-in member and the members the tests talk with.
inline constexpr const char* kMe = "100001";
inline constexpr const char* kPartner = "100002";   // followed
inline constexpr const char* kStranger = "100003";  // not followed
inline constexpr const char* kOther = "100004";     // not followed
std::string hxKeyOf(const std::string& pomar);
std::string nameOf(const std::string& pomar);

// Conversation screens driven headless: the logged-in member's client and a
// second client on one in-process service, the followed-user cache in its
// real store, profile look-ups answered by the loopback server from a table
// of members, the screens inside a tab bar and the navigation container.
class MessagesTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    ImClient& im() { return *me; }
    // Follows `pomars` in the followed-user cache (through "attention/list").
    void follow(const std::vector<std::string>& pomars);
    // A message stored in my conversation with `partnerPomar` (or a group id),
    // `secondsAgo` before now; from the partner unless `fromMe`.
    ImMessagePtr store(const std::string& chatter, const std::string& text, double secondsAgo, bool fromMe = false,
                       ImConversationType type = ImConversationTypeChat, ImMessageBodyPtr body = nullptr);
    int64_t nowMs() const;

    // Shows `screen` as the root of a navigation container in tab `tab` of a tab bar.
    void showInTab(std::shared_ptr<ui::ViewController> screen, int tab = 1);
    // Waits for the look-ups in flight and settles the interface.
    void finish();
    // The hints on the window and those waiting their turn behind them.
    std::vector<std::string> hints() const;
    // The screen in front on the selected tab (unwrapped from its container).
    std::shared_ptr<ui::ViewController> topScreen() const;
    // The cells the table shows, in row order.
    static std::vector<std::shared_ptr<ChatListCell>> listCells(ui::TableView& table);

    std::shared_ptr<ImService> service;
    std::shared_ptr<ImClient> me;
    std::shared_ptr<ImClient> partner;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    ui::Driver driver;
    // Profiles the loopback server answers by account name.
    std::vector<std::string> profileRequests;
};

// The chatters of conversations, in order.
inline std::vector<std::string> chattersOf(const std::vector<ImConversationPtr>& list)
{
    std::vector<std::string> out;
    for (const auto& conversation : list) {
        out.push_back(conversation->chatter());
    }
    return out;
}

}  // namespace messages_test

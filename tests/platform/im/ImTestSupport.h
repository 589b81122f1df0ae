/*
 * Shared fixtures for client-level IM tests: ImTest starts one in-process ImService under the test
 * home, and device() attaches clients to it, each with its own folder and a listening Recorder.
 * Tests act through the helpers, and settle() runs queued main-loop work before recorded events
 * are checked. Recorder turns every delegate callback into a short text in arrival order, and
 * keeps the received messages, commands and groups left for closer checks. TearDown releases the
 * parties first, then runs the loop fixture's teardown, and drops the service last.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "tests/support/LoopTest.h"

namespace im_test {

using namespace platform;

inline std::string errorText(const ImErrorOpt& error)
{
    // Turns an optional error into its numeric code, or ok when there is none, so event texts
    // compare as plain strings.
    return error ? std::to_string(error->code) : "ok";
}

inline std::string bodyText(const ImMessagePtr& message)
{
    // A null message, one with no bodies, or one whose first body is not text gives an empty
    // string.
    auto body = message ? message->firstBody() : nullptr;
    return (body && body->type() == ImMessageBodyTypeText) ? static_cast<ImTextBody&>(*body).text : std::string();
}

// Writes down every callback it gets, in order, as short texts.
class Recorder : public ImChatDelegate {
public:
    // One text per callback, such as received:<id> or sent:ok:state<n>, in the order the callbacks
    // arrived.
    std::vector<std::string> events;
    std::vector<ImMessagePtr> messages;  // received, one by one or in batches
    std::vector<ImMessagePtr> commands;
    std::vector<ImGroupPtr> groupsLeft;
    std::vector<std::string> applications;

    void clear()
    {
        events.clear();
        messages.clear();
        commands.clear();
        groupsLeft.clear();
        applications.clear();
    }
    bool saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    // Events that start with `prefix`, in order.
    std::vector<std::string> only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (auto& e : events) {
            // rfind starting at position 0 can only match at the start, so this is a prefix test.
            if (e.rfind(prefix, 0) == 0) {
                out.push_back(e);
            }
        }
        return out;
    }

    void onImMessageReceived(const ImMessagePtr& m) override
    {
        events.push_back("received:" + m->messageId);
        messages.push_back(m);
    }
    void onImCommandReceived(const ImMessagePtr& m) override
    {
        events.push_back("command");
        commands.push_back(m);
    }
    void onImMessageSent(const ImMessagePtr& m, const ImErrorOpt& e) override
    {
        // The delivery state is recorded as its number, so the text also shows the state the
        // message reached.
        events.push_back("sent:" + errorText(e) + ":state" + std::to_string(m->deliveryState));
    }
    void onImDeliveryResult(const std::string& id, const std::string& chatter, const ImErrorOpt& e) override
    {
        events.push_back("delivery:" + errorText(e) + ":" + chatter);
    }
    void onImReadReceipt(const ImReadReceipt& r) override { events.push_back("receipt:" + r.messageId); }
    void onImAttachmentStatusChanged(const ImMessagePtr& m, const ImErrorOpt& e) override
    {
        events.push_back("attachment:" + errorText(e));
    }
    void onImAttachmentProgress(const ImMessagePtr& m, float p) override
    {
        // Progress is recorded in whole percent, truncated, so 0.999 records 99.
        events.push_back("progress:" + std::to_string(static_cast<int>(p * 100)));
    }
    void onImOfflineMessagesStarting() override { events.push_back("offlineStarting"); }
    void onImOfflineMessagesReceived(const std::vector<ImMessagePtr>& list) override
    {
        events.push_back("offlineReceived:" + std::to_string(list.size()));
        messages.insert(messages.end(), list.begin(), list.end());
    }
    void onImOfflineMessagesDone(const std::vector<ImMessagePtr>& list) override
    {
        // Only the size of the final list is recorded; its messages are not kept.
        events.push_back("offlineDone:" + std::to_string(list.size()));
    }
    void onImOfflineCommandsDone(const std::vector<ImMessagePtr>& list) override
    {
        events.push_back("offlineCommands:" + std::to_string(list.size()));
    }
    void onImConversationsChanged() override { events.push_back("conversations"); }
    void onImUnreadCountChanged() override { events.push_back("unread"); }
    void onImLoginFinished(const ImLoginInfo& info, const ImErrorOpt& e) override
    {
        events.push_back("login:" + errorText(e));
    }
    void onImAutoLoginStarting(const ImLoginInfo& info, const ImErrorOpt& e) override
    {
        events.push_back("autoLoginStarting:" + info.username + ":" + errorText(e));
    }
    void onImAutoLoginFinished(const ImLoginInfo& info, const ImErrorOpt& e) override
    {
        events.push_back("autoLoginFinished:" + errorText(e));
    }
    void onImLoggedInElsewhere() override { events.push_back("loggedInElsewhere"); }
    void onImAccountRemoved() override { events.push_back("accountRemoved"); }
    void onImServersChanged() override { events.push_back("serversChanged"); }
    void onImConnectionChanged(ImConnectionState s) override { events.push_back("connection:" + std::to_string(s)); }
    void onImPushDeviceBound(const ImErrorOpt& e) override { events.push_back("deviceBound:" + errorText(e)); }
    void onImBuddyRequest(const std::string& name, const std::string& message) override
    {
        events.push_back("buddyRequest:" + name + ":" + message);
    }
    void onImBuddyAccepted(const std::string& name) override { events.push_back("buddyAccepted:" + name); }
    void onImBuddyAcceptSucceeded(const std::string& name) override { events.push_back("acceptSucceeded:" + name); }
    void onImBuddyRejected(const std::string& name, const std::string& reason) override
    {
        events.push_back("buddyRejected:" + name);
    }
    void onImRemovedByBuddy(const std::string& name) override { events.push_back("removedByBuddy:" + name); }
    void onImBuddyListChanged(const std::vector<ImBuddyPtr>& list) override
    {
        events.push_back("buddyList:" + std::to_string(list.size()));
    }
    void onImBlockedListChanged(const std::vector<std::string>& names) override
    {
        events.push_back("blockedList:" + std::to_string(names.size()));
    }
    void onImGroupListChanged(const std::vector<ImGroupPtr>& groups, const ImErrorOpt& e) override
    {
        events.push_back("groupList:" + std::to_string(groups.size()));
    }
    void onImGroupInfoChanged(const ImGroupPtr& g, const ImErrorOpt& e) override
    {
        events.push_back("groupInfo:" + g->groupSubject());
    }
    void onImGroupLeft(const ImGroupPtr& g, ImGroupLeaveReason reason, const ImErrorOpt& e) override
    {
        // The leave reason is recorded as its number.
        events.push_back("groupLeft:" + std::to_string(reason));
        groupsLeft.push_back(g);
    }
    void onImGroupInvitationAccepted(const ImGroupPtr& g, const ImErrorOpt& e) override
    {
        events.push_back("invitationAccepted:" + g->groupSubject());
    }
    void onImJoinApplication(const std::string& groupId, const std::string& groupName, const std::string& applicant,
                             const std::string& reason, const ImErrorOpt& e) override
    {
        events.push_back("joinApplication:" + applicant + ":" + reason);
    }
    void onImJoinApplicationRejected(const std::string& groupId, const std::string& groupName,
                                     const std::string& reason, const ImErrorOpt& e) override
    {
        events.push_back("joinRejected:" + groupName);
    }
    void onImChatRoomMemberJoined(const ImChatRoomPtr& room, const std::string& name) override
    {
        events.push_back("roomJoined:" + name);
    }
    void onImChatRoomMemberLeft(const ImChatRoomPtr& room, const std::string& name) override
    {
        events.push_back("roomLeft:" + name);
    }
    void onImRemovedFromChatRoom(const ImChatRoomPtr& room, ImChatRoomLeaveReason reason) override
    {
        events.push_back("roomRemoved:" + room->chatroomId);
    }
};

struct Party {
    std::string name;
    std::shared_ptr<ImClient> client;
    std::shared_ptr<Recorder> events;
    // Lets tests call client methods directly on a Party.
    ImClient* operator->() const { return client.get(); }
};

// Two or more clients on one in-process service, driven through the main run loop.
class ImTest : public testing_support::LoopTest {
public:
    void SetUp() override
    {
        LoopTest::SetUp();
        // Each test gets a fresh service whose data lives under the test home.
        service = ImService::create(home() + "/service");
    }
    void TearDown() override
    {
        parties.clear();
        LoopTest::TearDown();
        service.reset();
    }

    std::string folderOf(const std::string& name) { return home() + "/devices/" + name; }

    // A client for `name` on its own device folder, listened to, not logged in.
    Party device(const std::string& name)
    {
        // A copy goes into parties, which keeps the client and recorder alive for the whole test
        // even if the caller drops its own copy.
        Party p{name, ImClient::create(service, folderOf(name)), std::make_shared<Recorder>()};
        p.client->addImListener(p.events);
        parties.push_back(p);
        return p;
    }

    ImErrorOpt login(const Party& p, const std::string& password = {})
    {
        bool done = false;
        ImErrorOpt result;
        // An empty password means the default secret-<name>, so repeated logins for one name use
        // the same password.
        p.client->loginImAccount(p.name, password.empty() ? "secret-" + p.name : password,
                                 [&](const ImLoginInfo&, const ImErrorOpt& e) {
                                     done = true;
                                     result = e;
                                 });
        // The callback runs from the main loop, so settle() must run before done can be set;
        // EXPECT_TRUE flags a login that never answered.
        settle();
        EXPECT_TRUE(done);
        return result;
    }

    void logout(const Party& p)
    {
        p.client->logoutImAccount(false);
        settle();
    }

    // A logged-in client whose recorder starts empty.
    Party online(const std::string& name)
    {
        Party p = device(name);
        // A set ImErrorOpt means login failed, which fails the test here.
        EXPECT_FALSE(login(p));
        p.events->clear();
        return p;
    }

    ImMessagePtr sendText(const Party& from, const std::string& to, const std::string& text,
                          ImConversationType type = ImConversationTypeChat)
    {
        auto message = makeImMessage(to, {makeImTextBody(text)});
        // Passing another conversation type sends the same text there instead of to a one-to-one
        // chat.
        message->messageType = type;
        return from.client->sendImMessage(message);
    }

    std::string path(const std::string& name) const { return home() + "/" + name; }

    std::string writeFile(const std::string& name, const std::string& content)
    {
        std::string path = home() + "/" + name;
        // The temporary stream flushes and closes at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::shared_ptr<ImService> service;
    std::vector<Party> parties;
};

}  // namespace im_test

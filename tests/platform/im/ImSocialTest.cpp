/*
 * Tests groups, buddies and chat rooms by driving client parties against a shared test service,
 * using the ImTest support. A party from online() is already logged in, while one from device()
 * must call login() first, which answers nothing on success. Each asynchronous call completes only
 * when settle() runs the queued work. Results are read in two ways: from the client's own queries,
 * and from each party's recorded event strings, such as "groupLeft:2", which carry a kind and its
 * details. ImGroupTest adds run(), which turns one completion callback into a returned pair, and
 * create(), which builds a group with fixed defaults.
 */
#include <gmock/gmock.h>

#include <thread>

#include "platform/core/DispatchQueue.h"
#include "tests/platform/im/ImTestSupport.h"

namespace im_test {
namespace {

using ::testing::ElementsAre;

// A fixture for group tests: run() collects the single answer of an asynchronous group call, and
// create() builds a group through it.
class ImGroupTest : public ImTest {
public:
    // Runs a group operation to its completion.
    template <class Start>
    std::pair<ImGroupPtr, ImErrorOpt> run(Start start)
    {
        // If the callback never fires, the answer stays empty, with a null group and no error; the
        // EXPECT_TRUE on done below is what reports that case.
        std::pair<ImGroupPtr, ImErrorOpt> answer;
        bool done = false;
        // The callback captures answer and done by reference, so start must deliver its answer
        // during the settle() below, before this frame returns.
        start([&](const ImGroupPtr& g, const ImErrorOpt& e) {
            answer = {g, e};
            done = true;
        });
        settle();
        EXPECT_TRUE(done);
        return answer;
    }

    // Defaults are a limit of 200 users, a private style where members may invite, and the subject
    // "walkers". A failed creation is reported by the EXPECT below, and the group returned is then
    // whatever the callback gave, possibly null.
    ImGroupPtr create(const Party& owner, const std::vector<std::string>& invitees,
                      ImGroupStyle style = ImGroupStylePrivateMemberCanInvite, const std::string& subject = "walkers")
    {
        auto [group, error] = run([&](auto done) {
            owner->createImGroup(subject, "", invitees, "join us", ImGroupSetting{200, style}, done);
        });
        EXPECT_FALSE(error);
        return group;
    }
};

TEST_F(ImGroupTest, CreateMakesTheCreatorOwnerAndInviteesJoin)
{
    auto alice = online("alice");
    auto bob = online("bob");
    auto carol = device("carol");
    auto group = create(alice, {"bob", "carol"});
    ASSERT_TRUE(group);
    EXPECT_EQ(group->owner(), "alice");
    // Occupants are listed owner first, then the invitees in the order given.
    EXPECT_THAT(group->occupants(), ElementsAre("alice", "bob", "carol"));
    EXPECT_EQ(group->groupOccupantsCount(), 3);
    EXPECT_EQ(group->groupSetting().maxUsersCount, 200);
    EXPECT_FALSE(group->isPublic());
    EXPECT_EQ(alice->myImGroups(), std::vector<ImGroupPtr>{group});
    // The group-list event carries 1 here, the one group alice holds.
    EXPECT_TRUE(alice.events->saw("groupList:1"));

    // An invitee who is online hears exactly these two events, the acceptance before the list.
    EXPECT_THAT(bob.events->events, ElementsAre("invitationAccepted:walkers", "groupList:1"));
    auto bobsGroup = bob->myImGroups().at(0);
    EXPECT_EQ(bobsGroup->groupId(), group->groupId());
    EXPECT_EQ(bob->lookUpImGroup(group->groupId()), bobsGroup);  // one object per id

    // The offline invitee hears of it at login.
    ASSERT_FALSE(login(carol));
    EXPECT_TRUE(carol.events->saw("invitationAccepted:walkers"));
    EXPECT_EQ(carol->myImGroups().size(), 1u);
}

// What waited for a member who was away makes sense together: a group she
// was invited to and that was dissolved (or that she was removed from) before
// she came back is not announced as joined; its end reaches her, as it
// reaches a member who knew of the group, and the group is not hers.
TEST_F(ImGroupTest, AGroupDissolvedWhileAMemberWasAwayIsNotAnnouncedAsJoined)
{
    auto alice = online("alice");
    auto bob = device("bob");
    auto carol = device("carol");
    // Carol logs in before "known" is created, so she learns of it. She is away for "unknown", so
    // she never learns of that one before it ends.
    ASSERT_FALSE(login(carol));
    auto known = create(alice, {"carol"}, ImGroupStylePrivateMemberCanInvite, "known");
    logout(carol);
    // Clearing here leaves only what waited for carol while she was away.
    carol.events->clear();
    auto unknown = create(alice, {"bob", "carol"}, ImGroupStylePrivateMemberCanInvite, "unknown");
    auto kept = create(alice, {"bob"}, ImGroupStylePrivateMemberCanInvite, "kept");
    for (const auto& group : {known, unknown}) {
        auto [gone, error] = run([&](auto done) { alice->destroyImGroup(group->groupId(), done); });
        ASSERT_FALSE(error);
    }
    ASSERT_FALSE(login(bob));
    ASSERT_FALSE(login(carol));
    EXPECT_THAT(bob.events->only("invitationAccepted"), ElementsAre("invitationAccepted:kept"));
    // A suffix of 2 is what a dissolution reports; the removal and ban cases further down report
    // 1.
    EXPECT_THAT(bob.events->only("groupLeft"), ElementsAre("groupLeft:2"));
    EXPECT_TRUE(carol.events->only("invitationAccepted").empty());
    // Carol hears both ends, one for "known" and one for "unknown", although "unknown" was never
    // announced to her as joined.
    EXPECT_THAT(carol.events->only("groupLeft"), ElementsAre("groupLeft:2", "groupLeft:2"));
    ASSERT_EQ(bob->myImGroups().size(), 1u);
    EXPECT_EQ(bob->myImGroups()[0]->groupId(), kept->groupId());
    EXPECT_TRUE(carol->myImGroups().empty());
}

TEST_F(ImGroupTest, SubjectMuteAndBlockAreKeptPerGroup)
{
    auto alice = online("alice");
    auto bob = online("bob");
    auto group = create(alice, {"bob"});
    auto bobsGroup = bob->myImGroups().at(0);
    // Cleared so that the rename is the only event bob is expected to have.
    bob.events->clear();

    auto [renamed, error] = run([&](auto done) { alice->changeImGroupSubject("runners", group->groupId(), done); });
    EXPECT_FALSE(error);
    EXPECT_EQ(group->groupSubject(), "runners");
    EXPECT_THAT(bob.events->events, ElementsAre("groupInfo:runners"));
    EXPECT_EQ(bobsGroup->groupSubject(), "runners");  // updated in place
    // Only the owner renames.
    EXPECT_TRUE(run([&](auto done) { bob->changeImGroupSubject("mine", group->groupId(), done); }).second);

    // Muting is per member: bob's list changes while alice's stays empty.
    run([&](auto done) { bob->muteImGroupPush(group->groupId(), true, done); });
    EXPECT_FALSE(bobsGroup->isPushNotificationEnabled());
    EXPECT_THAT(bob->mutedImGroupIds(), ElementsAre(group->groupId()));
    EXPECT_TRUE(alice->mutedImGroupIds().empty());
    run([&](auto done) { bob->muteImGroupPush(group->groupId(), false, done); });
    EXPECT_TRUE(bob->mutedImGroupIds().empty());

    // A blocked group sends its member nothing.
    run([&](auto done) { bob->blockImGroup(group->groupId(), true, done); });
    EXPECT_TRUE(bobsGroup->isBlocked());
    bob.events->clear();
    sendText(alice, group->groupId(), "anyone?", ImConversationTypeGroupChat);
    settle();
    EXPECT_TRUE(bob.events->messages.empty());
}

TEST_F(ImGroupTest, LeavingRemovalAndDestruction)
{
    auto alice = online("alice");
    auto bob = online("bob");
    auto carol = online("carol");
    auto dave = online("dave");
    auto group = create(alice, {"bob", "carol", "dave"});
    auto id = group->groupId();
    for (auto* p : {&alice, &bob, &carol, &dave}) {
        p->events->clear();
    }

    struct Case {
        const char* what;
        std::function<ImErrorOpt()> act;
        bool refused;
    };
    // Calls the given ImClient member through its pointer, passing the group id, the completion
    // and a null third argument, and keeps only the error of the answer.
    auto result = [&](const Party& p, auto op) {
        return run([&](auto done) { (p.client.get()->*op)(id, done, nullptr); }).second;
    };
    // The order matters. The two refused cases leave the group as it was, and the last one takes
    // bob out, which the checks that follow rely on.
    for (auto& c : {Case{"owner leaves", [&] { return result(alice, &ImClient::leaveImGroup); }, true},
                    Case{"member destroys", [&] { return result(bob, &ImClient::destroyImGroup); }, true},
                    Case{"member leaves", [&] { return result(bob, &ImClient::leaveImGroup); }, false}}) {
        EXPECT_EQ(static_cast<bool>(c.act()), c.refused) << c.what;
    }
    // Leaving on one's own gives no group-left callback.
    EXPECT_TRUE(bob.events->only("groupLeft").empty());
    EXPECT_TRUE(bob->myImGroups().empty());

    // The service removes carol behind the clients' backs. Her groupsLeft list holds the group
    // object she lost.
    service->removeGroupMembers(id, {"carol"});
    settle();
    EXPECT_THAT(carol.events->only("groupLeft"), ElementsAre("groupLeft:1"));
    EXPECT_EQ(carol.events->groupsLeft.at(0)->groupId(), id);
    EXPECT_TRUE(carol->myImGroups().empty());

    // The owner dissolves the group and gets no group-left event; the remaining member, dave, gets
    // the dissolution.
    EXPECT_FALSE(result(alice, &ImClient::destroyImGroup));
    EXPECT_TRUE(alice->myImGroups().empty());
    EXPECT_TRUE(alice.events->only("groupLeft").empty());
    EXPECT_THAT(dave.events->only("groupLeft"), ElementsAre("groupLeft:2"));
    EXPECT_TRUE(dave->myImGroups().empty());
}

TEST_F(ImGroupTest, AddingMembersFromAWorkerThread)
{
    auto alice = online("alice");
    auto bob = online("bob");
    auto carol = online("carol");
    auto group = create(alice, {"bob"}, ImGroupStylePrivateOnlyOwnerInvite);
    bob.events->clear();

    struct Case {
        Party* who;
        std::vector<std::string> names;
        bool ok;
        std::vector<std::string> occupants;
    };
    // Bob is refused first, so the occupants stay two. Alice then adds carol plus bob, who is
    // already a member: the call succeeds, and the list grows to three, not four.
    for (auto& c : {Case{&bob, {"carol"}, false, {"alice", "bob"}},  // members of style 0 do not invite
                    Case{&alice, {"carol", "bob"}, true, {"alice", "bob", "carol"}}}) {
        ImGroupPtr answer;
        ImErrorOpt error;
        std::atomic<bool> done{false};
        DispatchQueue::global().async([&] {
            // This add call is synchronous. It returns the group and writes any error through the
            // pointer, and here it runs on the global dispatch queue rather than the main thread.
            answer = (*c.who)->addImGroupMembers(c.names, group->groupId(), "welcome", &error);
            // The flag is set from the main run loop, so waitFor sees the call as finished only
            // once the main loop has taken the post.
            RunLoop::main().post([&] { done = true; });
        });
        ASSERT_TRUE(waitFor([&] { return done.load(); }));
        EXPECT_EQ(!error, c.ok);
        // Even a refused add answers with the group, holding its unchanged occupants.
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->occupants(), c.occupants);
    }
    settle();
    EXPECT_TRUE(carol.events->saw("invitationAccepted:walkers"));
}

TEST_F(ImGroupTest, BansAreFetchedAndLifted)
{
    auto alice = online("alice");
    auto bob = online("bob");
    auto group = create(alice, {"bob"});
    // The ban list may name someone who is not a member ("mallory"). Bob, who is a member, is
    // taken out with the removal suffix 1.
    service->banGroupMembers(group->groupId(), {"bob", "mallory"});
    settle();
    EXPECT_THAT(bob.events->only("groupLeft"), ElementsAre("groupLeft:1"));

    std::vector<std::string> bans;
    // The error of the fetch is ignored; the list alone is checked.
    alice->fetchImGroupBans(group->groupId(), [&](const std::vector<std::string>& list, const ImErrorOpt&) { bans = list; });
    settle();
    EXPECT_THAT(bans, ElementsAre("bob", "mallory"));
    EXPECT_EQ(group->bans(), bans);  // the group object held is updated

    auto [after, error] = run([&](auto done) { alice->unbanImGroupMembers({"bob"}, group->groupId(), done); });
    EXPECT_FALSE(error);
    EXPECT_THAT(after->bans(), ElementsAre("mallory"));
    // Only the owner lifts bans.
    EXPECT_TRUE(run([&](auto done) { bob->unbanImGroupMembers({"mallory"}, group->groupId(), done); }).second);
}

TEST_F(ImGroupTest, PublicGroupsPageByCursorAndJoinByStyle)
{
    auto alice = online("alice");
    auto bob = online("bob");
    std::vector<std::string> ids;
    // 120 public groups are made, and only the first needs approval. The private group made after
    // them must never appear on a page.
    for (int i = 0; i < 120; ++i) {
        auto style = i == 0 ? ImGroupStylePublicJoinNeedApproval : ImGroupStylePublicOpenJoin;
        ids.push_back(service->createGroupAs("owner", "g" + std::to_string(i), {}, ImGroupSetting{200, style}));
    }
    service->createGroupAs("owner", "private", {}, ImGroupSetting{200, ImGroupStylePrivateOnlyOwnerInvite});

    std::vector<std::size_t> sizes;
    std::vector<std::string> seen;
    std::string cursor;
    // Pages of 50 are fetched, each from the cursor the last one returned, until the cursor comes
    // back empty. The cap of 10 pages ends the loop if the cursor never empties.
    do {
        ImPublicGroupPage page;
        bob->fetchPublicImGroups(cursor, 50, [&](const ImPublicGroupPage& p, const ImErrorOpt&) { page = p; });
        settle();
        sizes.push_back(page.groups.size());
        for (auto& g : page.groups) {
            EXPECT_TRUE(g->isPublic());
            seen.push_back(g->groupId());
        }
        cursor = page.cursor;
    } while (!cursor.empty() && sizes.size() < 10);
    // 120 groups at 50 a page give 50, 50 and the remaining 20, in creation order.
    EXPECT_THAT(sizes, ElementsAre(50, 50, 20));
    EXPECT_EQ(seen, ids);

    struct Case {
        std::string id;
        int error;  // 0: joined
    };
    // Cases run in order: the open group joins, the same group again answers ImErrorAlreadyMember,
    // and the group needing approval answers ImErrorNeedsApproval.
    for (auto& c : {Case{ids[1], 0}, Case{ids[1], ImErrorAlreadyMember}, Case{ids[0], ImErrorNeedsApproval}}) {
        auto [group, error] = run([&](auto done) { bob->joinPublicImGroup(c.id, done); });
        EXPECT_EQ(error ? error->code : 0, c.error) << c.id;
    }
    EXPECT_EQ(bob->myImGroups().size(), 1u);

    auto [found, error] = run([&](auto done) { bob->searchPublicImGroup(ids[7], done); });
    ASSERT_FALSE(error);
    EXPECT_EQ(found->groupSubject(), "g7");
    // An unknown id answers with an error.
    EXPECT_TRUE(run([&](auto done) { bob->searchPublicImGroup("nope", done); }).second);
}

TEST_F(ImGroupTest, JoinApplicationsReachTheOwnerWhoAnswers)
{
    auto alice = online("alice");
    auto bob = online("bob");
    auto carol = online("carol");
    auto group = create(alice, {}, ImGroupStylePublicJoinNeedApproval, "hikers");
    alice.events->clear();

    EXPECT_FALSE(run([&](auto done) { bob->applyToJoinImGroup(group->groupId(), "hikers", "let me in", done); }).second);
    EXPECT_FALSE(run([&](auto done) { carol->applyToJoinImGroup(group->groupId(), "hikers", "me too", done); }).second);
    EXPECT_THAT(alice.events->only("joinApplication"),
                ElementsAre("joinApplication:bob:let me in", "joinApplication:carol:me too"));

    // Accepting and rejecting answer synchronously, with no error on success.
    EXPECT_FALSE(alice->acceptImJoinApplication(group->groupId(), "hikers", "bob"));
    EXPECT_FALSE(alice->rejectImJoinApplication(group->groupId(), "hikers", "carol", "full"));
    // An application is answered once.
    EXPECT_TRUE(alice->acceptImJoinApplication(group->groupId(), "hikers", "carol"));
    settle();
    EXPECT_TRUE(bob.events->saw("groupList:1"));
    EXPECT_EQ(bob->myImGroups().at(0)->groupId(), group->groupId());
    EXPECT_THAT(carol.events->only("joinRejected"), ElementsAre("joinRejected:hikers"));
    EXPECT_TRUE(carol->myImGroups().empty());
    EXPECT_THAT(group->occupants(), ElementsAre("alice", "bob"));
}

TEST_F(ImGroupTest, GroupsPersistAndRefresh)
{
    auto alice = online("alice");
    auto group = create(alice, {"bob"}, ImGroupStylePrivateMemberCanInvite, "keep me");
    // Dropping every party and the client makes the next device() start afresh, so the group can
    // only come back from what was stored.
    parties.clear();
    alice.client.reset();
    auto again = device("alice");
    ASSERT_FALSE(login(again));
    ASSERT_EQ(again->myImGroups().size(), 1u);
    EXPECT_EQ(again->myImGroups()[0]->groupSubject(), "keep me");

    // The subject is changed on the service side alone; only the refresh brings it to the client.
    service->changeGroupSubjectAs(group->groupId(), "renamed elsewhere");
    std::vector<ImGroupPtr> refreshed;
    again.events->clear();
    again->refreshMyImGroups([&](const std::vector<ImGroupPtr>& list, const ImErrorOpt&) { refreshed = list; });
    settle();
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_EQ(refreshed[0]->groupSubject(), "renamed elsewhere");
    EXPECT_TRUE(again.events->saw("groupList:1"));
}

// ---------------------------------------------------------------------------

class ImBuddyTest : public ImTest {};

TEST_F(ImBuddyTest, RequestAcceptedMakesBothFriends)
{
    auto alice = online("alice");
    auto bob = online("bob");
    EXPECT_FALSE(alice->sendImBuddyRequest("bob", "hi, I am alice"));
    // The request is recorded at once, before settle(), as a pending entry that is not yet
    // followed.
    auto pending = alice->lookUpImBuddy("bob");
    EXPECT_EQ(pending->followState, ImFollowStateNotFollowed);
    EXPECT_TRUE(pending->isPendingApproval);
    settle();
    EXPECT_THAT(bob.events->only("buddyRequest"), ElementsAre("buddyRequest:alice:hi, I am alice"));

    EXPECT_FALSE(bob->acceptImBuddyRequest("alice"));
    settle();
    EXPECT_TRUE(bob.events->saw("acceptSucceeded:alice"));
    EXPECT_TRUE(alice.events->saw("buddyAccepted:bob"));
    EXPECT_TRUE(alice.events->saw("buddyList:1"));
    for (auto* p : {&alice, &bob}) {
        auto buddies = (*p)->imBuddies();
        ASSERT_EQ(buddies.size(), 1u);
        EXPECT_EQ(buddies[0]->followState, ImFollowStateFollowedBoth);
        EXPECT_FALSE(buddies[0]->isPendingApproval);
    }

    // Removing tells the other side.
    EXPECT_FALSE(alice->removeImBuddy("bob", true));
    settle();
    EXPECT_TRUE(bob.events->saw("removedByBuddy:alice"));
    EXPECT_TRUE(bob->imBuddies().empty());
    EXPECT_TRUE(alice->imBuddies().empty());
}

// An account's list (its buddies and those it asked) takes
// ImService::kMostBuddies names: a request, or an answer, that would take a
// new name past it is refused on the side whose list is full; a name on the
// list already passes, and one taken off makes room.
TEST_F(ImBuddyTest, ABuddyListHoldsItsBound)
{
    auto alice = online("alice");
    auto bob = online("bob");
    // The service fills alice's list to kMostBuddies minus one names, leaving a single free slot.
    for (size_t i = 0; i + 1 < ImService::kMostBuddies; ++i) {
        service->sendBuddyRequestAs("alice", "member" + std::to_string(i), "");
    }
    // Carol takes the last slot, so dave, a new name, is refused with ImErrorPermissionDenied and
    // a fixed description. Carol's second request passes because her name is already on the list.
    EXPECT_FALSE(alice->sendImBuddyRequest("carol", "hi"));
    const auto refused = alice->sendImBuddyRequest("dave", "hi");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, ImErrorPermissionDenied);
    EXPECT_EQ(refused->description, "好友数量已达上限");
    EXPECT_FALSE(alice->sendImBuddyRequest("carol", "hi again"));

    EXPECT_FALSE(bob->sendImBuddyRequest("alice", "hello"));
    settle();
    // Alice's list is full, so accepting bob, a new name, is refused on her side even though bob
    // asked.
    EXPECT_TRUE(alice->acceptImBuddyRequest("bob"));
    EXPECT_FALSE(alice->removeImBuddy("carol", true));
    settle();
    // Removing carol made room. The count then works out as kMostBuddies minus one members, plus
    // carol, minus carol, plus bob, which is kMostBuddies.
    EXPECT_FALSE(alice->acceptImBuddyRequest("bob"));
    settle();
    EXPECT_TRUE(bob.events->saw("buddyAccepted:alice"));
    EXPECT_EQ(alice->imBuddies().size(), ImService::kMostBuddies);
}

TEST_F(ImBuddyTest, RejectedRequestAndRequestsWhileAway)
{
    auto alice = online("alice");
    auto bob = device("bob");
    struct Case {
        std::string to;
        bool refused;
    };
    // A request to oneself is refused. One to an account that is away is accepted and waits for
    // it.
    for (auto& c : {Case{"alice", true}, Case{"bob", false}}) {
        EXPECT_EQ(static_cast<bool>(alice->sendImBuddyRequest(c.to, "hello")), c.refused) << c.to;
    }
    ASSERT_FALSE(login(bob));
    EXPECT_TRUE(bob.events->saw("buddyRequest:alice:hello"));
    EXPECT_FALSE(bob->rejectImBuddyRequest("alice", ""));
    // The request was already rejected, so accepting it now fails.
    EXPECT_TRUE(bob->acceptImBuddyRequest("alice"));  // nothing left to accept
    settle();
    EXPECT_TRUE(alice.events->saw("buddyRejected:bob"));
    EXPECT_TRUE(alice->imBuddies().empty());
}

TEST_F(ImBuddyTest, BlacklistStopsDeliveryBothWays)
{
    auto alice = online("alice");
    auto bob = online("bob");
    // Starts as an error so that the check after settle() proves the callback ran and cleared it.
    ImErrorOpt blocked = ImError{};
    bob->blockImBuddy("alice", 0, [&](const ImErrorOpt& e) { blocked = e; });
    settle();
    EXPECT_FALSE(blocked);
    EXPECT_TRUE(bob.events->saw("blockedList:1"));
    EXPECT_THAT(bob->imBlockedNames(), ElementsAre("alice"));
    // The synchronous fetch agrees with the cached list.
    EXPECT_THAT(bob->fetchImBlockedNames(), ElementsAre("alice"));

    auto toBob = sendText(alice, "bob", "are you there?");
    auto toAlice = sendText(bob, "alice", "hm");
    settle();
    EXPECT_TRUE(bob.events->messages.empty());
    EXPECT_TRUE(alice.events->messages.empty());
    EXPECT_EQ(toBob->deliveryState, ImDeliveryStateFailed);
    EXPECT_EQ(toAlice->deliveryState, ImDeliveryStateFailed);

    // Starts non-empty so that the empty check proves the callback wrote the list.
    std::vector<std::string> listed{"x"};
    bob->unblockImBuddy("alice", [](const ImErrorOpt&) {});
    bob->fetchImBlockedList([&](const std::vector<std::string>& names, const ImErrorOpt&) { listed = names; });
    settle();
    EXPECT_TRUE(listed.empty());
    EXPECT_TRUE(bob.events->saw("blockedList:0"));
    sendText(alice, "bob", "now?");
    settle();
    EXPECT_EQ(bob.events->messages.size(), 1u);
}

// Between a blocking and a blocked account nothing passes, whichever side
// sends and whether the receiver is there or away: a message fails on the
// sender's side (never shown as delivered), a friend request is refused at
// once, and nothing waits to arrive later, not even after the unblock; the
// same sends afterwards go through.
TEST_F(ImBuddyTest, SendsBetweenBlockedAccountsFailAndLeaveNothingWaiting)
{
    struct Case {
        const char* name;
        bool senderBlocks;    // else the receiver has the sender on its blacklist
        bool receiverAway;
    };
    const Case cases[] = {
        {"the receiver blocked the sender, receiver there", false, false},
        {"the receiver blocked the sender, receiver away", false, true},
        {"the sender blocked the receiver, receiver there", true, false},
        {"the sender blocked the receiver, receiver away", true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh suffix per case gives each case its own accounts, so no block or request carries
        // over from an earlier case.
        const std::string suffix = std::to_string(++n);
        auto sender = online("sender" + suffix);
        auto receiver = c.receiverAway ? device("receiver" + suffix) : online("receiver" + suffix);
        const Party& blocker = c.senderBlocks ? sender : receiver;
        const std::string blocked = c.senderBlocks ? receiver.name : sender.name;
        // A receiver who is away and must do the blocking logs in to block, then logs out again so
        // the sends find it away.
        if (c.receiverAway && !c.senderBlocks) {
            ASSERT_FALSE(login(receiver));
        }
        ImErrorOpt blocking = ImError{};
        blocker->blockImBuddy(blocked, 0, [&](const ImErrorOpt& e) { blocking = e; });
        settle();
        ASSERT_FALSE(blocking);
        if (c.receiverAway && !c.senderBlocks) {
            logout(receiver);
        }
        // Cleared so that only the outcome of the blocked send is checked below.
        sender.events->clear();

        auto message = sendText(sender, receiver.name, "are you there?");
        const ImErrorOpt request = sender->sendImBuddyRequest(receiver.name, "hello");
        settle();
        EXPECT_EQ(message->deliveryState, ImDeliveryStateFailed);
        EXPECT_THAT(sender.events->only("sent"), ElementsAre("sent:" + errorText(ImError{ImErrorBlocked, "blocked"}) +
                                                             ":state" + std::to_string(ImDeliveryStateFailed)));
        ASSERT_TRUE(request);
        EXPECT_EQ(request->code, ImErrorBlocked);
        EXPECT_TRUE(sender->imBuddies().empty()) << "no request is left waiting for an answer";

        if (c.receiverAway) {
            ASSERT_FALSE(login(receiver));
        }
        // Unblocking happens after any away receiver has logged back in, so anything queued for it
        // would have arrived by now.
        ImErrorOpt unblocking = ImError{};
        blocker->unblockImBuddy(blocked, [&](const ImErrorOpt& e) { unblocking = e; });
        settle();
        ASSERT_FALSE(unblocking);
        EXPECT_TRUE(receiver.events->messages.empty());
        EXPECT_TRUE(receiver.events->only("buddyRequest").empty());

        // Unblocked, the same sends go through and the sender may ask again.
        sendText(sender, receiver.name, "now?");
        // The request is answered synchronously; no error means it passed this time.
        EXPECT_FALSE(sender->sendImBuddyRequest(receiver.name, "hello again"));
        settle();
        ASSERT_EQ(receiver.events->messages.size(), 1u);
        EXPECT_THAT(receiver.events->only("buddyRequest"), ElementsAre("buddyRequest:" + sender.name + ":hello again"));
    }
}

// ---------------------------------------------------------------------------

class ImChatRoomTest : public ImTest {};

TEST_F(ImChatRoomTest, JoiningTwiceAnswers1044AndMembersSeeEachOther)
{
    auto alice = online("alice");
    auto bob = online("bob");
    service->createChatRoom("room1", "lobby");
    std::vector<std::string> answers;
    // Each answer is recorded as id, subject and error text, where "ok" means no error, so the
    // three joins can be compared in one list.
    auto join = [&](const Party& p) {
        p->joinImChatRoom("room1", [&](const ImChatRoomPtr& room, const ImErrorOpt& e) {
            answers.push_back(room->chatroomId + ":" + room->chatroomSubject + ":" + errorText(e));
        });
        settle();
    };
    join(alice);
    join(alice);
    join(bob);
    // A second join by the same member answers 1044 but still carries the room.
    EXPECT_THAT(answers, ElementsAre("room1:lobby:ok", "room1:lobby:1044", "room1:lobby:ok"));
    // Alice sees bob's join, and her own join adds no room event to her list.
    EXPECT_THAT(alice.events->only("room"), ElementsAre("roomJoined:bob"));

    auto sent = sendText(bob, "room1", "hello room", ImConversationTypeChatRoom);
    settle();
    EXPECT_EQ(sent->deliveryState, ImDeliveryStateDelivered);
    ASSERT_EQ(alice.events->messages.size(), 1u);
    EXPECT_EQ(alice.events->messages[0]->conversationChatter, "room1");

    bob->leaveImChatRoom("room1");
    settle();
    // Bob leaving himself is announced to the others, while a removal by the service tells the
    // removed member.
    EXPECT_THAT(alice.events->only("room"), ElementsAre("roomJoined:bob", "roomLeft:bob"));
    service->removeFromChatRoom("room1", "alice");
    settle();
    EXPECT_TRUE(alice.events->saw("roomRemoved:room1"));
}

// Groups met only on public pages live while someone holds them, keep their
// object once the account comes to know them, and answers can be held back.
TEST_F(ImGroupTest, PublicPageGroupsAreHeldByTheirUsersAndAnswersCanWait)
{
    auto bob = online("bob");
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(
            service->createGroupAs("owner", "g" + std::to_string(i), {}, ImGroupSetting{200, ImGroupStylePublicOpenJoin}));
    }
    auto fetch = [&] {
        ImPublicGroupPage page;
        bob->fetchPublicImGroups({}, 50, [&](const ImPublicGroupPage& p, const ImErrorOpt&) { page = p; });
        settle();
        return page;
    };
    auto first = fetch();
    ASSERT_EQ(first.groups.size(), 3u);
    // Fetching again while the page still holds the group returns the same object.
    EXPECT_EQ(fetch().groups[0], first.groups[0]) << "one object per group while it is held";
    std::weak_ptr<ImGroup> dropped = first.groups[2];
    std::weak_ptr<ImGroup> joined = first.groups[1];
    // Dropping the test's last reference frees the group, so the client keeps none of its own for
    // groups seen only on a page.
    first.groups.pop_back();
    EXPECT_TRUE(dropped.expired()) << "nobody holds it any more";

    // Joining makes the group known: the page's object is the account's from then on.
    EXPECT_FALSE(run([&](auto done) { bob->joinPublicImGroup(ids[1], done); }).second);
    // Clearing the page leaves the joined group alive, because the account now holds it as one of
    // its own.
    first.groups.clear();
    ASSERT_FALSE(joined.expired());
    EXPECT_EQ(bob->myImGroups().at(0), joined.lock());
    EXPECT_EQ(fetch().groups[1], joined.lock());

    // Held answers wait, then go in the order asked for.
    service->holdPublicPages(true);
    std::vector<int> answered;
    bob->fetchPublicImGroups({}, 1, [&](const ImPublicGroupPage&, const ImErrorOpt&) { answered.push_back(1); });
    bob->fetchPublicImGroups({}, 2, [&](const ImPublicGroupPage&, const ImErrorOpt&) { answered.push_back(2); });
    settle();
    EXPECT_TRUE(answered.empty());
    // Both answers wait on the service while pages are held.
    EXPECT_EQ(service->heldPublicPageCount(), 2u);
    service->holdPublicPages(false);
    // Released with true, the held answers arrive newest first, as the {2, 1} expected below
    // shows.
    service->releasePublicPages(true);
    settle();
    EXPECT_EQ(answered, (std::vector<int>{2, 1}));
}

}  // namespace
}  // namespace im_test

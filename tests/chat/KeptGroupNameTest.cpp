// A group's kept name has one rule (kept_group_names::keptName), read alike
// by the conversation row, the chat's title and the group's details: a
// group conversation keeps its extension's "groupSubject" when it is a text
// that is not empty, with or without "isPublic"; a one-to-one chat keeps none.

#include <gtest/gtest.h>

#include "chat/list/ChatListCell.h"
#include "chat/list/ConversationRows.h"
#include "foundation/account/KeptGroupNames.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "tests/chat/MessagesTestSupport.h"

using namespace messages_test;

namespace {

constexpr const char* kCachedPicture = "friendslist_groups-1";

class KeptGroupNameTest : public MessagesTest {
protected:
    // What shows for the conversation: its row's name and placeholder, and the chat's title.
    struct Shown {
        std::string row;
        std::string placeholder;
        std::string title;
    };
    static Shown shown(ImConversation& conversation)
    {
        auto cell = std::make_shared<ChatListCell>(ui::TableViewCellStyle::Default, "chatListCell");
        conversation_rows::fillGroupRow(cell, conversation, kCachedPicture);
        return {cell->name(), cell->placeholderImage() ? cell->placeholderImage()->name() : "",
                conversation_rows::groupTitle(conversation)};
    }
    static void setExt(ImConversation& conversation, const Json& ext)
    {
        conversation.setImConversationExt(ext.is_null() ? nullptr : std::make_shared<Json>(ext));
    }
};

// A group that is no longer hers, with what its conversation's extension holds.
TEST_F(KeptGroupNameTest, EveryPlaceReadsTheKeptNameByTheSameRule)
{
    struct Case {
        const char* what;
        Json ext;
        std::string kept;  // "" for none
    };
    const std::vector<Case> cases = {
        {"nothing kept", Json(), ""},
        {"an empty extension", Json::object(), ""},
        {"the subject alone", Json{{"groupSubject", "读书会"}}, "读书会"},
        {"the subject with its flag", Json{{"groupSubject", "读书会"}, {"isPublic", false}}, "读书会"},
        {"an empty subject", Json{{"groupSubject", ""}, {"isPublic", true}}, ""},
        {"a subject that is no text", Json{{"groupSubject", 5}, {"isPublic", true}}, ""},
        {"the flag alone", Json{{"isPublic", true}}, ""},
        {"other keys beside the subject", Json{{"groupSubject", "骑行"}, {"muted", true}}, "骑行"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "14520000009" + std::to_string(n++);
        auto conversation = me->openImConversation(id, ImConversationTypeGroupChat);
        setExt(*conversation, c.ext);
        EXPECT_EQ(kept_group_names::keptName(*conversation), c.kept);
        EXPECT_EQ(kept_group_names::kept(id), c.kept);
        EXPECT_EQ(kept_group_names::lastName(id), c.kept) << "the details";
        EXPECT_EQ(kept_group_names::lastName(*conversation), c.kept);
        const Shown seen = shown(*conversation);
        const std::string name = c.kept.empty() ? id : c.kept;
        EXPECT_EQ(seen.row, name);
        EXPECT_EQ(seen.title, name);
        EXPECT_EQ(seen.placeholder, c.kept.empty() ? "group_headportrait" : kCachedPicture);
        // Drawing the row of a group that is not hers writes nothing.
        auto ext = conversation->imConversationExt();
        EXPECT_EQ(ext ? *ext : Json(), c.ext);
    }
}

// A one-to-one chat keeps no group name, whatever its extension holds, and
// keeping a subject never writes into it.
TEST_F(KeptGroupNameTest, AOneToOneChatKeepsNoGroupName)
{
    const std::string chatter = hxKeyOf(kPartner);
    auto chat = me->openImConversation(chatter, ImConversationTypeChat);
    setExt(*chat, Json{{"groupSubject", "读书会"}, {"isPublic", false}, {"userName", "周知远"}});
    EXPECT_EQ(kept_group_names::keptName(*chat), "");
    EXPECT_EQ(kept_group_names::kept(chatter), "");
    EXPECT_EQ(kept_group_names::lastName(chatter), "");

    auto bare = me->openImConversation(hxKeyOf(kStranger), ImConversationTypeChat);
    kept_group_names::keepWith(*bare, "读书会", false);
    EXPECT_EQ(bare->imConversationExt(), nullptr);
}

// Her group as it is now names the row and the title, and is kept (its
// flag beside it) for when it is no longer hers; a rename is kept too, and
// an empty subject never overwrites a kept name.
TEST_F(KeptGroupNameTest, HerGroupIsNamedAsItIsNowAndKept)
{
    std::string id;
    me->createImGroup("读书会", "", {}, "", ImGroupSetting{},
                      [&](const ImGroupPtr& group, const ImErrorOpt&) { id = group ? group->groupId() : ""; });
    settle();
    ASSERT_FALSE(id.empty());
    auto conversation = me->openImConversation(id, ImConversationTypeGroupChat);
    Shown seen = shown(*conversation);
    EXPECT_EQ(seen.row, "读书会");
    EXPECT_EQ(seen.title, "读书会");
    EXPECT_EQ(seen.placeholder, "group_headportrai");
    ASSERT_NE(conversation->imConversationExt(), nullptr);
    EXPECT_EQ(*conversation->imConversationExt(), (Json{{"groupSubject", "读书会"}, {"isPublic", false}}));

    kept_group_names::keepWith(*conversation, "读书会·春", false);
    EXPECT_EQ(kept_group_names::keptName(*conversation), "读书会·春");
    kept_group_names::keepWith(*conversation, "", true);
    EXPECT_EQ(kept_group_names::keptName(*conversation), "读书会·春");
    EXPECT_EQ(*conversation->imConversationExt(), (Json{{"groupSubject", "读书会·春"}, {"isPublic", false}}));
}

}  // namespace

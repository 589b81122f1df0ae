// The robot manager: robot accounts from the chat service and menu messages.

#include <gtest/gtest.h>

#include "chat/robot/RobotManager.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "tests/support/LoopTest.h"

using platform::Json;

namespace {

class RobotManagerTest : public testing_support::LoopTest {
protected:
    // Order matters: the loop fixture is set up first so that home() exists, then a service stored
    // under it becomes the shared one that the robots added in these tests come from, and any
    // shared client left by earlier tests is cleared.
    void SetUp() override
    {
        LoopTest::SetUp();
        service = platform::ImService::create(home() + "/im-service");
        platform::ImService::setShared(service);
        platform::ImClient::setShared(nullptr);
    }
    void TearDown() override
    {
        // Shared handles are cleared before the loop fixture tears down, so no later test sees
        // this test's service.
        platform::ImClient::setShared(nullptr);
        platform::ImService::setShared(nullptr);
        LoopTest::TearDown();
    }

    // Wraps `ext` in a text message from "bot" whose body is "menu"; only the extension differs
    // between cases, so the body text never decides an outcome.
    static platform::ImMessagePtr messageWithExt(const Json& ext)
    {
        auto message = platform::makeImMessage("bot", {platform::makeImTextBody("menu")});
        message->ext = std::make_shared<Json>(ext);
        return message;
    }

    std::shared_ptr<platform::ImService> service;
    RobotManager robots;  // a manager of its own: the shared one outlives the test's service
};

// A robot added to the service as "HelperBot" matches in any letter case, and robotSource keys it
// in lower case, as the count of "helperbot" shows; a prefix such as "helper" is no match.
TEST_F(RobotManagerTest, NamesAreFoundWhateverTheirCase)
{
    service->addRobot("HelperBot", "小助手");
    for (const char* asked : {"HelperBot", "helperbot", "HELPERBOT"}) {
        SCOPED_TRACE(asked);
        EXPECT_TRUE(robots.isRobotWithUsername(asked));
    }
    EXPECT_FALSE(robots.isRobotWithUsername("helper"));
    EXPECT_EQ(robots.getRobotNickWithUsername("HELPERbot"), "小助手");
    EXPECT_EQ(robots.getRobotNickWithUsername("nobody"), std::nullopt);
    ASSERT_EQ(robots.robotSource().count("helperbot"), 1u);
}

// The service's list fills only an empty manager; the nickname look-up never fills it.
TEST_F(RobotManagerTest, TheServiceListFillsOnlyWhenEmpty)
{
    service->addRobot("FirstBot", "一号");
    EXPECT_EQ(robots.getRobotNickWithUsername("firstbot"), std::nullopt);  // not filled by this
    EXPECT_TRUE(robots.robotSource().empty());

    robots.addRobotsToMemory({std::make_shared<platform::ImRobot>(platform::ImRobot{"OwnBot", "自己的"})});
    EXPECT_FALSE(robots.isRobotWithUsername("FirstBot"));  // not empty: the service is not asked
    EXPECT_TRUE(robots.isRobotWithUsername("ownbot"));

    // An empty list changes nothing; a list replaces what was known, missing entries skipped.
    robots.addRobotsToMemory({});
    EXPECT_TRUE(robots.isRobotWithUsername("OwnBot"));
    robots.addRobotsToMemory({nullptr, std::make_shared<platform::ImRobot>(platform::ImRobot{"Second", "二号"})});
    EXPECT_EQ(robots.robotSource().size(), 1u);
    EXPECT_EQ(robots.getRobotNickWithUsername("SECOND"), "二号");
    EXPECT_FALSE(robots.isRobotWithUsername("OwnBot"));

    // Emptying the source lets the next isRobotWithUsername fill from the service again, after
    // which the nickname look-up finds FirstBot as well.
    robots.setRobotSource({});
    EXPECT_TRUE(robots.isRobotWithUsername("firstBOT"));
    EXPECT_EQ(robots.getRobotNickWithUsername("FirstBot"), "一号");
}

TEST_F(RobotManagerTest, MenuMessagesReadAsTitleAndLines)
{
    struct Case {
        const char* name;
        const char* ext;  // the extension dictionary as JSON text
        bool menu;
        std::string digest;
        std::string content;
    };
    // The robot key counts whatever its value (true, 1 or an empty string), and a menu also needs
    // msgtype to be a dictionary holding choice. A choice that is not a dictionary still marks a
    // menu but gives empty digest and content, a list that is not a list leaves the title alone,
    // and a null title reads as empty, so the content starts with the newline before "a".
    const Case cases[] = {
        {"title and two items",
         R"({"em_robot_message": true, "msgtype": {"choice": {"title": "请选择", "list": ["充值", "退款"]}}})", true,
         "请选择", "请选择\n充值\n退款"},
        {"no list", R"({"em_robot_message": 1, "msgtype": {"choice": {"title": "只有标题"}}})", true, "只有标题",
         "只有标题"},
        {"items of other kinds", R"({"em_robot_message": "", "msgtype": {"choice": {"title": "数", "list": [1, "二"]}}})",
         true, "数", "数\n1\n二"},
        {"no robot key", R"({"msgtype": {"choice": {"title": "请选择", "list": ["充值"]}}})", false, "", ""},
        {"no msgtype", R"({"em_robot_message": true})", false, "", ""},
        {"msgtype without choice", R"({"em_robot_message": true, "msgtype": {"other": 1}})", false, "", ""},
        {"msgtype not a dictionary", R"({"em_robot_message": true, "msgtype": "choice"})", false, "", ""},
        {"choice not a dictionary", R"({"em_robot_message": true, "msgtype": {"choice": ["充值", "退款"]}})", true, "",
         ""},
        {"list not a list", R"({"em_robot_message": true, "msgtype": {"choice": {"title": "标题", "list": "充值"}}})",
         true, "标题", "标题"},
        {"title not a text", R"({"em_robot_message": true, "msgtype": {"choice": {"title": null, "list": ["a"]}}})",
         true, "", "\na"},
        {"extension not a dictionary", R"(["em_robot_message", "msgtype"])", false, "", ""},
    };
    // The digest is the title, and the content is the title followed by each list item on its own
    // line; the number 1 in the list appears as "1" in "数\n1\n二".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = messageWithExt(Json::parse(c.ext));
        EXPECT_EQ(RobotManager::isRobotMenuMessage(message), c.menu);
        EXPECT_EQ(RobotManager::getRobotMenuMessageDigest(message), c.digest);
        EXPECT_EQ(RobotManager::getRobotMenuMessageContent(message), c.content);
    }
    // A message with no extension and a null message both read as no menu, the former with empty
    // content.
    auto plain = platform::makeImMessage("bot", {platform::makeImTextBody("你好")});
    EXPECT_FALSE(RobotManager::isRobotMenuMessage(plain));
    EXPECT_EQ(RobotManager::getRobotMenuMessageContent(plain), "");
    EXPECT_FALSE(RobotManager::isRobotMenuMessage(nullptr));
}

}  // namespace

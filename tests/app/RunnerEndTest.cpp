#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Runner.h"
#include "foundation/account/TvTools.h"
#include "platform/im/ImStore.h"
#include "tests/app/RunnerProcess.h"
#include "tests/support/LoopTest.h"
#include "tests/support/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CannedReply;
using testing_support::LoopbackServer;
using testing_support::PromptSession;

// What a sanitizer prints when it finds a fault (AddressSanitizer,
// LeakSanitizer, UndefinedBehaviorSanitizer).
bool aSanitizerSpoke(const std::string& output)
{
    return output.find("Sanitizer") != std::string::npos || output.find("runtime error") != std::string::npos;
}

// Work still out when the program is told to quit: the steps that start it
// and the request whose reply is held open; the replies the steps need on
// their way (path, JSON), every other request answered 404 at once.
struct WorkOut {
    const char* name;
    std::vector<std::string> steps;
    std::string held;
    std::vector<std::pair<std::string, std::string>> replies;
};

void PrintTo(const WorkOut& work, std::ostream* out)
{
    *out << work.name;
}

// One past broadcast whose file is on the service.
constexpr const char* kOneBroadcast =
    R"({"success": 1, "code": 1, "message": "", "data": [{"title": "周末的湖", "img": "",
        "url": "http://api.lunavy.app/files/broadcast-1.mp3"}]})";

std::vector<WorkOut> workOut()
{
    const std::string partner = TvTools::GetHxKey(runner::kDemoPartnerPomar);
    return {
        // A list screen of each family with its page out.
        {"ForumTab", {"tap \"论坛\""}, "/a2a/forum/recommend/withIndexImg", {}},
        {"ForumNotices", {"open-screen ForumNoticeViewController"}, "/a2a/forumMsgPush/pushOut", {}},
        {"Headlines", {"open-screen NewsTableViewController"}, "/a2a/news/n/list", {}},
        {"Album", {"open-screen MinePhotoAlbumVC 10086"}, "/a2a/friend/album/index", {}},
        {"FollowedMembers", {"open-screen QvUserAttentionListVC"}, "/a2a/attention/list", {}},
        {"Impressions", {"open-screen QvNewImpressVC"}, "/a2a/impressApi/news/mergeList", {}},
        // The home tab's list, asked for at the launch.
        {"HomeTab", {"settle"}, "/a2a/news/sd/list", {}},
        // The partner's chat asking for a topic card.
        {"ChatTopicCard",
         {"open-screen ChatViewController " + partner, "tap \"@chatBar_more\"", "tap \"@toolbar_topic\""},
         "/a2a/topic/topicRand/not",
         {}},
        // A broadcast's download, half done.
        {"Download",
         {"open-screen QSAudioListViewController", "row 0", "tap-at 66 258"},
         "/files/broadcast-1.mp3",
         {{"/a2a/broadcast/files", kOneBroadcast}}},
        // An album post's photo upload.
        {"Upload",
         {"open-screen PostsViewController", "tap \"@status_btn_add_normal\"", "tap \"从相册选取\"", "tap \"照片1\"",
          "tap \"完成\"", "tap \"发表\""},
         "/a2a/img/uploads",
         {}},
    };
}

// How the held reply stays open.
enum class Held { Silent, Dripping };

class RunnerEndTest : public ::testing::TestWithParam<std::tuple<WorkOut, Held>> {
protected:
    void SetUp() override
    {
        folder_ = testing_support::makeTempFolder("runner-end");
        // The demo account logged in on this phone before: the launch lands on the tab bar.
        fs::create_directories(home() + "/Library/Preferences");
        std::ofstream(home() + "/Library/Preferences/defaults.json")
            << R"({"First": true, "isLogin": true, "CFBundleVersion": "100",
                   "userInfo": {"pomar": "10086", "userName": "林小月", "message": "TOKEN"}})";
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string home() const { return folder_ + "/home"; }

    std::string folder_;
};

// The runner, sanitized, against a service that holds one reply open: the
// program is told to quit once the request reached the service, while the
// page (the download, the upload) is still out, and it ends with status 0
// and no sanitizer report: nothing out is told anything once the program is
// going, and nothing the exit handlers destroy calls back.
TEST_P(RunnerEndTest, QuittingWithARequestOutEndsClean)
{
    const auto& [work, held] = GetParam();
    LoopbackServer service;
    service.replyToAll(CannedReply::failure(404, R"({"success": 0, "message": "no"})"));
    for (const auto& [path, body] : work.replies) {
        service.reply("POST", path, CannedReply::json(body));
    }
    const CannedReply open = held == Held::Silent ? CannedReply::stalled() : CannedReply::dripping(2);
    service.reply("POST", work.held, open);
    service.reply("GET", work.held, open);

    // With --verbose a step whose wait for the application to settle ran out says what was still out.
    PromptSession prompt({"--home", home(), "--service", service.hostPort(), "--verbose"}, false);
    ASSERT_TRUE(prompt.started());
    ASSERT_TRUE(prompt.readUntil("lunavy> ", 0)) << prompt.seen;
    std::string answer;
    for (const auto& step : work.steps) {
        answer = prompt.step(step);
        const std::string command = step.substr(0, step.find(' '));
        EXPECT_EQ(answer.find(command + ": "), std::string::npos) << answer;
    }
    const auto underWay = answer.find("still under way: ");
    EXPECT_NE(answer.find("HTTP transfer(s)", underWay), std::string::npos) << "the held request is out: " << answer;
    ASSERT_TRUE(service.waitForRequestTo(work.held)) << prompt.seen;
    prompt.send("quit\r");
    EXPECT_TRUE(prompt.finish()) << prompt.seen;
    EXPECT_FALSE(aSanitizerSpoke(prompt.seen)) << prompt.seen;
}

INSTANTIATE_TEST_SUITE_P(Replies, RunnerEndTest,
                         ::testing::Combine(::testing::ValuesIn(workOut()),
                                            ::testing::Values(Held::Silent, Held::Dripping)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Held::Silent ? "Silent" : "Dripping");
                         });

// A chat message still sending when the program ends (the chat connection
// stalled), with a broadcast playing: the script quits there, and the
// program ends with status 0, nothing on standard error.
TEST(RunnerEndScriptTest, QuittingWithAMessageSendingAndABroadcastPlayingEndsClean)
{
    const std::string folder = testing_support::makeTempFolder("runner-end-chat");
    const std::string script = std::string(LUNAVY_SOURCE_PATH) + "/resources/scripts/quit_while_sending.txt";
    auto outcome = testing_support::runProgram(
        LUNAVY_RUNNER_PATH, {"--home", folder + "/home", "--login", "13800138000:123456", "--script", script}, "",
        folder, testing_support::kOwnLeakCheck);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_NE(outcome.out.find("quit_while_sending-01-sending.png"), std::string::npos) << outcome.out;
    fs::remove_all(folder);
}

// The messages in a chat store's conversation with `chatter`, from `from`,
// with the text (or, for an empty text, the pictures).
size_t storedFrom(const std::string& store, const std::string& chatter, const std::string& from,
                  const std::string& text)
{
    platform::ImStore opened;
    EXPECT_TRUE(opened.open(store)) << store;
    size_t count = 0;
    for (const auto& message : opened.loadEarlier(chatter, INT64_MAX, 200)) {
        auto body = message->firstBody();
        if (!body || message->from != from) {
            continue;
        }
        if (text.empty()) {
            count += body->type() == platform::ImMessageBodyTypeImage;
        } else {
            count += body->type() == platform::ImMessageBodyTypeText &&
                     static_cast<platform::ImTextBody&>(*body).text == text;
        }
    }
    return count;
}

// The run after the one that quit with a text and a picture sending, on the
// same home, as processes: its script finds both with their retry marks,
// sends each once from its mark and sees the partner's answers; the
// partner's store holds each once, and the member's each answer once.
TEST(RunnerEndScriptTest, TheNextRunShowsTheMarksAndEachSendsItsMessageOnce)
{
    const std::string folder = testing_support::makeTempFolder("runner-end-next-run");
    const std::string home = folder + "/home";
    const std::string scripts = std::string(LUNAVY_SOURCE_PATH) + "/resources/scripts/";
    auto first = testing_support::runProgram(
        LUNAVY_RUNNER_PATH,
        {"--home", home, "--login", "13800138000:123456", "--script", scripts + "quit_while_sending.txt"}, "", folder,
        testing_support::kOwnLeakCheck);
    ASSERT_EQ(first.status, 0) << first.err;
    auto next = testing_support::runProgram(LUNAVY_RUNNER_PATH,
                                            {"--home", home, "--script", scripts + "quit_while_sending_next_run.txt"},
                                            "", folder, testing_support::kOwnLeakCheck);
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_EQ(next.err, "");
    EXPECT_NE(next.out.find("quit_while_sending_next_run-02-sent.png"), std::string::npos) << next.out;

    const std::string member = TvTools::GetHxKey("10086");
    const std::string partner = TvTools::GetHxKey(runner::kDemoPartnerPomar);
    const std::string partnerStore = home + "/DemoPartner/client/" + partner + "/im.sqlite";
    const std::string memberStore = home + "/Documents/ImClient/" + member + "/im.sqlite";
    EXPECT_EQ(storedFrom(partnerStore, member, member, "周末去湖边吗"), 1u);
    EXPECT_EQ(storedFrom(partnerStore, member, member, ""), 1u);
    EXPECT_EQ(storedFrom(memberStore, partner, partner, "收到：周末去湖边吗"), 1u);
    EXPECT_EQ(storedFrom(memberStore, partner, partner, "照片收到了，拍得真好！"), 1u);
    fs::remove_all(folder);
}

}  // namespace

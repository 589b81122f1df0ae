// An upload's file is kept only with its row: a refused upload leaves none,
// files no upload names are removed at start, and an upload nothing took
// within a day of the service's clock is reclaimed, file and row, its bytes
// its owner's again.
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/graphics/Image.h"
#include "platform/services/Crypto.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"

using platform::Json;

namespace {

namespace fs = std::filesystem;

// The service on a state folder of its own, on a clock the test moves, as
// the demo account.
class DemoUploadFilesTest : public DemoStateFixture {
protected:
    // Made before SetUp starts the service, back to the system clock after TearDown stopped it.
    ManualServiceClock clock_;

    void passSeconds(double seconds) { clock_.passSeconds(seconds); }

public:
    Json as(const std::string& path, Fields params) { return post(path, std::move(params), demoToken()); }
    // Pictures uploaded as the demo account, in one request; the reply.
    Json uploadReply(size_t pictures = 1, const std::string& path = "img/uploads", const std::string& field = "imgs")
    {
        return postFiles(path, {}, std::vector<std::pair<std::string, std::string>>(pictures, {field, kPicture}),
                         demoToken());
    }
    // One picture uploaded: its address.
    std::string upload(const std::string& path = "img/uploads", const std::string& field = "imgs")
    {
        const Json reply = uploadReply(1, path, field);
        EXPECT_EQ(reply["success"], 1) << reply.dump();
        return replyText(reply["message"]);
    }
    bool answers(const std::string& url) { return pictureAnswers(url); }
    // A plain read and a correct login beside the uploads are answered.
    bool othersAnswered()
    {
        return post("forum/counts", {})["success"] == 1 && !login("13800138000", "123456").empty();
    }
    // Every file below the state folder's upload folders and its folder of removed files.
    std::set<std::string> files() const
    {
        std::set<std::string> found;
        for (const char* folder : {"uploads", "private", "removed"}) {
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(state_ + "/" + folder, ec); !ec && it != fs::end(it);
                 it.increment(ec)) {
                if (it->is_regular_file()) {
                    found.insert(fs::relative(it->path(), state_).generic_string());
                }
            }
        }
        return found;
    }
    // The file of an upload's address below the state folder.
    static std::string fileOf(const std::string& url)
    {
        return url.substr(url.find('/', std::string("http://").size()) + 1);
    }

    const std::string kPicture = platform::Image::solid(platform::Color::rgb(90, 160, 60), {24, 24}, 1)->jpegData(0.9);
};

// A member near her quota posts two pictures at once: the first fits and is
// written, the second is refused for the quota, and so is the request. The
// first picture's file goes with its row, by the time the refusal is
// answered and after a restart; the quota counts only what was kept, so one
// picture still fits and a second does not.
TEST_F(DemoUploadFilesTest, ARefusedUploadNearTheQuotaLeavesNoFile)
{
    const std::string first = upload();
    const uint64_t size = world_->uploadOf("10086", first)->bytes;
    // An earlier upload the member's avatar shows fills her quota but for one and a half pictures.
    const uint64_t used = world_->uploadedBytes("10086");
    stopService();
    {
        auto store = platform::JsonRowStore::open(state_ + "/world.db");
        store->put("uploads", standin::demoServiceURL("uploads/earlier.jpg"),
                   Json{{"owner", "10086"},
                        {"bytes", standin::DemoWorld::kUploadQuota - used - size - size / 2},
                        {"shownBy", {"avatar:10086"}},
                        {"keptAt", int64_t(clock_.now())}});
    }
    restart();
    const std::set<std::string> before = files();
    const uint64_t counted = world_->uploadedBytes("10086");
    const Json refused = uploadReply(2);
    EXPECT_EQ(refused["success"], 0) << refused.dump();
    EXPECT_EQ(refused["message"], standin::DemoWorld::kUploadQuotaFull);
    EXPECT_EQ(files(), before) << "the refused upload's first picture stays";
    EXPECT_EQ(world_->uploadedBytes("10086"), counted);
    EXPECT_TRUE(othersAnswered());
    restart();
    EXPECT_EQ(files(), before) << "after a restart";
    EXPECT_EQ(world_->uploadedBytes("10086"), counted);
    const std::string fits = upload();
    EXPECT_TRUE(answers(fits));
    EXPECT_EQ(uploadReply()["message"], standin::DemoWorld::kUploadQuotaFull);
    EXPECT_EQ(files().size(), before.size() + 1);
}

// A file in the upload folders that no upload names (a run that ended
// between writing it and keeping its row) is removed at start, in the
// folders of the uploads, the forum's and the private card photos; the
// files of uploads stay and answer.
TEST_F(DemoUploadFilesTest, AFileNoUploadNamesIsRemovedAtStart)
{
    const std::string kept = upload();
    const std::string card = upload("img/upload", "img");
    stopService();
    const std::string planted[] = {"uploads/planted.jpg", "uploads/forum/planted.png", "private/planted.jpg",
                                   "uploads/forum/deeper/planted.jpg"};
    for (const auto& file : planted) {
        fs::create_directories(fs::path(state_ + "/" + file).parent_path());
        std::ofstream(state_ + "/" + file, std::ios::binary) << kPicture;
    }
    restart();
    EXPECT_EQ(files(), (std::set<std::string>{fileOf(kept), fileOf(card)}));
    EXPECT_TRUE(answers(kept));
    EXPECT_TRUE(othersAnswered());
}

// What takes an upload: each makes a holder of its picture.
struct Taker {
    const char* name;
    const char* uploadPath;  // where its picture is uploaded
    const char* field;
    std::function<void(DemoUploadFilesTest& test, const std::string& picture)> take;
};

// An upload nothing took within a day of the service's clock is reclaimed:
// from then on it counts no more towards the quota and nothing may show it;
// its row and file go after the next upload, or at the next start. One that
// a topic, a floor, an album post, an avatar, an impression application or
// a certification took stays, however long.
TEST_F(DemoUploadFilesTest, AnUploadNothingTookIsReclaimedAfterADay)
{
    auto succeeds = [](const Json& reply) { EXPECT_EQ(reply["success"], 1) << reply.dump(); };
    const Taker takers[] = {
        {"a topic", "img/uploads", "imgs",
         [&](auto& t, const std::string& p) {
             succeeds(t.as("forum/publish", {{"anonymous", "0"},
                                             {"content", "带图的内容"},
                                             {"forumType", "14"},
                                             {"imgs", p},
                                             {"phoneType", "1"},
                                             {"title", "带图的帖子"}}));
         }},
        {"a floor", "img/uploads", "imgs",
         [&](auto& t, const std::string& p) {
             succeeds(t.as("forumReply/publish", {{"id", "1059"}, {"content", "带图的一层"}, {"imgs", p}}));
         }},
        {"an album post", "img/uploads", "imgs",
         [&](auto& t, const std::string& p) {
             succeeds(t.as("friend/album/add", {{"content", "带图的动态"}, {"imgs", p}}));
         }},
        {"an avatar", "home/info/change/head", "head", [](auto&, const std::string&) {}},
        {"an impression application", "img/uploads", "imgs",
         [&](auto& t, const std::string& p) {
             succeeds(t.as("impressApi/add", {{"userName", "林小月"}, {"imgs", p}}));
         }},
        {"a certification", "img/upload", "img",
         [&](auto& t, const std::string& p) {
             succeeds(t.as("home/info/change/authentication", {{"realNameUrl", ""}, {"jobUrl", p}}));
         }},
    };
    std::vector<std::string> taken;
    for (const auto& taker : takers) {
        taken.push_back(upload(taker.uploadPath, taker.field));
        taker.take(*this, taken.back());
    }
    const std::string untaken = upload();
    const std::string untakenCard = upload("img/upload", "img");
    const uint64_t used = world_->uploadedBytes("10086");
    const uint64_t untakenBytes =
        world_->uploadOf("10086", untaken)->bytes + world_->uploadOf("10086", untakenCard)->bytes;

    passSeconds(standin::DemoWorld::kUnclaimedUploadSeconds - 1);
    EXPECT_EQ(world_->uploadedBytes("10086"), used) << "a second before the day ends";
    passSeconds(1);
    EXPECT_EQ(world_->uploadedBytes("10086"), used - untakenBytes);
    const Json late = as("forum/publish", {{"anonymous", "0"},
                                           {"content", "内容"},
                                           {"forumType", "14"},
                                           {"imgs", untaken},
                                           {"phoneType", "1"},
                                           {"title", "晚了一天"}});
    EXPECT_EQ(late["message"], standin::kDemoNotOwnUpload);
    // The next upload has the world's thread reclaim them: wait for their files to go.
    const std::string next = upload();
    EXPECT_TRUE(standinEventually([&] { return !fs::exists(state_ + "/" + fileOf(untaken)); }));
    EXPECT_TRUE(standinEventually([&] { return !fs::exists(state_ + "/" + fileOf(untakenCard)); }));
    EXPECT_FALSE(answers(untaken));
    EXPECT_TRUE(othersAnswered());
    for (size_t i = 0; i < std::size(takers); ++i) {
        SCOPED_TRACE(takers[i].name);
        EXPECT_TRUE(answers(taken[i]));
        EXPECT_TRUE(fs::exists(state_ + "/" + fileOf(taken[i])));
        EXPECT_TRUE(world_->uploadOf("10086", taken[i]));
    }

    // A day later the one uploaded last goes at the start, before any upload.
    passSeconds(standin::DemoWorld::kUnclaimedUploadSeconds);
    restart();
    EXPECT_FALSE(fs::exists(state_ + "/" + fileOf(next)));
    EXPECT_FALSE(world_->uploadOf("10086", next));
    std::set<std::string> left;
    for (const auto& url : taken) {
        left.insert(fileOf(url));
    }
    EXPECT_EQ(files(), left);
    EXPECT_EQ(world_->uploadedBytes("10086"), used - untakenBytes);
    EXPECT_TRUE(othersAnswered());
}

// Uploads kept before the service noted what shows them take at start the
// holders the demo's parts name: one a topic shows goes with the topic, one
// nothing shows is reclaimed a day after that start, and one kept before
// uploads noted their time is taken as kept at that start.
TEST_F(DemoUploadFilesTest, UploadsKeptBeforeTheirHoldersWereNotedTakeThemAtStart)
{
    const std::string shown = upload();
    ASSERT_EQ(as("forum/publish", {{"anonymous", "0"},
                                   {"content", "旧帖的内容"},
                                   {"forumType", "14"},
                                   {"imgs", shown},
                                   {"phoneType", "1"},
                                   {"title", "旧帖"}})["success"],
              1);
    const std::string topic =
        replyText(as("forum/myForum", {{"pomar", "10086"}, {"page", "1"}, {"pageSize", "1"}})["data"][0]["id"]);
    const std::string unshown = upload();
    stopService();
    {
        // Their rows as an older run wrote them: no holders, no time.
        auto store = platform::JsonRowStore::open(state_ + "/world.db");
        for (const auto& url : {shown, unshown}) {
            Json row = *store->row("uploads", url);
            row.erase("shownBy");
            row.erase("keptAt");
            ASSERT_TRUE(store->put("uploads", url, row));
        }
    }
    // A day passes before the next start: what that start takes for their time is the start's.
    passSeconds(standin::DemoWorld::kUnclaimedUploadSeconds);
    startService(state_);
    EXPECT_TRUE(answers(shown));
    EXPECT_TRUE(answers(unshown)) << "kept at this start, as far as the service knows";
    passSeconds(standin::DemoWorld::kUnclaimedUploadSeconds);
    EXPECT_FALSE(world_->uploadOf("10086", unshown));
    EXPECT_TRUE(world_->uploadOf("10086", shown)) << "the topic took it";
    ASSERT_EQ(as("forum/delForum", {{"forumId", topic}})["success"], 1);
    EXPECT_FALSE(answers(shown)) << "it went with the topic";
    restart();
    EXPECT_FALSE(answers(unshown));
    EXPECT_EQ(files(), std::set<std::string>());
}

}  // namespace

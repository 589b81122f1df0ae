// An upload's file is kept only with its row: a refused upload leaves none,
// files no upload names are removed at start, and an upload nothing took
// within a day of the service's clock is reclaimed, file and row, its bytes
// its owner's again; a picture its holder no longer shows (a new avatar, an
// application sent again) goes as a deleted one does.
#include <gtest/gtest.h>

#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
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
#include "tools/standin/DemoCertification.h"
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

    // A new picture uploaded on `path` (its address in `picture`, "" when the
    // upload is refused), then shown by `show`: the last reply.
    Json uploadAndShow(const std::string& path, const std::string& field, std::string& picture,
                       const std::function<Json(const std::string&)>& show = {})
    {
        const Json uploaded = uploadReply(1, path, field);
        picture = uploaded["success"] == 1 ? replyText(uploaded["message"]) : "";
        return picture.empty() || !show ? uploaded : show(picture);
    }
    // An album post of the demo account's with the picture: its id.
    std::string albumPostWith(const std::string& picture)
    {
        const Json added = as("friend/album/add", {{"content", "带图的动态"}, {"imgs", picture}});
        EXPECT_EQ(added["success"], 1) << added.dump();
        return replyText(
            as("friend/album/index", {{"page", "1"}, {"pageSize", "1"}, {"pomar", "10086"}})["data"][0]["id"]);
    }
    // Runs `sql` on the state folder's store beside the service (a trigger that makes its writes fail).
    void onStore(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((state_ + "/world.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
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

// A member whose uploads fill her quota but for less than the least a
// picture is kept in: her upload to each upload path is refused for the
// quota before any of its pictures is decoded, and nothing is kept. Another
// member's picture is decoded and kept.
TEST_F(DemoUploadFilesTest, AnUploadPastTheQuotaIsRefusedBeforeAnyPictureIsDecoded)
{
    const uint64_t used = world_->uploadedBytes("10086");
    stopService();
    {
        auto store = platform::JsonRowStore::open(state_ + "/world.db");
        store->put("uploads", standin::demoServiceURL("uploads/earlier.jpg"),
                   Json{{"owner", "10086"},
                        {"bytes", standin::DemoWorld::kUploadQuota - used - (standin::DemoWorld::kSmallestPicture - 1)},
                        {"shownBy", {"avatar:10086"}},
                        {"keptAt", int64_t(clock_.now())}});
    }
    restart();
    std::atomic<int> decodings{0};
    service_->setPictureCheckHook([&] { ++decodings; });
    const std::set<std::string> before = files();
    const struct {
        const char* path;
        const char* field;
    } paths[] = {{"img/uploads", "imgs"}, {"home/info/change/head", "head"}, {"img/upload", "img"}};
    for (const auto& path : paths) {
        SCOPED_TRACE(path.path);
        const Json refused = uploadReply(2, path.path, path.field);
        EXPECT_EQ(refused["success"], 0) << refused.dump();
        EXPECT_EQ(refused["message"], standin::DemoWorld::kUploadQuotaFull);
    }
    EXPECT_EQ(decodings, 0) << "a picture past the quota was decoded";
    EXPECT_EQ(files(), before);
    EXPECT_EQ(world_->uploadedBytes("10086"),
              standin::DemoWorld::kUploadQuota - (standin::DemoWorld::kSmallestPicture - 1));
    const Json other = postFiles("img/uploads", {}, {{"imgs", kPicture}}, tokenOf("100003"));
    EXPECT_EQ(other["success"], 1) << other.dump();
    EXPECT_EQ(decodings, 1);
}

// A file in the upload folders that no upload names (a run that ended
// between writing it and keeping its row) is removed at start, in the
// folders of the uploads, the forum's and the private card photos; the
// files of uploads stay and answer. Only files named as the service names
// its uploads' are its own: one of another name, and a subfolder it did not
// make with what it holds, stay.
TEST_F(DemoUploadFilesTest, AFileNoUploadNamesIsRemovedAtStart)
{
    const std::string kept = upload();
    const std::string card = upload("img/upload", "img");
    stopService();
    const std::string own = "0123456789abcdef0123456789abcdef";
    const std::string planted[] = {"uploads/" + own + ".jpg", "uploads/forum/" + own + ".png",
                                   "private/" + own + ".jpg"};
    const std::string others[] = {"uploads/planted.jpg", "uploads/forum/deeper/" + own + ".jpg"};
    for (const auto& file : planted) {
        fs::create_directories(fs::path(state_ + "/" + file).parent_path());
        std::ofstream(state_ + "/" + file, std::ios::binary) << kPicture;
    }
    for (const auto& file : others) {
        fs::create_directories(fs::path(state_ + "/" + file).parent_path());
        std::ofstream(state_ + "/" + file, std::ios::binary) << kPicture;
    }
    restart();
    EXPECT_EQ(files(), (std::set<std::string>{fileOf(kept), fileOf(card), others[0], others[1]}));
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

// What shows the demo account's pictures one at a time, each new one in
// place of the one before.
struct Replacer {
    const char* name;
    const char* part;  // where the store keeps the holder's own row
    // A new picture uploaded and shown in place of the one before (its
    // address in `picture`, "" when its upload is refused): the last reply.
    std::function<Json(DemoUploadFilesTest& test, std::string& picture)> replace;
    // The picture the service says the holder shows (none for an application: nothing reads its photos).
    std::function<std::string(DemoUploadFilesTest& test)> shown;
};

std::vector<Replacer> replacers()
{
    return {
        {"an avatar", "profiles",
         [](auto& t, std::string& picture) { return t.uploadAndShow("home/info/change/head", "head", picture); },
         [](auto& t) {
             return replyText(t.as("pomar/user/query", {{"id", ""}, {"hxKey", ""}, {"pomar", "10086"}})["data"]["img"]);
         }},
        {"an impression application",
         "impressionApplications",
         [](auto& t, std::string& picture) {
             return t.uploadAndShow("img/uploads", "imgs", picture, [&](const std::string& p) {
                 return t.as("impressApi/add", {{"userName", "林小月"}, {"imgs", p}});
             });
         },
         {}},
        {"card photos", "certification",
         [](auto& t, std::string& picture) {
             return t.uploadAndShow("img/upload", "img", picture, [&](const std::string& p) {
                 return t.as("home/info/change/authentication", {{"realNameUrl", ""}, {"jobUrl", p}});
             });
         },
         [](auto& t) { return replyText(t.as("authentication/self", {})["data"]["jobUrl"]); }},
    };
}

// A holder that shows a new picture in place of its old one lets the old one
// go as a deletion does: an avatar changed three times, an impression
// application sent three times and card photos sent three times each leave
// only the latest picture. The earlier ones' addresses answer no more, the
// quota counts only the latest, and their files go; after a restart too.
TEST_F(DemoUploadFilesTest, AReplacedPictureGoesAsADeletedOneDoes)
{
    const uint64_t usedBefore = world_->uploadedBytes("10086");
    std::set<std::string> kept = files();
    std::vector<std::string> earlier;
    std::vector<std::string> latest;
    for (const auto& replacer : replacers()) {
        SCOPED_TRACE(replacer.name);
        const uint64_t used = world_->uploadedBytes("10086");
        std::vector<std::string> pictures(3);
        for (auto& picture : pictures) {
            const Json reply = replacer.replace(*this, picture);
            ASSERT_EQ(reply["success"], 1) << reply.dump();
        }
        latest.push_back(pictures.back());
        earlier.insert(earlier.end(), pictures.begin(), pictures.end() - 1);
        for (auto it = pictures.begin(); it != pictures.end() - 1; ++it) {
            EXPECT_FALSE(answers(*it)) << "an earlier picture's address still answers";
            EXPECT_FALSE(world_->uploadOf("10086", *it));
        }
        EXPECT_TRUE(answers(pictures.back()));
        if (replacer.shown) {
            EXPECT_EQ(replacer.shown(*this), pictures.back());
        }
        EXPECT_EQ(world_->uploadedBytes("10086"), used + world_->uploadOf("10086", pictures.back())->bytes);
        kept.insert(fileOf(pictures.back()));
        EXPECT_TRUE(standinEventually([&] { return files() == kept; })) << "the earlier pictures' files stay";
        EXPECT_TRUE(othersAnswered());
    }
    const uint64_t used = world_->uploadedBytes("10086");
    uint64_t latestBytes = 0;
    for (const auto& picture : latest) {
        latestBytes += world_->uploadOf("10086", picture)->bytes;
    }
    EXPECT_EQ(used, usedBefore + latestBytes);
    restart();
    for (const auto& picture : earlier) {
        EXPECT_FALSE(answers(picture)) << "after a restart";
    }
    for (const auto& picture : latest) {
        EXPECT_TRUE(answers(picture)) << "after a restart";
    }
    EXPECT_EQ(world_->uploadedBytes("10086"), used);
    EXPECT_EQ(files(), kept);
}

// A picture something else shows stays when its holder shows another in its
// place (the same upload as the avatar and in an album post, as the
// application's photo and in an album post, ...), and goes with the last
// thing that showed it.
TEST_F(DemoUploadFilesTest, APictureSomethingElseShowsStaysWhenItsHolderShowsAnother)
{
    for (const auto& replacer : replacers()) {
        SCOPED_TRACE(replacer.name);
        std::string first;
        ASSERT_EQ(replacer.replace(*this, first)["success"], 1);
        const std::string post = albumPostWith(first);
        std::string second;
        ASSERT_EQ(replacer.replace(*this, second)["success"], 1);
        EXPECT_TRUE(answers(first)) << "the album post still shows it";
        const auto kept = world_->uploadOf("10086", first);
        ASSERT_TRUE(kept);
        const uint64_t used = world_->uploadedBytes("10086");
        ASSERT_EQ(as("friend/album/del", {{"id", post}})["success"], 1);
        EXPECT_FALSE(answers(first)) << "it went with the album post";
        EXPECT_EQ(world_->uploadedBytes("10086"), used - kept->bytes);
        EXPECT_TRUE(answers(second));
    }
}

// What is sent again keeps the pictures it still shows: an impression
// application sent again with one photo of the earlier one and a new one
// lets only the photo it dropped go, and card photos sent again unchanged
// stay; a day later and after a restart too.
TEST_F(DemoUploadFilesTest, WhatIsSentAgainKeepsThePicturesItStillShows)
{
    const std::string dropped = upload();
    const std::string kept = upload();
    const Json first = as("impressApi/add", {{"userName", "林小月"}, {"imgs", dropped + "," + kept}});
    ASSERT_EQ(first["success"], 1) << first.dump();
    const std::string added = upload();
    const Json again = as("impressApi/add", {{"userName", "林小月"}, {"imgs", kept + "," + added}});
    ASSERT_EQ(again["success"], 1) << again.dump();
    const std::string card = upload("img/upload", "img");
    for (int sent = 0; sent < 2; ++sent) {
        const Json reply = as("home/info/change/authentication", {{"realNameUrl", ""}, {"jobUrl", card}});
        ASSERT_EQ(reply["success"], 1) << reply.dump();
    }
    const std::vector<std::string> shown{kept, added, card};
    EXPECT_FALSE(answers(dropped));
    EXPECT_TRUE(standinEventually([&] { return !files().count(fileOf(dropped)); }));
    passSeconds(standin::DemoWorld::kUnclaimedUploadSeconds);
    restart();
    for (const auto& picture : shown) {
        EXPECT_TRUE(answers(picture)) << picture;
        EXPECT_TRUE(world_->uploadOf("10086", picture)) << picture;
    }
    std::set<std::string> expected;
    for (const auto& picture : shown) {
        expected.insert(fileOf(picture));
    }
    EXPECT_EQ(files(), expected);
}

// A replacement refused keeps the picture before it: an avatar, an
// application or card photos whose holder's row the store cannot write (as
// on a full disk), and an avatar past the quota. The old picture still
// answers, is shown and counted, and is still taken a day later (nothing
// reclaims it); the refused avatar leaves no file; after a restart too.
TEST_F(DemoUploadFilesTest, ARefusedReplacementKeepsThePictureBefore)
{
    auto refusedKeepsTheOld = [&](const Replacer& replacer, const std::string& old, const std::string& refusal) {
        const uint64_t used = world_->uploadedBytes("10086");
        const std::set<std::string> before = files();
        std::string refusedPicture;
        const Json refused = replacer.replace(*this, refusedPicture);
        EXPECT_EQ(refused["success"], 0) << refused.dump();
        EXPECT_EQ(refused["message"], refusal);
        EXPECT_TRUE(answers(old)) << "the picture before is served no more";
        if (replacer.shown) {
            EXPECT_EQ(replacer.shown(*this), old);
        }
        // A picture uploaded in a request of its own stays until a day passes; a refused avatar leaves no file.
        const auto refusedUpload = world_->uploadOf("10086", refusedPicture);
        EXPECT_EQ(world_->uploadedBytes("10086"), used + (refusedUpload ? refusedUpload->bytes : 0));
        std::set<std::string> expected = before;
        if (refusedUpload) {
            expected.insert(fileOf(refusedPicture));
        }
        EXPECT_EQ(files(), expected);
        EXPECT_TRUE(othersAnswered());
    };
    std::vector<std::string> olds;
    for (const auto& replacer : replacers()) {
        SCOPED_TRACE(replacer.name);
        std::string old;
        ASSERT_EQ(replacer.replace(*this, old)["success"], 1);
        olds.push_back(old);
        const std::string trigger = std::string("fail_") + replacer.part;
        onStore("CREATE TRIGGER " + trigger + " BEFORE INSERT ON kept WHEN NEW.part = '" + replacer.part +
                "' BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
        refusedKeepsTheOld(replacer, old, standin::StandinService::kNotKeptMessage);
        onStore("DROP TRIGGER " + trigger);
    }
    {
        SCOPED_TRACE("an avatar past the quota");
        const uint64_t used = world_->uploadedBytes("10086");
        const uint64_t size = world_->uploadOf("10086", olds.front())->bytes;
        stopService();
        {
            // An earlier upload an album post shows fills her quota but for half a picture.
            auto store = platform::JsonRowStore::open(state_ + "/world.db");
            store->put("uploads", standin::demoServiceURL("uploads/earlier.jpg"),
                       Json{{"owner", "10086"},
                            {"bytes", standin::DemoWorld::kUploadQuota - used - size / 2},
                            {"shownBy", {"album:1"}},
                            {"keptAt", int64_t(clock_.now())}});
        }
        restart();
        refusedKeepsTheOld(replacers().front(), olds.front(), standin::DemoWorld::kUploadQuotaFull);
    }
    passSeconds(standin::DemoWorld::kUnclaimedUploadSeconds);
    restart();
    for (const auto& old : olds) {
        EXPECT_TRUE(answers(old)) << "a day later, after a restart";
        EXPECT_TRUE(world_->uploadOf("10086", old));
    }
    EXPECT_EQ(replacers().front().shown(*this), olds.front());
}

// Card photos sent for a card already certified are not taken: the
// application shows the photo on record, so the one sent is held by nothing
// and reclaimed a day later, while the photo it took stays.
TEST_F(DemoUploadFilesTest, ACardPhotoTheApplicationDoesNotTakeIsNotHeld)
{
    const std::string realName = upload("img/upload", "img");
    const std::string job = upload("img/upload", "img");
    const Json sent = as("home/info/change/authentication", {{"realNameUrl", realName}, {"jobUrl", job}});
    ASSERT_EQ(sent["success"], 1) << sent.dump();
    const Json record = as("authentication/self", {})["data"];
    ASSERT_EQ(record["realName"], "1") << "the demo account's real name is certified";
    EXPECT_EQ(record["realNameUrl"], standin::demoIdcardURL());
    EXPECT_EQ(record["jobUrl"], job);
    passSeconds(standin::DemoWorld::kUnclaimedUploadSeconds);
    EXPECT_FALSE(world_->uploadOf("10086", realName)) << "the photo the application did not take is held";
    EXPECT_TRUE(world_->uploadOf("10086", job));
    restart();
    EXPECT_FALSE(answers(realName));
    EXPECT_TRUE(answers(job));
}

}  // namespace

// What a member deletes takes its pictures with it: a topic's, a floor's and
// an album post's uploads go where nothing else shows them, their addresses
// answer no more and their bytes go back to the member's quota.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/graphics/Image.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoWorld.h"

using platform::Json;

namespace {

namespace fs = std::filesystem;

class DemoDeletedPicturesTest : public DemoStateFixture {
public:
    Json as(const std::string& path, Fields params) { return post(path, std::move(params), demoToken()); }

    // A picture uploaded as the demo account's (the same picture each time): its address.
    std::string upload()
    {
        return replyText(postFiles("img/uploads", {}, {{"imgs", kPicture}}, demoToken())["message"]);
    }
    Json uploadReply() { return postFiles("img/uploads", {}, {{"imgs", kPicture}}, demoToken()); }
    bool answers(const std::string& url) { return pictureAnswers(url); }
    // Whether a read beside it is answered.
    bool plainRead() { return post("forum/counts", {})["success"] == 1; }

    // A topic of the demo account's with the picture: its id.
    std::string topicWith(const std::string& picture, const std::string& title)
    {
        const Json published = as("forum/publish", {{"anonymous", "0"},
                                                    {"content", title + "的内容"},
                                                    {"forumType", "14"},
                                                    {"imgs", picture},
                                                    {"phoneType", "1"},
                                                    {"title", title}});
        EXPECT_EQ(published["success"], 1) << published.dump();
        return replyText(as("forum/myForum", {{"pomar", "10086"}, {"page", "1"}, {"pageSize", "1"}})["data"][0]["id"]);
    }
    std::string floorWith(const std::string& picture, const std::string& topic = "1059")
    {
        const Json published = as("forumReply/publish", {{"id", topic}, {"content", "带图的一层"}, {"imgs", picture}});
        EXPECT_EQ(published["success"], 1) << published.dump();
        return replyText(published["data"]["id"]);
    }
    std::string albumPostWith(const std::string& picture)
    {
        const Json added = as("friend/album/add", {{"content", "带图的动态"}, {"imgs", picture}});
        EXPECT_EQ(added["success"], 1) << added.dump();
        return replyText(
            as("friend/album/index", {{"page", "1"}, {"pageSize", "1"}, {"pomar", "10086"}})["data"][0]["id"]);
    }
    Json deleteTopic(const std::string& id) { return as("forum/delForum", {{"forumId", id}}); }
    Json deleteFloor(const std::string& id) { return as("forumReply/delReply", {{"forumReplyId", id}}); }
    Json deleteAlbumPost(const std::string& id) { return as("friend/album/del", {{"id", id}}); }

    // Every file below the state folder's uploads and its folder of removed files.
    size_t filesKept() const
    {
        size_t files = 0;
        for (const char* folder : {"/uploads", "/removed"}) {
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(state_ + folder, ec); !ec && it != fs::end(it);
                 it.increment(ec)) {
                files += it->is_regular_file() ? 1 : 0;
            }
        }
        return files;
    }

    const std::string kPicture = platform::Image::solid(platform::Color::rgb(90, 160, 60), {24, 24}, 1)->jpegData(0.9);
};

struct DeletedThing {
    const char* name;
    std::function<std::string(DemoDeletedPicturesTest&, const std::string& picture)> make;
    std::function<Json(DemoDeletedPicturesTest&, const std::string& id)> remove;
};

// A member whose quota is full deletes a topic, a floor and an album post,
// each showing a picture of hers: each picture's address answers no more,
// its bytes are hers again, so she uploads again, and a read beside every
// step is answered; in the next run all of it holds.
TEST_F(DemoDeletedPicturesTest, AFullQuotaTakesUploadsAgainOnceWhatShowedThemIsDeleted)
{
    const DeletedThing things[] = {
        {"topic", [](auto& t, const std::string& p) { return t.topicWith(p, "带图的帖子"); },
         [](auto& t, const std::string& id) { return t.deleteTopic(id); }},
        {"floor", [](auto& t, const std::string& p) { return t.floorWith(p); },
         [](auto& t, const std::string& id) { return t.deleteFloor(id); }},
        {"album post", [](auto& t, const std::string& p) { return t.albumPostWith(p); },
         [](auto& t, const std::string& id) { return t.deleteAlbumPost(id); }},
    };
    std::vector<std::pair<std::string, std::string>> made;  // (id, picture)
    for (const auto& thing : things) {
        const std::string picture = upload();
        made.emplace_back(thing.make(*this, picture), picture);
    }
    // Earlier uploads fill the member's quota (kept before their holders were
    // noted and shown by nothing: they stay for a day from the next start).
    const uint64_t used = world_->uploadedBytes("10086");
    stopService();
    {
        auto store = platform::JsonRowStore::open(state_ + "/world.db");
        store->put("uploads", std::string("http://") + standin::kDemoServiceHost + "/uploads/earlier.jpg",
                   Json{{"owner", "10086"},
                        {"width", 4000},
                        {"height", 3000},
                        {"bytes", standin::DemoWorld::kUploadQuota - used}});
    }
    restart();
    ASSERT_EQ(uploadReply()["message"], standin::DemoWorld::kUploadQuotaFull);
    for (size_t i = 0; i < std::size(things); ++i) {
        SCOPED_TRACE(things[i].name);
        const auto& [id, picture] = made[i];
        EXPECT_TRUE(answers(picture));
        const auto kept = world_->uploadOf("10086", picture);
        ASSERT_TRUE(kept);
        const Json removed = things[i].remove(*this, id);
        ASSERT_EQ(removed["success"], 1) << removed.dump();
        EXPECT_FALSE(answers(picture)) << "the picture's address still answers";
        EXPECT_FALSE(world_->uploadOf("10086", picture));
        EXPECT_EQ(world_->uploadedBytes("10086"), standin::DemoWorld::kUploadQuota - kept->bytes);
        EXPECT_TRUE(plainRead());
        const Json again = uploadReply();
        EXPECT_EQ(again["success"], 1) << again.dump() << ": the member uploads again";
        EXPECT_EQ(uploadReply()["message"], standin::DemoWorld::kUploadQuotaFull) << "the quota is full again";
        EXPECT_TRUE(plainRead());
    }
    const uint64_t full = world_->uploadedBytes("10086");
    EXPECT_EQ(full, standin::DemoWorld::kUploadQuota);
    restart();
    for (const auto& [id, picture] : made) {
        EXPECT_FALSE(answers(picture)) << "after a restart";
    }
    EXPECT_EQ(world_->uploadedBytes("10086"), full);
    // Three pictures made, three taken again: no removed file is left behind.
    EXPECT_EQ(filesKept(), 3u);
}

// A picture that something else still shows stays: one shown by a topic and
// an album post goes only with the second of them, and the member's avatar
// stays when a topic that showed it goes. A topic takes its floors'
// pictures with it.
TEST_F(DemoDeletedPicturesTest, APictureGoesWhenNothingShowsItAnyMore)
{
    const std::string shared = upload();
    const std::string topic = topicWith(shared, "两处都有的图");
    const std::string post = albumPostWith(shared);
    ASSERT_EQ(deleteTopic(topic)["success"], 1);
    EXPECT_TRUE(answers(shared)) << "the album post still shows it";
    ASSERT_EQ(deleteAlbumPost(post)["success"], 1);
    EXPECT_FALSE(answers(shared));

    const Json avatar = postFiles("home/info/change/head", {}, {{"head", kPicture}}, demoToken());
    ASSERT_EQ(avatar["success"], 1) << avatar.dump();
    const std::string face = replyText(avatar["message"]);
    const std::string withFace = topicWith(face, "头像也在帖子里");
    ASSERT_EQ(deleteTopic(withFace)["success"], 1);
    EXPECT_TRUE(answers(face)) << "the avatar still shows it";

    const std::string host = topicWith(upload(), "楼里有图的帖子");
    const std::string floorPicture = upload();
    floorWith(floorPicture, host);
    ASSERT_EQ(deleteTopic(host)["success"], 1);
    EXPECT_FALSE(answers(floorPicture)) << "the topic's floor went with it";
    EXPECT_TRUE(plainRead());
}

// A delete the store cannot keep keeps its pictures: the post shows again
// and its picture answers (put back once the refused request's transaction
// ended), counted in the quota as before.
TEST_F(DemoDeletedPicturesTest, ARefusedDeleteKeepsItsPictures)
{
    const std::string picture = upload();
    const std::string post = albumPostWith(picture);
    const uint64_t used = world_->uploadedBytes("10086");
    // The post's own row cannot be erased, as on a full disk; its picture's row can.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((state_ + "/world.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER fail_album BEFORE DELETE ON kept WHEN OLD.part = 'album' "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const Json refused = deleteAlbumPost(post);
    EXPECT_EQ(refused["success"], 0) << refused.dump();
    EXPECT_EQ(refused["message"], standin::StandinService::kNotKeptMessage);
    EXPECT_EQ(world_->uploadedBytes("10086"), used);
    EXPECT_EQ(
        replyText(as("friend/album/index", {{"page", "1"}, {"pageSize", "1"}, {"pomar", "10086"}})["data"][0]["id"]),
        post);
    // The world's thread puts the file back once the transaction ended: wait for that, generously.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStandinReplySeconds);
    while (!answers(picture) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(answers(picture));
}

}  // namespace

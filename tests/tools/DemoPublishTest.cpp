/*
 * Tests publishing through the demo service on a fixture whose state folder keeps uploads.
 * Pictures posted to img/uploads come back as comma-separated addresses in "message"; a plain GET
 * serves them back, and forum/publish, forumReply/publish and friend/album/add take them by those
 * addresses. newest() reads the latest topic across sections 10 to 14, so after each publish or
 * refusal the tests check what was left behind. The tests cover the picture count limit, inputs
 * that are refused, and album posts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/core/Json.h"
#include "tests/tools/DemoServiceFixture.h"
#include "platform/graphics/Image.h"
#include "tests/support/LoopTest.h"
#include "tools/standin/DemoAlbum.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

// Publishing into the demo forum, with a state folder that keeps the uploads, as the runner starts it.
class DemoPublishTest : public DemoStateFixture {
protected:

    // The pictures uploaded as the demo account's.
    Json upload(const std::vector<std::string>& pictures)
    {
        // Each picture goes as its own file part named "imgs", posted with the demo token.
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& bytes : pictures) {
            files.emplace_back("imgs", bytes);
        }
        return postFiles("img/uploads", {}, files, demoToken());
    }
    std::string get(const std::string& path)
    {
        httplib::Client client("127.0.0.1", service_->port());
        auto res = client.Get(path.c_str());
        // A failed request or a non-200 status gives "", so a comparison with the picture bytes
        // fails instead of crashing.
        return res && res->status == 200 ? res->body : std::string();
    }
    Json newest()
    {
        // Sort "2" puts the newest topic first, and the tests rely on data[0] being the one just
        // published.
        Json page = post("forum/allTypeList", {{"forumType", "10,11,12,13,14"}, {"sort", "2"}, {"page", "1"},
                                              {"pageSize", "20"}});
        return page["data"][0];
    }
    Fields topic(const std::string& imgs, const std::string& anonymous = "0")
    {
        // The field order matters: the tests below change [2] as forumType and back() as title, so
        // reordering would change other fields instead.
        return {{"anonymous", anonymous}, {"content", "江边的日落[:D]"}, {"forumType", "14"},
                {"imgs", imgs},           {"phoneType", "1"},           {"title", "今晚的晚霞"}};
    }
};

TEST_F(DemoPublishTest, UploadedPicturesAreKeptServedAndShownWithTheNewTopic)
{
    // The two JPEGs differ in size, 64x48 and 30x50, so each picture's width and height can be
    // checked on its own.
    const std::string wide = platform::Image::solid(platform::Color::rgb(200, 90, 40), {64, 48}, 1)->jpegData(0.9);
    const std::string tall = platform::Image::solid(platform::Color::rgb(40, 90, 200), {30, 50}, 1)->jpegData(0.9);
    Json uploaded = upload({wide, tall});
    ASSERT_EQ(uploaded["success"], 1) << uploaded.dump();
    // The addresses keep upload order, so the part before the first comma is the wide picture.
    const std::string addresses = uploaded["message"];
    const auto comma = addresses.find(',');
    ASSERT_NE(comma, std::string::npos);
    const std::string first = addresses.substr(0, comma);
    // The public prefix is cut off and the rest is requested as a local path, which must return
    // the exact uploaded bytes.
    const std::string prefix = "http://api.lunavy.app/";
    ASSERT_EQ(first.rfind(prefix, 0), 0u);
    EXPECT_EQ(get("/" + first.substr(prefix.size())), wide);

    Json published = post("forum/publish", topic(addresses, "1"), demoToken());
    ASSERT_EQ(published["success"], 1) << published.dump();
    Json shown = newest();
    EXPECT_EQ(shown["title"], "今晚的晚霞");
    EXPECT_EQ(shown["content"], "江边的日落[:D]");
    EXPECT_EQ(shown["forumType"], 14);
    EXPECT_EQ(shown["anonymous"], 1);
    EXPECT_EQ(shown["userName"], "匿名用户");
    ASSERT_EQ(shown["imgs"].size(), 2u);
    // Pictures are shown in the order they were named, and the first one is also indexImg.
    EXPECT_EQ(shown["imgs"][0]["originalImg"], first);
    EXPECT_EQ(shown["imgs"][0]["width"], 64);
    EXPECT_EQ(shown["imgs"][1]["height"], 50);
    EXPECT_EQ(shown["indexImg"], first);

    // Without pictures the topic has none; it is the newest now.
    ASSERT_EQ(post("forum/publish", topic(""), demoToken())["success"], 1);
    // A topic with empty imgs has no pictures, and its id is greater than that of the topic
    // published before it.
    EXPECT_TRUE(newest()["imgs"].empty());
    EXPECT_EQ(newest()["anonymous"], 0);
    EXPECT_GT(newest()["id"].get<int64_t>(), shown["id"].get<int64_t>());
}

TEST_F(DemoPublishTest, WhatCannotBeKeptOrFoundIsRefused)
{
    // Both an upload with no files and one of bytes that are not an image are refused.
    EXPECT_EQ(upload({})["success"], 0);
    EXPECT_EQ(upload({"not a picture"})["success"], 0);
    struct Case {
        const char* name;
        Fields fields;
    };
    Fields noTitle = topic("");
    // back() is the title and [2] is forumType in topic(); 99 is a section that does not exist.
    noTitle.back().second = "";
    Fields badSection = topic("");
    badSection[2].second = "99";
    const Case cases[] = {
        {"an address that was never uploaded", topic("http://api.lunavy.app/uploads/forum/none.jpg")},
        {"no title", noTitle},
        {"no such section", badSection},
    };
    // The newest id is taken before the refusals; it is the same afterwards, so no refused case
    // left a topic.
    const auto before = newest()["id"];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json reply = post("forum/publish", c.fields, demoToken());
        EXPECT_EQ(reply["success"], 0);
        EXPECT_FALSE(reply["message"].get<std::string>().empty());
    }
    EXPECT_EQ(newest()["id"], before);
}

// A post shows at most twelve pictures: thirteen of the member's own are
// refused on each path that publishes pictures, nothing kept; twelve, each
// named twice, are a topic's twelve.
TEST_F(DemoPublishTest, APostOfMoreThanTwelvePicturesIsRefused)
{
    // One 40x40 JPEG is reused for every upload.
    const std::string photo = platform::Image::solid(platform::Color::rgb(90, 160, 60), {40, 40}, 1)->jpegData(0.9);
    std::vector<std::string> addresses;
    // Two uploads of 12 and then 1 give the 13 addresses.
    for (const size_t sent : {size_t(12), size_t(1)}) {
        const Json uploaded = upload(std::vector<std::string>(sent, photo));
        ASSERT_EQ(uploaded["success"], 1) << uploaded.dump();
        const std::string message = uploaded["message"];
        // The last piece has no comma after it; find gives npos there, min clamps it to the size,
        // so the last piece is taken and the loop ends.
        for (size_t start = 0; start < message.size();) {
            const size_t comma = std::min(message.find(',', start), message.size());
            addresses.push_back(message.substr(start, comma - start));
            start = comma + 1;
        }
    }
    // This also requires kDemoPostPictures to be one less than the 13 uploaded.
    ASSERT_EQ(addresses.size(), standin::kDemoPostPictures + 1);
    std::string thirteen;
    std::string twelveTwice;
    for (size_t i = 0; i < addresses.size(); ++i) {
        thirteen += (i == 0 ? "" : ",") + addresses[i];
    }
    // The first twelve addresses are listed twice, 24 names in all; the topic is accepted and
    // shows twelve pictures, so a name given twice counts once.
    for (int twice = 0; twice < 2; ++twice) {
        for (size_t i = 0; i < standin::kDemoPostPictures; ++i) {
            twelveTwice += (twelveTwice.empty() ? "" : ",") + addresses[i];
        }
    }
    const Json before = newest();
    const struct {
        const char* path;
        Fields fields;
    } posts[] = {
        {"forum/publish", topic(thirteen)},
        {"forumReply/publish", {{"id", before["id"].dump()}, {"content", "十三张"}, {"imgs", thirteen}}},
        {"friend/album/add", {{"content", "十三张"}, {"imgs", thirteen}}},
    };
    for (const auto& p : posts) {
        SCOPED_TRACE(p.path);
        const Json reply = post(p.path, p.fields, demoToken());
        EXPECT_EQ(reply["message"], standin::kDemoPostPicturesTooMany) << reply.dump();
    }
    // Neither the topic nor the reply was kept: the newest topic and its reply count are
    // unchanged.
    EXPECT_EQ(newest()["id"], before["id"]);
    EXPECT_EQ(newest()["replyTimes"], before["replyTimes"]);
    ASSERT_EQ(post("forum/publish", topic(twelveTwice), demoToken())["success"], 1);
    EXPECT_EQ(newest()["imgs"].size(), standin::kDemoPostPictures);
}

}  // namespace

TEST_F(DemoPublishTest, AnAlbumPostKeepsItsUploadedPicturesAndOneTextIsRefused)
{
    const std::string photo = platform::Image::solid(platform::Color::rgb(90, 160, 60), {40, 40}, 1)->jpegData(0.9);
    // The same photo is uploaded twice, giving two addresses.
    Json uploaded = upload({photo, photo});
    ASSERT_EQ(uploaded["success"], 1) << uploaded.dump();
    const std::string addresses = uploaded["message"];

    struct Case {
        std::string content;
        std::string imgs;
        std::string message;  // "" when accepted
    };
    // The refused text is refused with its own message even when pictures are given; a post
    // without pictures is refused; empty content with pictures is accepted.
    const Case cases[] = {
        {standin::kRefusedAlbumText, addresses, standin::kRefusedAlbumMessage},
        {"没有图片", "", "请上传图片"},
        {"", addresses, ""},
        {"湖边散步", addresses, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        Json reply = post("friend/album/add", {{"content", c.content}, {"imgs", c.imgs}}, demoToken());
        // Success is expected exactly when no message is given for the case.
        EXPECT_EQ(reply["success"], c.message.empty() ? 1 : 0);
        if (!c.message.empty()) {
            EXPECT_EQ(reply["message"], c.message);
        }
    }
    // The demo account's album starts with the newest post, its pictures as uploaded.
    Json page = post("friend/album/index", {{"page", "1"}, {"pageSize", "20"}, {"pomar", "10086"}});
    // The demo account's album lists its posts newest first, so the two accepted posts appear in
    // reverse order; the pictures are the two addresses split at the comma.
    ASSERT_GE(page["data"].size(), 2u);
    EXPECT_EQ(page["data"][0]["content"], "湖边散步");
    EXPECT_EQ(page["data"][1]["content"], "");
    const auto comma = addresses.find(',');
    EXPECT_EQ(page["data"][0]["imgs"], (Json{addresses.substr(0, comma), addresses.substr(comma + 1)}));
}

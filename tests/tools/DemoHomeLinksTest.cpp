// The service's start touches only its own files in its home: a spool or
// upload folder that is a link is refused and its target left as it was; a
// world that is not kept in its file (one that cannot be opened, or a damaged
// one started afresh) sweeps and reclaims nothing, so every upload's file
// stays for the store it belongs to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tests/tools/StandinPost.h"
#include "tools/standin/DemoWorld.h"

using platform::Json;

namespace {

namespace fs = std::filesystem;

// Names as the service gives its files: a spooled body's, an upload's.
constexpr const char* kBodyName = "body-Abc123";
constexpr const char* kUploadName = "0123456789abcdef0123456789abcdef.jpg";
constexpr const char* kOtherUploadName = "fedcba9876543210fedcba9876543210.png";

// Every file below `folder` (links not followed) with its content.
std::map<std::string, std::string> tree(const std::string& folder)
{
    std::map<std::string, std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it); it.increment(ec)) {
        if (it->is_regular_file() && !it->is_symlink()) {
            std::ifstream in(it->path(), std::ios::binary);
            found[fs::relative(it->path(), folder).generic_string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return found;
}

void plant(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

class DemoHomeLinksTest : public DemoStateFixture {
protected:
    void TearDown() override
    {
        DemoStateFixture::TearDown();
        if (!outside_.empty()) {
            fs::remove_all(outside_);
        }
    }
    Json uploadReply() { return postFiles("img/uploads", {}, {{"imgs", kPicture}}, demoToken()); }
    // A folder outside the home holding files of every name the service
    // gives its own, at its top and in subfolders named as the home's are.
    std::string outsideFolder()
    {
        outside_ = testing_support::makeTempFolder("demo-outside");
        for (const std::string& file : {std::string(kBodyName), std::string(kUploadName), std::string("notes.txt"),
                                        "forum/" + std::string(kUploadName), "uploads/" + std::string(kUploadName),
                                        "uploads/forum/" + std::string(kOtherUploadName),
                                        "private/" + std::string(kUploadName), "deeper/" + std::string(kBodyName)}) {
            plant(outside_ + "/" + file, "kept: " + file);
        }
        return outside_;
    }
    // The state folder's files below the upload folders and the folder of removed files.
    std::map<std::string, std::string> uploadFiles() const
    {
        std::map<std::string, std::string> found;
        for (const char* folder : {"uploads", "private", "removed"}) {
            for (auto& [name, content] : tree(state_ + "/" + folder)) {
                found[std::string(folder) + "/" + name] = content;
            }
        }
        return found;
    }

    std::string outside_;
    const std::string kPicture = platform::Image::solid(platform::Color::rgb(90, 160, 60), {24, 24}, 1)->jpegData(0.9);
};

// Each of the home's folders the service keeps its own files in made a link
// to a folder elsewhere: the start leaves every file there as it was, its
// own names and subfolders too. A spool that is a link gives way to a folder
// of the service's own in the temporary folder; an upload folder (or its
// topic pictures' subfolder) that is a link keeps no upload ("图片保存失败"),
// as when it cannot be made, while the service answers the rest; the folder
// of removed uploads' files that is a link is not used.
TEST_F(DemoHomeLinksTest, LinksInTheHomeKeepTheirTargetsFiles)
{
    const std::string outside = outsideFolder();
    const auto before = tree(outside);
    const struct {
        const char* folder;  // in the home
        bool uploadsKept;
    } cases[] = {{"spool", true}, {"uploads", false}, {"private", true}, {"removed", true}, {"uploads/forum", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        stopService();
        const std::string link = state_ + "/" + c.folder;
        fs::remove_all(link);
        fs::create_directory_symlink(outside, link);
        startService(state_);
        EXPECT_EQ(tree(outside), before);
        if (std::string(c.folder) == "spool") {
            EXPECT_EQ(fs::path(service_->spoolFolder()).parent_path(), fs::temp_directory_path());
        }
        const Json reply = uploadReply();
        if (c.uploadsKept) {
            EXPECT_EQ(reply["success"], 1) << reply.dump();
        } else {
            EXPECT_EQ(reply["success"], 0) << reply.dump();
            EXPECT_EQ(reply["message"], "图片保存失败");
        }
        EXPECT_EQ(post("forum/counts", {})["success"], 1);
        stopService();
        EXPECT_EQ(tree(outside), before);
        fs::remove(link);
        startService(state_);
    }
}

// A link inside the upload folders is not served: a file link named as an
// upload's file, in uploads/ and in uploads/forum/, and a link to a folder
// elsewhere, each pointing at files outside the home, answer not found as a
// missing file does; the service's own upload beside them answers.
TEST_F(DemoHomeLinksTest, ALinkInsideTheUploadsAnswersNotFound)
{
    const std::string outside = outsideFolder();
    const Json uploaded = uploadReply();
    ASSERT_EQ(uploaded["success"], 1) << uploaded.dump();
    ASSERT_TRUE(pictureAnswers(replyText(uploaded["message"])));
    fs::create_directories(state_ + "/uploads/forum");
    fs::create_symlink(outside + "/" + kUploadName, state_ + "/uploads/" + kUploadName);
    fs::create_symlink(outside + "/forum/" + kUploadName, state_ + "/uploads/forum/" + kUploadName);
    fs::create_directory_symlink(outside + "/deeper", state_ + "/uploads/dirlink");
    fs::create_directory_symlink(outside + "/deeper", state_ + "/" + standin::DemoWorld::kPrivateUploads + "/dirlink");
    httplib::Client client("127.0.0.1", service_->port());
    waitGenerously(client);
    for (const std::string& path :
         {"/uploads/" + std::string(kUploadName), "/uploads/forum/" + std::string(kUploadName),
          "/uploads/dirlink/" + std::string(kBodyName),
          "/" + std::string(standin::DemoWorld::kPrivateUploads) + "/dirlink/" + kBodyName,
          "/uploads/missing/" + std::string(kUploadName)}) {
        SCOPED_TRACE(path);
        const auto answer = client.Get(path.c_str());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
        EXPECT_EQ(answer->body.find("kept: "), std::string::npos);
    }
    EXPECT_TRUE(pictureAnswers(replyText(uploaded["message"])));
}

// The upload folder swapped for a link to a folder elsewhere while the
// service runs: an upload (a topic's picture) and an avatar that replaces an earlier one are
// kept, and the earlier avatar's file removed, in the folder the service
// took into use at its start; the link's target, which holds a file named
// as the earlier avatar's, stays as it was.
TEST_F(DemoHomeLinksTest, UploadsSwappedForALinkWhileTheServiceRunsReachNothingOutside)
{
    const auto avatar = [&] {
        const Json reply = postFiles("home/info/change/head", {}, {{"head", kPicture}}, demoToken());
        EXPECT_EQ(reply["success"], 1) << reply.dump();
        return replyText(reply["message"]);
    };
    const std::string earlier = avatar();
    const std::string earlierName = fs::path(earlier).filename().string();
    const std::string taken = state_ + "/uploads-taken";
    ASSERT_TRUE(fs::is_regular_file(state_ + "/uploads/" + earlierName)) << earlier;
    const std::string outside = outsideFolder();
    plant(outside + "/" + earlierName, "kept: the earlier avatar's namesake");
    const auto before = tree(outside);
    fs::rename(state_ + "/uploads", taken);
    fs::create_directory_symlink(outside, state_ + "/uploads");

    const Json uploaded = uploadReply();
    EXPECT_EQ(uploaded["success"], 1) << uploaded.dump();
    const std::string later = avatar();
    const std::string laterName = fs::path(later).filename().string();
    EXPECT_TRUE(standinEventually([&] { return !fs::exists(taken + "/" + earlierName); }))
        << "the earlier avatar's file stays";
    EXPECT_TRUE(fs::is_regular_file(taken + "/" + laterName));
    const std::string upload = replyText(uploaded["message"]);
    EXPECT_TRUE(fs::is_regular_file(taken + "/" + upload.substr(upload.find("/uploads/") + 9))) << upload;
    EXPECT_EQ(tree(outside), before);
    fs::remove(state_ + "/uploads");
    fs::rename(taken, state_ + "/uploads");
    EXPECT_TRUE(pictureAnswers(later));
    EXPECT_TRUE(pictureAnswers(upload));
    EXPECT_FALSE(pictureAnswers(earlier));
}

// The home's own folder, its upload folder or the upload folder's topic
// pictures moved away while the service runs, and a link put in its place
// to a folder elsewhere that holds, where the link makes them look served,
// a file named as an upload's and a file of its own: nothing of it is
// served. The upload answers from the upload folder the service opened as
// it started, wherever that folder went (its topic pictures' folder, taken
// by name below it, is the link, so not found there), and the other file
// is not found. Once each is back, the upload answers as before. (While
// served files were opened by their folder's path, the home swapped for a
// link served both of the outside files.)
TEST_F(DemoHomeLinksTest, AFolderSwappedForALinkWhileTheServiceRunsServesNothingFromOutside)
{
    const Json uploaded = uploadReply();
    ASSERT_EQ(uploaded["success"], 1) << uploaded.dump();
    const std::string url = replyText(uploaded["message"]);
    ASSERT_NE(url.find("/uploads/"), std::string::npos) << url;
    const std::string served = url.substr(url.find("/uploads/"));
    const fs::path relative = fs::path(served).lexically_relative("/uploads");
    ASSERT_EQ(relative.parent_path(), "forum") << served;
    const std::string own = tree(state_ + "/uploads").at(relative.generic_string());
    const std::string outside = outsideFolder();
    for (const std::string& place : {std::string("uploads/forum/"), std::string("forum/"), std::string()}) {
        plant(outside + "/" + place + relative.filename().string(), "kept: " + place + " namesake");
        plant(outside + "/" + place + "notes.txt", "kept: " + place + "notes.txt");
    }
    httplib::Client client("127.0.0.1", service_->port());
    waitGenerously(client);
    const struct {
        const char* folder;  // in the home, "" for the home itself
        bool uploadAnswers;
    } cases[] = {{"", true}, {"uploads", true}, {"uploads/forum", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("swapped: ") + (*c.folder ? c.folder : "the home"));
        const std::string place = *c.folder ? state_ + "/" + c.folder : state_;
        const std::string aside = place + "-aside";
        fs::rename(place, aside);
        fs::create_directory_symlink(outside, place);
        const auto upload = client.Get(served.c_str());
        const auto notes = client.Get("/uploads/forum/notes.txt");
        fs::remove(place);
        fs::rename(aside, place);
        ASSERT_TRUE(upload && notes);
        EXPECT_EQ(upload->status, c.uploadAnswers ? 200 : 404);
        if (c.uploadAnswers) {
            EXPECT_TRUE(upload->body == own) << upload->body.substr(0, 64);
        }
        EXPECT_EQ(upload->body.find("kept: "), std::string::npos) << upload->body;
        EXPECT_EQ(notes->status, 404) << notes->body;
        EXPECT_EQ(notes->body.find("kept: "), std::string::npos);
        EXPECT_TRUE(pictureAnswers(url));
    }
}

// Only the service's own files are removed at start: in the home's spool
// the files named as it names its bodies; what else is there (another name,
// a subfolder and what it holds, a link to a file elsewhere) stays.
TEST_F(DemoHomeLinksTest, TheSpoolsSweepRemovesOnlyItsOwnFiles)
{
    const std::string outside = outsideFolder();
    stopService();
    const std::string spool = state_ + "/spool";
    for (const std::string& file : {std::string(kBodyName), std::string("body-left"), std::string("notes.txt"),
                                    "sub/" + std::string(kBodyName)}) {
        plant(spool + "/" + file, "left");
    }
    fs::create_symlink(outside + "/" + kBodyName, spool + "/body-Lnk123");
    startService(state_);
    EXPECT_EQ(service_->spoolFolder(), spool);
    const auto left = tree(spool);
    EXPECT_EQ(left.size(), 3u);
    EXPECT_FALSE(left.count(kBodyName));
    EXPECT_TRUE(left.count("body-left") && left.count("notes.txt") && left.count("sub/" + std::string(kBodyName)));
    EXPECT_TRUE(fs::is_symlink(spool + "/body-Lnk123"));
    EXPECT_TRUE(fs::exists(outside + "/" + kBodyName));
}

// A world whose file cannot be opened (a folder in its place) runs in
// memory, and one whose file is damaged starts afresh on a new one (the
// damaged one moved aside): neither removes an upload's file, a file its
// rows no longer name or one set aside, at that start nor at the starts on
// the fresh store after it. Once the world's own file is back, the start
// sweeps again: the upload its rows name stays and answers, the others go.
TEST_F(DemoHomeLinksTest, AWorldNotKeptInItsFileKeepsTheUploadFiles)
{
    const Json uploaded = uploadReply();
    ASSERT_EQ(uploaded["success"], 1) << uploaded.dump();
    const std::string kept = replyText(uploaded["message"]);
    const Json added = post("friend/album/add", {{"content", "带图的动态"}, {"imgs", kept}}, demoToken());
    ASSERT_EQ(added["success"], 1) << added.dump();
    stopService();
    // A file whose row a killed run never kept, and one a deletion set aside.
    plant(state_ + "/uploads/" + kUploadName, "stray");
    plant(state_ + "/removed/uploads/" + kOtherUploadName, "aside");
    const auto before = uploadFiles();
    ASSERT_EQ(before.size(), 3u);
    const std::string world = state_ + "/world.db";
    fs::rename(world, world + ".kept");

    fs::create_directory(world);
    startService(state_);
    EXPECT_EQ(uploadFiles(), before) << "a world in memory";
    EXPECT_EQ(post("forum/counts", {})["success"], 1);
    stopService();
    fs::remove(world);

    plant(world, std::string(8192, 'x'));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        startService(state_);
        EXPECT_EQ(uploadFiles(), before) << "a damaged world started afresh";
        stopService();
    }
    EXPECT_TRUE(fs::exists(world + ".corrupt-1"));

    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::remove(world + suffix);
    }
    fs::rename(world + ".kept", world);
    startService(state_);
    const auto after = uploadFiles();
    EXPECT_EQ(after.size(), 1u);
    EXPECT_FALSE(after.count("uploads/" + std::string(kUploadName)));
    EXPECT_TRUE(pictureAnswers(kept));
}

}  // namespace

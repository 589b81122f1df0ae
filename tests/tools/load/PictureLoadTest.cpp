// What pictures a hostile member uploads cannot do to the stand-in service:
// small PNGs carrying gigabytes of compressed text, progressive JPEGs of
// thousands of empty scans, and many large progressive pictures of a few
// hundred bytes each cost what their pixels cost, within the memory the
// turns of pictures may hold; a plain read and a correct login beside them
// are answered. Through the demo's upload path, which encodes each picture
// again from its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/InflatedBytes.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tests/tools/load/ProcessMemory.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

constexpr uint64_t kMebibyte = 1024 * 1024;

// The demo service on a folder of its own, with the time limits set long
// (only what the pictures cost is tried here).
class PictureLoadTest : public DemoStateFixture {
protected:
    void SetUp() override
    {
        DemoStateFixture::SetUp();
        // A turn's deadline too: every upload of a crowd goes, however long
        // the ones before it take on a loaded machine.
        StandinService::TimeLimits limits{std::chrono::seconds(kStandinReplySeconds),
                                          std::chrono::seconds(kStandinReplySeconds)};
        limits.turnDeadline = std::chrono::seconds(kStandinReplySeconds);
        service_->setTimeLimits(limits);
    }

    // `count` uploads of `pictures` to "img/uploads" as the demo account
    // (or as the members of `tokens` in turn), sent at once.
    std::vector<std::future<Json>> uploadAtOnce(int count, const std::vector<std::string>& pictures,
                                                std::vector<std::string> tokens = {})
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& picture : pictures) {
            files.emplace_back("imgs", picture);
        }
        if (tokens.empty()) {
            tokens.push_back(demoToken());
        }
        std::vector<std::future<Json>> uploads;
        for (int i = 0; i < count; ++i) {
            uploads.push_back(std::async(std::launch::async, [this, files, token = tokens[i % tokens.size()]] {
                return postFiles("img/uploads", {}, files, token);
            }));
        }
        return uploads;
    }

    // A plain read and a correct login, beside whatever else is under way: both answered.
    void expectAReadAndALoginAnswered()
    {
        const Json read = post("forum/counts", {});
        EXPECT_EQ(read.value("success", 0), 1) << "the read beside: " << read.dump();
        EXPECT_FALSE(login("13800138000", "123456").empty()) << "the login beside";
    }
};

// Twenty uploads at once of a PNG of 8 x 8 pixels that carries a hundred
// compressed texts of 8 MB each (780 KB): their sizes come from their
// headers and their decoding passes the texts over, so they are answered as
// any small picture is, inflating their pixels alone (16 GB of text stays
// compressed), a read and a login beside them too; each is kept as its
// pixels alone.
TEST_F(PictureLoadTest, TwentyPngsOfCompressedTextsAreAnsweredAsSmallPictures)
{
    const std::string png = testing_support::pngWithChunks(
        8, std::vector<std::string>(100, testing_support::compressedTextChunk(8 * kMebibyte)));
    ASSERT_LT(png.size(), 800u * 1024);
    const uint64_t inflatedBefore = testing_support::inflatedBytes();
    auto uploads = uploadAtOnce(20, {png});
    expectAReadAndALoginAnswered();
    for (auto& upload : uploads) {
        const Json reply = upload.get();
        ASSERT_EQ(reply.value("success", 0), 1) << reply.dump();
        const auto kept = world_->uploadOf("10086", reply.value("message", ""));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->width, 8);
        EXPECT_EQ(kept->height, 8);
    }
    EXPECT_LT(world_->uploadedBytes("10086"), 20u * 1024) << "the texts were kept";
    EXPECT_LT(testing_support::inflatedBytes() - inflatedBefore, kMebibyte) << "the bytes inflated answering them";
}

// Three uploads at once of a 4000 x 6000 grey progressive JPEG of 20,000
// scans with no data (200 KB): each is refused at the scan bound, after a
// few dozen passes over the picture instead of 20,000, and a read and a
// login beside them are answered.
TEST_F(PictureLoadTest, ThreeJpegsOfEmptyScansAreRefusedAtTheScanBound)
{
    const std::string jpeg = testing_support::progressiveJpegOfScans(4000, 6000, 20'000);
    ASSERT_LT(jpeg.size(), 256u * 1024);
    auto uploads = uploadAtOnce(3, {jpeg});
    expectAReadAndALoginAnswered();
    for (auto& upload : uploads) {
        const Json reply = upload.get();
        EXPECT_EQ(reply.value("success", 1), 0);
        EXPECT_EQ(reply.value("message", ""), "图片格式不正确");
    }
}

// Four uploads at once, two members' each, each of a 4000 x 6000
// progressive colour JPEG of a few hundred bytes: each decodes to 96 MB of
// pixels through 72 MB of coefficients, and is encoded again, so together
// they would hold about twice the service's bound. The turns of pictures
// never reserve more than that bound (one runs at a time: the rest of the
// bound past the small pictures' room holds one), the service grows by
// about that bound at most, every upload is kept, and a read and a login
// beside them are answered.
// (A request's pictures are decoded one at a time within what its turn
// reserved, and more uploads only queue for the same room: either would only
// make the test longer.)
TEST_F(PictureLoadTest, FourUploadsOfLargeProgressivePicturesHoldTheirMemoryBound)
{
    const std::string jpeg = testing_support::progressiveJpegSaying(4000, 6000, true);
    ASSERT_LT(jpeg.size(), 1024u);
    std::atomic<uint64_t> mostReserved{0};
    service_->setPreparationHook([&](const standin::ServiceRequest& request) {
        const uint64_t reserved = service_->load().pictureBytes;
        uint64_t seen = mostReserved.load();
        while (request.path == "img/uploads" && reserved > seen &&
               !mostReserved.compare_exchange_weak(seen, reserved)) {}
    });
    const uint64_t before = residentBytes();
    resetPeak();
    auto uploads = uploadAtOnce(4, {jpeg}, {demoToken(), tokenOf("100003")});
    expectAReadAndALoginAnswered();
    for (auto& upload : uploads) {
        const Json reply = upload.get();
        EXPECT_EQ(reply.value("success", 0), 1) << reply.dump();
    }
    const uint64_t grown = std::max(residentBytes(), peakBytes()) - before;
    EXPECT_GT(mostReserved.load(), 0u);
    EXPECT_LE(mostReserved.load(), StandinService::kPictureMemory);
    EXPECT_LT(grown, StandinService::kPictureMemory + 64 * kMebibyte)
        << "the service grew by " << grown / kMebibyte << " MB";
    RecordProperty("grownMegabytes", std::to_string(grown / kMebibyte));
    std::printf("the service grew by %llu MB; its turns reserved %llu MB at most\n",
                static_cast<unsigned long long>(grown / kMebibyte),
                static_cast<unsigned long long>(mostReserved.load() / kMebibyte));
}

}  // namespace

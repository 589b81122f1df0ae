/*
 * Tests the multipart and single-picture uploads against the loopback server. SetUp installs a
 * JPEG encoder keyed by pixel width: at quality 1.0 it returns a string of the size registered by
 * picture(), at lower qualities a "q=" mark. The uploads then show which quality each picture was
 * sent at. A mutex guards that width-to-size map, which the test thread writes and the encoder
 * reads. The server answers with text that is not JSON, handed to the success callback as raw
 * bytes. Pictures of 8 MiB and more raise an IMG_SIZE_8 notification, counted in refusals.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <regex>

#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "tests/foundation/FoundationTest.h"

namespace {

using foundation_testing::FoundationTest;
using platform::Json;
using testing_support::CannedReply;

// Pictures told apart by their pixel width; the stand-in encoder gives each a
// chosen full-quality size and marks lower qualities in the bytes.
class TvHttpToolUploadTest : public FoundationTest {
protected:
    void SetUp() override
    {
        FoundationTest::SetUp();
        storeUser("1001", "tok");
        // A reply that is not JSON shows the upload callbacks get the raw bytes unparsed.
        server().reply("POST", "/a2a/upload/img", CannedReply::text("raw reply, not JSON {", "text/plain"));
        TvHttpTool::setJpegEncoder([this](const platform::Image& image, double quality) {
            std::lock_guard lock(mutex);
            if (quality == 1.0) {
                // at() throws for a width never registered, so every picture must come from
                // picture().
                return std::string(fullSizes.at(image.pixelWidth()), 'F');
            }
            char mark[16];
            snprintf(mark, sizeof mark, "q=%.1f", quality);
            return std::string(mark);
        });
        // Counts IMG_SIZE_8 notifications, the only sign of a refused picture, since no callback
        // fires.
        sizeWatch = platform::NotificationCenter::defaultCenter().observe(
            this, "IMG_SIZE_8", [this](const platform::Notification&) { ++refusals; });
    }

    platform::ImagePtr picture(int width, size_t fullSize)
    {
        std::lock_guard lock(mutex);
        fullSizes[width] = fullSize;
        return platform::Image::fromPixels(width, 1, std::vector<uint32_t>(width, 0xff336699u));
    }

    void upload(const std::vector<platform::ImagePtr>& images, float ratio = 0.5f)
    {
        TvHttpTool::startMultiPartUploadTaskWithURL(
            "upload/img", images, "files", Json{{"type", 2}}, ratio,
            [this](const platform::HttpTaskPtr&, const std::string& bytes) { replies.push_back(bytes); },
            [this](const platform::HttpTaskPtr&, const platform::HttpError& error) { errors.push_back(error); },
            [this](int64_t, int64_t total, float) {
                // Reports without a known total are not counted.
                if (total > 0) {
                    ++progressReports;
                }
            });
    }

    std::mutex mutex;
    std::map<int, size_t> fullSizes;
    std::vector<std::string> replies;
    std::vector<platform::HttpError> errors;
    // Atomic because progress callbacks need not run on the test thread.
    std::atomic<int> progressReports{0};
    int refusals = 0;
    platform::ObserverToken sizeWatch;
};

TEST_F(TvHttpToolUploadTest, QualityFollowsTheLadderAtItsThresholds)
{
    struct Case {
        size_t fullSize;
        std::string sent;
    };
    // Ladder from the full-quality size: under 204800 (200 KiB) stays 1.0, up to 511999 is 0.3, up
    // to 1048575 (just under 1 MiB) is 0.2, up to 8388607 is 0.1.
    const std::vector<Case> cases = {
        {204799, std::string(204799, 'F')},  // quality 1.0: the full encoding itself
        {204800, "q=0.3"}, {511999, "q=0.3"}, {512000, "q=0.2"},   {1048575, "q=0.2"},
        {1048576, "q=0.1"}, {8388607, "q=0.1"},
    };
    std::vector<platform::ImagePtr> images;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Widths 1 to 7 keep the pictures apart, so the encoder maps each to its own size.
        images.push_back(picture(static_cast<int>(i + 1), cases[i].fullSize));
    }
    upload(images);
    waitUntil([&] { return !replies.empty() || !errors.empty(); });
    ASSERT_EQ(replies, std::vector<std::string>{"raw reply, not JSON {"});

    auto requests = requestsTo("upload/img");
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.header("token"), "tok");
    EXPECT_EQ(request.header("communityId"), "1");
    EXPECT_EQ(request.parameter("type"), "2");
    EXPECT_FALSE(request.parameter("sign").empty());
    EXPECT_FALSE(request.parameter("ts").empty());

    std::vector<std::string> files;
    for (const auto& part : request.parts) {
        if (!part.fileName.empty()) {
            files.push_back(part.data);
            EXPECT_EQ(part.name, "files");
            EXPECT_EQ(part.contentType, "image/*");
            // One file name per request, from the local date and time.
            EXPECT_EQ(part.fileName, request.parts.back().fileName);
            EXPECT_TRUE(std::regex_match(part.fileName, std::regex("[0-9]{14}\\.jpg"))) << part.fileName;
        }
    }
    ASSERT_EQ(files.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // Texts longer than 16 characters are compared by length, which keeps failure messages
        // short.
        EXPECT_EQ(files[i].size() > 16 ? std::to_string(files[i].size()) : files[i],
                  cases[i].sent.size() > 16 ? std::to_string(cases[i].sent.size()) : cases[i].sent)
            << cases[i].fullSize;
    }
    EXPECT_GT(progressReports.load(), 0);
    // At 8388608 the quality helper itself gives 1.0; refusing such a picture happens elsewhere,
    // as the next test shows.
    EXPECT_EQ(TvHttpTool::uploadQualityForSize(8388608), 1.0f);
}

TEST_F(TvHttpToolUploadTest, PictureOfEightMebibytesStopsTheWholeUpload)
{
    // One 8 MiB picture among small ones stops the whole batch; the 9000000-byte single upload is
    // refused too, giving two refusals and no callbacks.
    upload({picture(1, 1000), picture(2, 8388608), picture(3, 1000)});
    TvHttpTool::startUploadSingleWithURL("upload/img", picture(4, 9000000), "file", Json(), 1.0f,
                                         [&](const platform::HttpTaskPtr&, const std::string&) { replies.push_back(""); },
                                         [&](const platform::HttpTaskPtr&, const platform::HttpError& e) {
                                             errors.push_back(e);
                                         });
    settle();
    EXPECT_EQ(refusals, 2);
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(errors.empty());
    // Nothing was sent: the next request is the first the server sees.
    server().reply("POST", "/a2a/probe", CannedReply::json("{}"));
    bool probed = false;
    TvHttpTool::requestPOSTWithURL("probe", Json(), [&](const Json&) { probed = true; }, nullptr);
    waitUntil([&] { return probed; });
    // Only the probe was recorded, so neither refused upload sent anything.
    EXPECT_EQ(server().requests().size(), 1u);
}

TEST_F(TvHttpToolUploadTest, NothingToUploadReportsThroughTheFailureCallback)
{
    upload({});
    upload({picture(1, 1000), nullptr});
    TvHttpTool::startUploadSingleWithURL("upload/img", nullptr, "file", Json(), 1.0f, nullptr,
                                         [&](const platform::HttpTaskPtr& task, const platform::HttpError& e) {
                                             // No task exists when the input is refused.
                                             EXPECT_FALSE(task);
                                             errors.push_back(e);
                                         });
    // No wait is needed: each refusal is reported before the upload call returns.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].description, "上传内容没有包含图片");
    EXPECT_EQ(errors[1].description, "images中第2个元素不是UIImage对象");
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(TvHttpToolUploadTest, SinglePictureIsSentAsItsJpegWhateverTheRatio)
{
    // nullptr puts back the platform's own encoder.
    TvHttpTool::setJpegEncoder(nullptr);  // the platform's encoder
    auto image = platform::Image::solid(platform::Color::rgb(200, 40, 40), {40, 30}, 2);
    for (float ratio : {0.5f, 1.0f}) {
        TvHttpTool::startUploadSingleWithURL(
            "upload/img", image, "avatar", Json{{"pomar", "1001"}}, ratio,
            [&](const platform::HttpTaskPtr& task, const std::string& bytes) {
                EXPECT_TRUE(task);
                replies.push_back(bytes);
            },
            nullptr);
    }
    waitUntil([&] { return replies.size() == 2; });
    auto requests = requestsTo("upload/img");
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        std::vector<std::string> files;
        for (const auto& part : request.parts) {
            if (part.name == "avatar") {
                files.push_back(part.data);
            }
        }
        ASSERT_EQ(files.size(), 1u);
        // Both ratios send the same bytes as the full-quality JPEG, since this small picture stays
        // on the first rung.
        EXPECT_EQ(files[0], image->jpegData(1.0));  // small: full quality
        EXPECT_TRUE(platform::Image::fromData(files[0]));
    }
}

}  // namespace

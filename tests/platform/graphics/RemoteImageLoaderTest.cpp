/*
 * Drives RemoteImageLoader and RemoteImageBinding against a local test server that serves small
 * solid pictures as PNG. A load answers from memory at once, otherwise from the disk folder,
 * otherwise by downloading, and it reports which through ImageCacheType. Loads of one URL share a
 * download, and cancelling every waiter stops it. Failures carry an ImageLoadError kind and leave
 * a binding on its placeholder. The memory cache stays within its limit by dropping the least
 * recently used picture, and a disk store that fails leaves the earlier file whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "tests/support/FileLimits.h"
#include "tests/support/ServerTest.h"

using namespace platform;
using testing_support::CannedReply;

namespace {

// Holds what a load's completion handed back; an empty Outcome, with type None, stands for no
// answer at all.
struct Outcome {
    ImagePtr image;
    std::optional<ImageLoadError> error;
    ImageCacheType type = ImageCacheType::None;
    std::string url;
};

// The picture as a PNG reply, held back by delay seconds when one is given.
CannedReply picture(const ImagePtr& image, double delay = 0)
{
    CannedReply reply = CannedReply::text(image->pngData(), "image/png");
    return reply.after(delay);
}

class RemoteImageLoaderTest : public testing_support::ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        loader_ = std::make_unique<RemoteImageLoader>();
        // A 12 × 8 red and a 6 × 6 blue picture at scale 1, each served at its own path.
        red_ = Image::solid(Color::red(), {12, 8}, 1);
        blue_ = Image::solid(Color::blue(), {6, 6}, 1);
        server().reply("GET", "/img/red.png", picture(red_));
        server().reply("GET", "/img/blue.png", picture(blue_));
    }

    void TearDown() override
    {
        loader_.reset();
        ServerTest::TearDown();
    }

    // Loads and waits for the answer.
    Outcome load(const std::string& url, RemoteImageOptions options = {})
    {
        // The completion writes into outcome, which lives only in this call, so the call must wait
        // for it.
        std::optional<Outcome> outcome;
        loader_->load(
            url,
            [&outcome](const ImagePtr& image, const std::optional<ImageLoadError>& error, ImageCacheType type,
                       const std::string& loaded) { outcome = Outcome{image, error, type, loaded}; },
            {}, options);
        EXPECT_TRUE(waitFor([&] { return outcome.has_value(); })) << url;
        // On a timeout the failed expectation above is reported and an empty Outcome is returned,
        // so callers' own assertions fail rather than crash.
        return outcome.value_or(Outcome{});
    }

    std::unique_ptr<RemoteImageLoader> loader_;
    ImagePtr red_;
    ImagePtr blue_;
};

}  // namespace

TEST_F(RemoteImageLoaderTest, DownloadsOnceThenAnswersFromMemoryAndDisk)
{
    std::string url = server().url("/img/red.png");
    EXPECT_EQ(loader_->diskFolder(), Sandbox::caches() + "/images");

    Outcome first = load(url);
    ASSERT_TRUE(first.image);
    EXPECT_FALSE(first.error);
    // None means the picture was downloaded, not taken from either cache.
    EXPECT_EQ(first.type, ImageCacheType::None);
    EXPECT_EQ(first.url, url);
    EXPECT_EQ(first.image->size(), (Size{12, 8}));
    EXPECT_EQ(first.image->pixelAt(3, 3), Color::red());
    EXPECT_TRUE(std::filesystem::exists(loader_->diskPath(url)));
    // The one file on disk is all that the disk size counts.
    EXPECT_EQ(loader_->diskSize(), std::filesystem::file_size(loader_->diskPath(url)));

    // A memory hit answers at once, before load() returns.
    bool answered = false;
    auto task = loader_->load(url, [&](const ImagePtr& image, const std::optional<ImageLoadError>&,
                                       ImageCacheType type, const std::string&) {
        answered = true;
        EXPECT_EQ(type, ImageCacheType::Memory);
        EXPECT_EQ(image, first.image);
    });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(task->isFinished());

    loader_->clearMemory();
    EXPECT_EQ(loader_->memoryCost(), 0u);
    Outcome fromDisk = load(url);
    EXPECT_EQ(fromDisk.type, ImageCacheType::Disk);
    ASSERT_TRUE(fromDisk.image);
    EXPECT_EQ(fromDisk.image->pixelAt(3, 3), Color::red());
    // Three loads made one request: the first downloaded, and the others came from memory and then
    // from disk.
    EXPECT_EQ(server().requestsTo("/img/red.png").size(), 1u);

    // A refresh skips both caches.
    Outcome refreshed = load(url, RemoteImageOptions{true, false});
    // A refresh counts as a download, hence None and a second request.
    EXPECT_EQ(refreshed.type, ImageCacheType::None);
    EXPECT_EQ(server().requestsTo("/img/red.png").size(), 2u);
}

TEST_F(RemoteImageLoaderTest, DiskCacheIsMeasuredAndCleared)
{
    load(server().url("/img/red.png"));
    load(server().url("/img/blue.png"));
    load(server().url("/img/blue.png?size=small"));
    // A query string makes a URL of its own, with its own file.
    EXPECT_EQ(loader_->diskFileCount(), 3u);
    uint64_t size = loader_->diskSize();
    EXPECT_GT(size, 0u);

    loader_->clearDisk();
    EXPECT_EQ(loader_->diskSize(), 0u);
    EXPECT_EQ(loader_->diskFileCount(), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(loader_->diskFolder())) << "the folder stays";

    // Memory still answers; once it is cleared too, the picture is downloaded again.
    EXPECT_EQ(load(server().url("/img/red.png")).type, ImageCacheType::Memory);
    loader_->clearMemory();
    // The disk was cleared, so once memory is cleared too the red load goes back to the server,
    // and storing it again makes the one file on disk.
    EXPECT_EQ(load(server().url("/img/red.png")).type, ImageCacheType::None);
    EXPECT_EQ(server().requestsTo("/img/red.png").size(), 2u);
    EXPECT_EQ(loader_->diskFileCount(), 1u);

    // Memory-only loads leave the disk alone.
    load(server().url("/img/blue.png?fresh"), RemoteImageOptions{false, true});
    // The blue load with the other option set added no file, so the count is still red's alone.
    EXPECT_EQ(loader_->diskFileCount(), 1u);
}

TEST_F(RemoteImageLoaderTest, FailuresKeepThePlaceholder)
{
    server().reply("GET", "/img/missing.png", CannedReply::failure(404, "not found"));
    server().reply("GET", "/img/page.png", CannedReply::text("<html>login</html>", "text/html"));
    server().reply("GET", "/img/cut.png", CannedReply::dropped());
    // Downloads default to at most 20 MiB; lowering the limit to 64 KiB lets a 200 KiB body exceed
    // it.
    EXPECT_EQ(loader_->largestDownload(), int64_t(20) << 20);
    loader_->setLargestDownload(64 * 1024);
    // The body is a small PNG, but the announced length of 10 GiB must be refused on its own.
    server().reply("GET", "/img/huge.png", CannedReply::text(red_->pngData(), "image/png").announcing(int64_t(10) << 30));
    CannedReply endless = CannedReply::text(std::string(200 * 1024, 'x'), "image/png");
    // A chunked reply announces no length, so only the bytes actually received can exceed the
    // limit.
    endless.chunked = true;
    server().reply("GET", "/img/endless.png", endless);
    struct Case {
        std::string url;
        ImageLoadError::Kind kind;
    };
    // An empty URL, one without scheme and host, and a scheme with nothing after it are all
    // refused before any request.
    const Case cases[] = {
        {server().url("/img/missing.png"), ImageLoadError::Kind::BadStatus},
        {server().url("/img/page.png"), ImageLoadError::Kind::NotAnImage},
        {server().url("/img/cut.png"), ImageLoadError::Kind::Network},
        {server().url("/img/huge.png"), ImageLoadError::Kind::TooLarge},
        {server().url("/img/endless.png"), ImageLoadError::Kind::TooLarge},
        {"", ImageLoadError::Kind::InvalidURL},
        {"avatar/12.png", ImageLoadError::Kind::InvalidURL},
        {"http://", ImageLoadError::Kind::InvalidURL},
    };
    ImagePtr placeholder = Image::placeholder("avatar_default");
    for (const Case& c : cases) {
        std::vector<ImagePtr> shown;
        std::optional<Outcome> outcome;
        RemoteImageBinding binding;
        binding.setImage(
            c.url, placeholder, [&shown](const ImagePtr& image) { shown.push_back(image); },
            [&outcome](const ImagePtr& image, const std::optional<ImageLoadError>& error, ImageCacheType type,
                       const std::string& url) { outcome = Outcome{image, error, type, url}; },
            {}, {}, loader_.get());
        ASSERT_TRUE(waitFor([&] { return outcome.has_value(); })) << c.url;
        // The placeholder is applied once, and nothing replaces it on failure.
        EXPECT_EQ(shown, std::vector<ImagePtr>{placeholder}) << c.url;
        EXPECT_FALSE(outcome->image) << c.url;
        ASSERT_TRUE(outcome->error) << c.url;
        EXPECT_EQ(outcome->error->kind, c.kind) << c.url;
        // The completion names the URL that was asked for, even an invalid one.
        EXPECT_EQ(outcome->url, c.url);
    }
    EXPECT_EQ(server().requestsTo("/img/missing.png").front().method, "GET");
    ASSERT_TRUE(waitForTransfers());
    // A download that came whole before its progress ended it (a picture too
    // large) has its part file removed by the background work that reads it.
    platform::DispatchQueue::global().waitUntilIdle();
    std::string left;
    std::error_code ec;
    // An error in the walk ends it, and the names found go into the failure message.
    for (std::filesystem::recursive_directory_iterator it(loader_->diskFolder(), ec), end; !ec && it != end;
         it.increment(ec)) {
        left += " " + it->path().filename().string();
    }
    EXPECT_EQ(loader_->diskFileCount(), 0u) << "nothing but pictures is kept:" << left;
    EXPECT_EQ(loader_->memoryCost(), 0u);
}

TEST_F(RemoteImageLoaderTest, LoadsOfOneUrlShareOneDownload)
{
    server().reply("GET", "/img/slow.png", picture(red_, 0.2));
    std::string url = server().url("/img/slow.png");
    std::vector<ImagePtr> answers;
    auto collect = [&answers](const ImagePtr& image, const std::optional<ImageLoadError>&, ImageCacheType,
                              const std::string&) { answers.push_back(image); };
    // Two loads of a URL whose reply is delayed 0.2 seconds join one download; a third joins too
    // and is cancelled before the reply arrives.
    auto first = loader_->load(url, collect);
    auto second = loader_->load(url, collect);
    auto cancelled = loader_->load(url, [](const ImagePtr&, const std::optional<ImageLoadError>&, ImageCacheType,
                                           const std::string&) { ADD_FAILURE() << "a cancelled load answered"; });
    cancelled->cancel();
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    // Both waiters get the same image object.
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_TRUE(first->isFinished());
    EXPECT_TRUE(second->isFinished());
    EXPECT_EQ(server().requestsTo("/img/slow.png").size(), 1u);

    // Cancelling every waiter stops the download; nothing is cached.
    server().reply("GET", "/img/slower.png", picture(blue_, 3.0));  // long enough to cancel under load
    auto only = loader_->load(server().url("/img/slower.png"),
                              [](const ImagePtr&, const std::optional<ImageLoadError>&, ImageCacheType,
                                 const std::string&) { ADD_FAILURE() << "a cancelled load answered"; });
    // Waits until the request has reached the server, so cancelling stops a download under way
    // rather than one not yet begun.
    ASSERT_TRUE(waitFor([&] { return server().requestsTo("/img/slower.png").size() == 1; }));
    only->cancel();
    EXPECT_TRUE(waitForTransfers());
    // A download stopped by cancelling leaves nothing in the cache.
    EXPECT_FALSE(loader_->cachedImage(server().url("/img/slower.png")));
}

TEST_F(RemoteImageLoaderTest, ANewerRequestReplacesTheOlderOne)
{
    server().reply("GET", "/img/late.png", picture(red_, 0.3));
    ImagePtr placeholder = Image::placeholder("cell_placeholder");
    std::vector<ImagePtr> shown;
    RemoteImageBinding binding;
    auto apply = [&shown](const ImagePtr& image) { shown.push_back(image); };
    // The red reply is delayed 0.3 seconds, so the blue request made next comes while red is still
    // on its way and takes over the binding.
    binding.setImage(server().url("/img/late.png"), placeholder, apply, {}, {}, {}, loader_.get());
    binding.setImage(server().url("/img/blue.png"), placeholder, apply, {}, {}, {}, loader_.get());
    EXPECT_EQ(binding.url(), server().url("/img/blue.png"));
    // Each setImage applies the placeholder first, and then blue arrives: three calls in all.
    ASSERT_TRUE(waitFor([&] { return shown.size() == 3; }));
    // Waiting for every transfer gives the late red reply its chance to arrive, so the count below
    // shows it was dropped.
    EXPECT_TRUE(waitForTransfers());
    ASSERT_EQ(shown.size(), 3u) << "the older picture is never applied";
    EXPECT_EQ(shown[0], placeholder);
    EXPECT_EQ(shown[1], placeholder);
    EXPECT_EQ(shown[2]->pixelAt(1, 1), Color::blue());

    // A picture already in memory is applied at once, without the placeholder.
    shown.clear();
    RemoteImageBinding cell;
    cell.setImage(server().url("/img/blue.png"), placeholder, apply, {}, {}, {}, loader_.get());
    // A memory hit applies synchronously, so the picture is there before setImage returns.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->pixelAt(1, 1), Color::blue());
}

TEST_F(RemoteImageLoaderTest, MemoryCacheDropsTheLeastRecentlyUsed)
{
    // Room for exactly the red and blue pictures.
    loader_->setMemoryLimit(red_->bytesSize() + blue_->bytesSize());
    std::string red = server().url("/img/red.png"), blue = server().url("/img/blue.png");
    load(red);
    load(blue);
    EXPECT_EQ(loader_->memoryCost(), red_->bytesSize() + blue_->bytesSize());
    EXPECT_TRUE(loader_->cachedImage(red));  // red is now the most recent
    // Green has blue's 6 × 6 size, so storing it must drop blue, the least recently used, while
    // red stays.
    loader_->store(Image::solid(Color::green(), {6, 6}, 1), "http://example.com/green.png", false);
    EXPECT_TRUE(loader_->cachedImage(red));
    EXPECT_FALSE(loader_->cachedImage(blue));
    EXPECT_TRUE(loader_->cachedImage("http://example.com/green.png"));
    EXPECT_LE(loader_->memoryCost(), red_->bytesSize() + blue_->bytesSize());
}

// However many pictures pass through, the memory cache stays within its
// limit; a picture larger than the whole limit is handed out but not kept.
TEST_F(RemoteImageLoaderTest, TheMemoryCacheStaysWithinItsLimitAfterManyPictures)
{
    // 40 × 40 × 4 × 3 = 19200 bytes.
    const size_t limit = 40 * 40 * 4 * 3;  // three of the usual pictures
    loader_->setMemoryLimit(limit);
    server().handle("GET", "/img/numbered.png", [](const testing_support::RecordedRequest& request) {
        const int n = std::stoi(request.parameter("n"));
        // Pictures with n % 7 == 3 (n = 3, 10, 17 and 24) are 80 × 80.
        const double side = n % 7 == 3 ? 80 : 40;  // now and then one larger than the whole limit
        // The red value n gives each picture its own pixels.
        return CannedReply::text(Image::solid(Color::rgb(n, 0, 0), {side, side}, 1)->pngData(), "image/png");
    });
    for (int n = 0; n < 30; ++n) {
        SCOPED_TRACE(n);
        const std::string url = server().url("/img/numbered.png?n=" + std::to_string(n));
        Outcome outcome = load(url);
        ASSERT_TRUE(outcome.image);
        EXPECT_LE(loader_->memoryCost(), limit);
        // A picture is kept exactly when its bytes fit within the whole limit.
        EXPECT_EQ(loader_->cachedImage(url) != nullptr, outcome.image->bytesSize() <= limit);
    }
    // The last picture, n = 29, is of the usual size and stays cached.
    EXPECT_GT(loader_->memoryCost(), 0u);
}

// A picture stored on disk replaces the earlier file whole: a write that
// fails half-way (a full disk) leaves the earlier file as it was and says so.
TEST_F(RemoteImageLoaderTest, AStoreThatFailsHalfWayLeavesTheEarlierFileWhole)
{
    const std::string url = "http://example.com/avatar.png";
    ASSERT_TRUE(loader_->store(red_, url));
    const std::string path = loader_->diskPath(url);
    std::ifstream in(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(before.empty());

    // Noisy pixels, so the PNG is well over the old file's size.
    std::vector<uint32_t> noise(300 * 300, 0xff336699u);
    // One pixel in seven gets a hashed colour, so the PNG compresses poorly.
    for (size_t i = 0; i < noise.size(); i += 7) {
        noise[i] = 0xff000000u | (uint32_t(i * 2654435761u) >> 8);
    }
    ImagePtr photo = Image::fromPixels(300, 300, std::move(noise), 1);
    ASSERT_GT(photo->pngData().size(), before.size() + 4096);
    {
        // While this limit lives, files can grow only 1024 bytes past the old one, so writing the
        // new PNG, more than 4096 bytes larger, fails.
        testing_support::FileSizeLimit fullDisk(before.size() + 1024);
        EXPECT_FALSE(loader_->store(photo, url));
    }
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
    EXPECT_EQ(loader_->diskFileCount(), 1u) << "no temporary file is left";
    // The memory cache has the new picture all the same.
    EXPECT_EQ(loader_->cachedImage(url), photo);

    // With no limit the same store succeeds and replaces the file.
    EXPECT_TRUE(loader_->store(photo, url));
    loader_->clearMemory();
    Outcome fromDisk = load(url);
    ASSERT_TRUE(fromDisk.image);
    // Getting width 300 from disk shows the file now holds the new picture.
    EXPECT_EQ(fromDisk.type, ImageCacheType::Disk);
    EXPECT_EQ(fromDisk.image->pixelWidth(), 300);
}

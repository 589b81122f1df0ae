// The movie player screen: it plays its file's pictures on the run loop's
// clock, pauses and plays again, ends (and goes) with the movie, and shows a
// file that cannot be played as such.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/graphics/Image.h"
#include "platform/ui/MoviePlayerViewController.h"
#include "platform/ui/Render.h"
#include "tests/platform/ui/UiTest.h"
#include "tests/support/TestMovies.h"

namespace {

using ui::MoviePlayerViewController;

class MoviePlayerTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The log is static and outlives each player, so it is cleared before every test to keep
        // the full-sequence checks exact.
        MoviePlayerViewController::resetLog();
        root = std::make_shared<ui::ViewController>();
        show(root);
    }
    // Writes a file of repeated x bytes of the given length, content no player can decode.
    std::string writeBytes(const std::string& name, size_t bytes)
    {
        const std::string path = home() + "/" + name;
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }
    // prepareToPlay comes before the source type and presenting is settled, so the log's order and
    // the first picture are fixed when a test starts.
    std::shared_ptr<MoviePlayerViewController> present(const std::string& path)
    {
        auto player = std::make_shared<MoviePlayerViewController>(MoviePlayerViewController::fileURLWithPath(path));
        player->moviePlayer().prepareToPlay();
        player->moviePlayer().setMovieSourceType(ui::MovieSourceType::File);
        root->presentViewController(player, true);
        driver.settle();
        return player;
    }
    // How far the picture on show is from picture `index` of the test movie.
    double distanceTo(const MoviePlayerViewController& player, int index)
    {
        auto picture = player.pictureView->image();
        // No picture, or one of another size, scores 255, which fails every check below 6.
        if (!picture || picture->pixelWidth() != 64 || picture->pixelHeight() != 48) {
            return 255;
        }
        const auto drawn = testing_support::testFrame(index, 64, 48);
        // Pixels are copied out as 32-bit values to compare with the drawn reference frame.
        const std::vector<uint32_t> shown(picture->pixels().begin(), picture->pixels().end());
        return testing_support::meanDifference(shown.data(), drawn.data(), drawn.size());
    }
    std::shared_ptr<ui::ViewController> root;
};

// Ten pictures a second for a second: each picture at its time, a pause that
// holds the picture and the time, and the end, where the screen goes.
TEST_F(MoviePlayerTest, PlaysThePicturesPausesAndEnds)
{
    const std::string path = home() + "/video.mp4";
    ASSERT_TRUE(testing_support::writeTestMovie(path, {64, 48, 10, 10, true}));
    auto player = present(path);
    auto& movie = player->moviePlayer();
    EXPECT_EQ(root->presentedViewController(), player.get());
    EXPECT_TRUE(movie.isPreparedToPlay());
    EXPECT_TRUE(movie.isPlaying());
    EXPECT_NEAR(movie.duration(), 1.0, 0.01);
    EXPECT_EQ(movie.contentURL(), "file://" + path);
    // At the start: elapsed 0:00 and the one-second duration 0:01.
    EXPECT_TRUE(driver.hasText("0:00 / 0:01"));
    EXPECT_FALSE(driver.find("无法播放此视频"));
    EXPECT_TRUE(driver.hasText("暂停"));
    EXPECT_LT(distanceTo(*player, 0), 6);

    // Each 0.1 s step should bring the next picture, index n at n tenths of a second.
    for (int index = 1; index <= 4; ++index) {
        advance(0.1);
        EXPECT_LT(distanceTo(*player, index), 6) << index;
    }
    // Drawn on the screen: the picture's colour where no square is.
    const std::string png = home() + "/screen.png";
    ASSERT_TRUE(ui::renderScreenToPng(png));
    auto screen = platform::Image::fromFile(png);
    ASSERT_TRUE(screen);
    const auto frame = player->pictureView->frame();
    const auto drawn = testing_support::testFrame(4, 64, 48);
    // Point coordinates are doubled into pixel indices, row times the image's pixel width plus
    // column, sampling inside the picture view's left side.
    const uint32_t seen = screen->pixels()[static_cast<size_t>((frame.midY() - 100) * 2) * screen->pixelWidth() +
                                           static_cast<size_t>((frame.minX() + 20) * 2)];
    // A single pixel is compared, with a looser limit of 8.
    EXPECT_LT(testing_support::meanDifference(&seen, &drawn[0], 1), 8);

    driver.tap("暂停");
    EXPECT_FALSE(movie.isPlaying());
    EXPECT_TRUE(driver.hasText("播放"));
    // Two seconds paused leave both the picture and the playback time at 0.4.
    advance(2);
    EXPECT_LT(distanceTo(*player, 4), 6);
    EXPECT_NEAR(movie.currentPlaybackTime(), 0.4, 1e-6);
    EXPECT_EQ(root->presentedViewController(), player.get());

    driver.tap("播放");
    // 0.3 s after resuming reaches 0.7, picture 7; another 0.3 passes the one-second end, and
    // settling lets the screen finish going.
    advance(0.3);
    EXPECT_LT(distanceTo(*player, 7), 6);
    advance(0.3);
    driver.settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(movie.isPlaying());
    // The log lists every call in order, ending with ended.
    EXPECT_EQ(MoviePlayerViewController::log(),
              (std::vector<std::string>{"init file://" + path, "prepareToPlay", "movieSourceType file", "play",
                                        "pause", "play", "ended"}));
}

TEST_F(MoviePlayerTest, DoneStopsAndDismisses)
{
    const std::string path = home() + "/clip.mov";
    // A .mov with different movie settings goes through the same done path.
    ASSERT_TRUE(testing_support::writeTestMovie(path, {64, 48, 10, 30, false, "mpeg4"}));
    auto player = present(path);
    advance(0.5);
    driver.tap("完成");
    driver.settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(player->moviePlayer().isPlaying());
    const auto& log = MoviePlayerViewController::log();
    ASSERT_GE(log.size(), 2u);
    // done and stop must be the last two entries, in that order.
    EXPECT_EQ(log[log.size() - 2], "done");
    EXPECT_EQ(log.back(), "stop");
    // Nothing plays on after the screen went.
    advance(5);
    // Five more seconds add no entries, so nothing kept playing.
    EXPECT_EQ(MoviePlayerViewController::log().back(), "stop");
}

// A file that is no movie: the screen says so, with the file's name and
// length, and stays until "完成".
TEST_F(MoviePlayerTest, AFileThatCannotBePlayed)
{
    // 3 * 1024 * 1024 / 2 = 1,572,864 bytes, shown as 1.5 MB two spaces after the name.
    const std::string path = writeBytes("video.mp4", 3 * 1024 * 1024 / 2);
    auto player = present(path);
    EXPECT_TRUE(driver.hasText("无法播放此视频"));
    EXPECT_TRUE(driver.hasText("video.mp4  1.5 MB"));
    EXPECT_FALSE(player->moviePlayer().isPlaying());
    EXPECT_FALSE(player->moviePlayer().playbackError().empty());
    // The failed file reports a zero duration and an error text.
    EXPECT_EQ(player->moviePlayer().duration(), 0);
    // No pause button appears for a file that cannot play.
    EXPECT_FALSE(driver.find("暂停"));
    advance(2);
    // Unlike an ended movie, the screen stays presented as time passes.
    EXPECT_EQ(root->presentedViewController(), player.get());
    driver.tap("完成");
    driver.settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(MoviePlayerTest, NamesLengthsAndTimes)
{
    struct Case {
        std::string url;
        std::string name;
        std::string length;
    };
    const std::string small = writeBytes("clip.mov", 900);
    const std::string middle = writeBytes("中文 片段.mp4", 2048);
    // 900 bytes stay in bytes, 2048 become 2.0 KB, and a missing file or a non-file URL has no
    // length, shown as a dash.
    const Case cases[] = {
        {MoviePlayerViewController::fileURLWithPath(small), "clip.mov", "900 B"},
        {MoviePlayerViewController::fileURLWithPath(middle), "中文 片段.mp4", "2.0 KB"},
        {MoviePlayerViewController::fileURLWithPath(home() + "/gone.mp4"), "gone.mp4", "—"},
        {"http://example.com/v/remote.mp4", "remote.mp4", "—"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MoviePlayerViewController::displayName(c.url), c.name) << c.url;
        EXPECT_EQ(MoviePlayerViewController::displayLength(c.url), c.length) << c.url;
    }
    EXPECT_EQ(MoviePlayerViewController::pathOfFileURL(MoviePlayerViewController::fileURLWithPath(small)), small);
    // A non-file URL has no path and gives an empty string.
    EXPECT_EQ(MoviePlayerViewController::pathOfFileURL("http://example.com/a.mp4"), "");
    // Times are cut down to whole seconds, not rounded: 0.99 gives 0:00 and 59.5 gives 0:59; 750
    // is 12:30, and a negative time shows as 0:00.
    const std::pair<double, const char*> times[] = {{0, "0:00"}, {0.99, "0:00"}, {4.0, "0:04"}, {59.5, "0:59"},
                                                    {61, "1:01"}, {750, "12:30"}, {-3, "0:00"}};
    for (const auto& [seconds, text] : times) {
        EXPECT_EQ(MoviePlayerViewController::displayTime(seconds), text) << seconds;
    }
}

}  // namespace

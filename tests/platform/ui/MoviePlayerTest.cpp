// The movie player screen: what it is given, what it shows, and dismissing it.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/MoviePlayerViewController.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using ui::MoviePlayerViewController;

class MoviePlayerTest : public ui_test::UiTest {
protected:
    std::string writeMovie(const std::string& name, size_t bytes)
    {
        const std::string path = home() + "/" + name;
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }
};

TEST_F(MoviePlayerTest, PresentedForAFileItShowsNameAndLengthAndRecordsItsSteps)
{
    auto root = std::make_shared<ui::ViewController>();
    show(root);
    const std::string path = writeMovie("video.mp4", 3 * 1024 * 1024 / 2);
    auto player = std::make_shared<MoviePlayerViewController>(MoviePlayerViewController::fileURLWithPath(path));
    player->moviePlayer().prepareToPlay();
    player->moviePlayer().setMovieSourceType(ui::MovieSourceType::File);
    root->presentViewController(player, true);
    driver.settle();

    EXPECT_EQ(root->presentedViewController(), player.get());
    EXPECT_TRUE(driver.hasText("video.mp4"));
    EXPECT_TRUE(driver.hasText("1.5 MB"));
    EXPECT_EQ(player->moviePlayer().contentURL(), "file://" + path);
    EXPECT_TRUE(player->moviePlayer().isPreparedToPlay());
    EXPECT_TRUE(player->moviePlayer().isPlaying());
    EXPECT_EQ(MoviePlayerViewController::log(),
              (std::vector<std::string>{"init file://" + path, "prepareToPlay", "movieSourceType file", "play"}));

    driver.tap("完成");
    driver.settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(player->moviePlayer().isPlaying());
    EXPECT_EQ(MoviePlayerViewController::log().back(), "stop");
}

TEST_F(MoviePlayerTest, NamesAndLengthsOfURLs)
{
    struct Case {
        std::string url;
        std::string name;
        std::string length;
    };
    const std::string small = writeMovie("clip.mov", 900);
    const std::string middle = writeMovie("中文 片段.mp4", 2048);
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
    EXPECT_EQ(MoviePlayerViewController::pathOfFileURL("http://example.com/a.mp4"), "");
}

}  // namespace

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/controls/ImageViewRemote.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/ui/ImageView.h"
#include "tests/support/ServerTest.h"

using testing_support::CannedReply;

namespace {

class RemotePictureTest : public testing_support::ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        platform::RemoteImageLoader::shared().clearMemory();
        placeholder_ = platform::Image::solid(platform::Color::white(), {4, 4}, 1);
    }

    // A picture of `size` points, answered at once or held until the server lets it go.
    void serve(const std::string& path, platform::Size size, bool held)
    {
        CannedReply reply = CannedReply::text(platform::Image::solid(platform::Color::red(), size, 1)->pngData(),
                                              "image/png");
        if (held) {
            reply.heldBack();
        }
        server().reply("GET", path, reply);
    }

    // Lets the held answers go and waits until the loader has handed `url`
    // to everyone who waited for it (a later waiter is told last).
    void releaseAndWaitFor(const std::string& url)
    {
        bool witnessed = false;
        platform::RemoteImageLoader::shared().load(
            url, [&witnessed](const platform::ImagePtr&, const std::optional<platform::ImageLoadError>&,
                              platform::ImageCacheType, const std::string&) { witnessed = true; });
        server().releaseHeld();
        ASSERT_TRUE(waitFor([&] { return witnessed; })) << url;
    }

    platform::ImagePtr placeholder_;
};

// A view asked for one address and then another (a reused row) shows the
// second picture, whichever of the two arrives last; the first one's own
// completion is not called once the view wants another.
TEST_F(RemotePictureTest, AViewShowsThePictureOfTheAddressItAskedForLast)
{
    serve("/pictures/street.png", {10, 10}, true);
    serve("/pictures/night.png", {20, 20}, false);
    const std::string street = server().url("/pictures/street.png");
    const std::string night = server().url("/pictures/night.png");

    auto view = std::make_shared<ui::ImageView>();
    std::vector<std::string> completed;
    auto note = [&completed](const platform::ImagePtr& image, const std::string& url) {
        completed.push_back((image ? "picture " : "none ") + url);
    };
    image_view_remote::TvSetImageWithUrl(view, street, placeholder_, note);
    ASSERT_TRUE(server().waitForRequests(1));
    image_view_remote::TvSetImageWithUrl(view, night, placeholder_, note);
    ASSERT_TRUE(waitFor([&] { return !completed.empty(); }));
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size(), (platform::Size{20, 20}));
    EXPECT_EQ(view->imageURL(), night);

    // The first address answers last: dropped.
    releaseAndWaitFor(street);
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size(), (platform::Size{20, 20}));
    EXPECT_EQ(view->imageURL(), night);
    EXPECT_EQ(completed, std::vector<std::string>{"picture " + night});

    // Asked for again, the first address shows as it should.
    image_view_remote::TvSetImageWithUrl(view, street, placeholder_, note);
    ASSERT_TRUE(waitFor([&] { return completed.size() == 2; }));
    EXPECT_EQ(view->image()->size(), (platform::Size{10, 10}));
    EXPECT_EQ(view->imageURL(), street);
}

// A picture set on the view directly after it asked for an address wins over
// that address's late answer.
TEST_F(RemotePictureTest, APictureSetDirectlyIsNotCoveredByALateAnswer)
{
    serve("/pictures/late.png", {10, 10}, true);
    auto view = std::make_shared<ui::ImageView>();
    bool completed = false;
    const std::string late = server().url("/pictures/late.png");
    image_view_remote::TvSetImageWithUrl(view, late, placeholder_,
                                         [&completed](const platform::ImagePtr&, const std::string&) { completed = true; });
    ASSERT_TRUE(server().waitForRequests(1));
    auto own = platform::Image::solid(platform::Color::blue(), {30, 30}, 1);
    view->setImage(own);
    releaseAndWaitFor(late);
    EXPECT_EQ(view->image(), own);
    EXPECT_FALSE(completed);
}

}  // namespace

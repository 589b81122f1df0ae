/*
 * Drives the composers' photo paths through a stubbed image picker and turns the images a screen
 * ends up holding back into readable names. SetUp resets the shared picker environment, turns the
 * camera on and fills the library with six pictures named L0..L5. TearDown resets the environment
 * again before the base class tears down. openLibrary and takePhoto tap an add tile, choose an
 * entry on the alert sheet and find the picker as the last screen in the presentation chain.
 */
#include "tests/circles/ComposeTest.h"

#include "platform/core/DispatchQueue.h"

namespace forum_testing {

void ComposeTest::SetUp()
{
    ForumScreenTest::SetUp();
    auto& environment = ui::ImagePickerEnvironment::shared();
    environment.reset();
    environment.setCameraAvailable(true);
    std::vector<platform::ImagePtr> library;
    for (int i = 0; i < 6; ++i) {
        // The red channel steps by 40, so L0 gets 0 and L5 gets 200.
        library.push_back(namedPicture("L" + std::to_string(i), platform::Color::rgb(40 * i, 120, 200)));
    }
    environment.setLibraryPictures(library);
}

void ComposeTest::TearDown()
{
    ui::ImagePickerEnvironment::shared().reset();
    ForumScreenTest::TearDown();
}

platform::ImagePtr ComposeTest::namedPicture(const std::string& name, platform::Color color)
{
    auto image = platform::Image::solid(color, {60, 40}, 1);
    // Keyed by object address, so only that very image object maps back to the name; any other
    // object reads as "?".
    names_[image.get()] = name;
    return image;
}

std::vector<std::string> ComposeTest::namesOfImages(const std::vector<platform::ImagePtr>& images) const
{
    std::vector<std::string> out;
    for (const auto& image : images) {
        auto it = names_.find(image.get());
        out.push_back(it == names_.end() ? "?" : it->second);
    }
    return out;
}

std::vector<std::string> ComposeTest::namesOf(const std::vector<PostPhotoPtr>& photos) const
{
    std::vector<platform::ImagePtr> images;
    for (const auto& photo : photos) {
        // A null photo gives a null image, which is never a key, so it reads as "?".
        images.push_back(photo ? photo->image_ratioThum : nullptr);
    }
    return namesOfImages(images);
}

ui::ViewController* ComposeTest::presentedScreen() const
{
    ui::ViewController* top = window->rootViewController();
    ui::ViewController* presented = nullptr;
    // Follows presentations to the end of the chain; the result stays null when the root presents
    // nothing.
    while (top && top->presentedViewController()) {
        presented = top = top->presentedViewController();
    }
    return presented;
}

std::shared_ptr<ui::MultiPhotoPicker> ComposeTest::openLibrary(ui::View& addTile)
{
    driver.tap(addTile);
    driver.settle();
    driver.tapAlertButton("从相册选取");
    driver.settle();
    auto* picker = dynamic_cast<ui::MultiPhotoPicker*>(presentedScreen());
    EXPECT_TRUE(picker) << driver.dump();
    // Null after a failed expectation, so callers can ASSERT on the result.
    return picker ? std::static_pointer_cast<ui::MultiPhotoPicker>(picker->sharedController()) : nullptr;
}

void ComposeTest::pickFromLibrary(ui::View& addTile, const std::vector<size_t>& indexes)
{
    auto picker = openLibrary(addTile);
    ASSERT_TRUE(picker);
    for (size_t index : indexes) {
        picker->toggleAsset(index);
    }
    picker->finishPicking();
    driver.settle();
    // Settles, drains the global queue, then settles again so the picked photos reach the screen.
    platform::DispatchQueue::global().waitUntilIdle();
    driver.settle();
}

void ComposeTest::takePhoto(ui::View& addTile, const std::string& name)
{
    // The stub's next camera picture is set before the tap, so choose() hands back this named
    // picture.
    ui::ImagePickerEnvironment::shared().setPicture(namedPicture(name, platform::Color::rgb(200, 60, 60)));
    driver.tap(addTile);
    driver.settle();
    driver.tapAlertButton("拍照");
    driver.settle();
    auto* camera = dynamic_cast<ui::ImagePickerController*>(presentedScreen());
    ASSERT_TRUE(camera) << driver.dump();
    EXPECT_EQ(camera->sourceType(), ui::ImagePickerSourceType::Camera);
    EXPECT_FALSE(camera->allowsEditing());
    camera->choose();
    driver.settle();
}

}  // namespace forum_testing

#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/PostPhoto.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/MultiPhotoPicker.h"
#include "tests/circles/ForumScreenTest.h"

namespace forum_testing {

// The composers' photo roads, driven as a user drives them: the sheet
// "选择照片", the multi-photo picker over a library of named pictures and the
// camera, whose next picture is named too. Photos are told apart by name.
class ComposeTest : public ForumScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A small picture (shown unscaled, so the photo keeps the very object) under a name.
    platform::ImagePtr namedPicture(const std::string& name, platform::Color color);
    // The names of the photos, in order ("?" for one not made here).
    std::vector<std::string> namesOf(const std::vector<PostPhotoPtr>& photos) const;
    std::vector<std::string> namesOfImages(const std::vector<platform::ImagePtr>& images) const;

    // Taps `addTile`, chooses "从相册选取" and picks the library pictures at
    // `indexes` (pictures "L0".."L5"), then lets the photos arrive.
    void pickFromLibrary(ui::View& addTile, const std::vector<size_t>& indexes);
    // The library picker opened from `addTile` (left open).
    std::shared_ptr<ui::MultiPhotoPicker> openLibrary(ui::View& addTile);
    // Taps `addTile`, chooses "拍照" and takes the picture `name`.
    void takePhoto(ui::View& addTile, const std::string& name);

    // The screen presented over everything else, if any.
    ui::ViewController* presentedScreen() const;

    std::map<const platform::Image*, std::string> names_;
};

}  // namespace forum_testing

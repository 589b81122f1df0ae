#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ViewController.h"

// The own avatar as the profile editors change it: the sheet "选择图像" with
// "拍照" (only with a camera), "从相册选择" and "取消", the system picker
// with editing over the screen, the upload to "home/info/change/head" (the
// picture as the part "head", ratio 1.0) and the reading of its reply, whose
// "message" on success is the new picture's address.
namespace avatar_upload {

inline constexpr const char* kPath = "home/info/change/head";

// Shows the sheet over `screen`; a chosen source presents the picker, which
// reports to `delegate`.
void chooseAvatar(ui::ViewController& screen, std::weak_ptr<ui::ImagePickerControllerDelegate> delegate);

// Sends the picture: `replied` gets the raw reply, `failed` a network
// failure. A picture of 8 MB or more is not sent and calls neither: the
// upload posts "IMG_SIZE_8" instead.
void upload(const platform::ImagePtr& image, std::function<void(const std::string& bytes)> replied,
            std::function<void()> failed);

// What a reply says.
struct Outcome {
    enum class Kind {
        Saved,       // "success" 1: `text` is the address, already written alone as "img" into the stored record
        Refused,     // `text` is the reply's "message" (maybe empty)
        Unreadable,  // not JSON: no answer, as a failed connection
    };
    Kind kind = Kind::Unreadable;
    std::string text;
};
Outcome read(const std::string& bytes);

}  // namespace avatar_upload

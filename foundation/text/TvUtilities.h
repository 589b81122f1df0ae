#pragma once

// Small stateless helpers shared by screens and models.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"

// Text measuring for layout: the unrounded bounding size of a text in a font.
class TvCaculateWidthOrHeight {
public:
    // Width for the given height and unlimited width.
    static double getWidth(const std::string& text, const platform::Font& labelFont, float height);
    // Height for the given width and unlimited height.
    static double getHeight(const std::string& text, const platform::Font& labelFont, float width);
};

// Whether a text is made only of the Chinese characters U+4E00 to U+9FA5 (and is not empty).
class NSStringValid {
public:
    static bool isChinese(const std::string& text);
};

// A colour from "#rrggbb", "0xrrggbb" or "rrggbb" (surrounding white space
// ignored); the clear colour for anything else.
class UIColorHexString {
public:
    static platform::Color colorwithHexString(const std::string& text);
};

// A timer on the main run loop that runs a closure; the caller invalidates it.
class QvBlockTimer {
public:
    static platform::TimerPtr qv_scheduledTimerWithTimeInterval(double interval, std::function<void()> block,
                                                                 bool repeats);
};

// Picture helpers.
class UIImageHelpers {
public:
    // A resource picture that always draws its own colours (never tinted).
    static platform::ImagePtr imageOriginallyWithName(const std::string& name);
    static platform::ImagePtr imageWithRoundedCornerRadius(const platform::ImagePtr& image, double radius);
};

// File and folder sizes in MiB, and clearing a folder.
class TvRecordTools {
public:
    static bool isFileExistWithPath(const std::string& path);
    static float fileSizeAtPath(const std::string& path);
    static float folderSizeAtPath(const std::string& path);
    // Removes everything below the folder; the folder itself stays.
    static void clearCache(const std::string& path);
};

// Base64 decoding with the error codes of its decoder.
class Base64 {
public:
    static constexpr int kBufferTooSmall = -0x10;
    static constexpr int kInvalidCharacter = -0x12;
    // The decoder: with `out` null (or too small) it reports the needed size
    // and kBufferTooSmall; otherwise it writes and stores the written length.
    static int decode(unsigned char* out, size_t outSize, size_t& written, const unsigned char* in, size_t inSize);
    // The bytes of a Base64 text; empty for an invalid text.
    static std::string decodeString(const std::string& text);
};

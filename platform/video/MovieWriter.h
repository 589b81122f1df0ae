#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// A movie to write from drawn pictures: the demo movies, the camera stand-in's
// sample and the tests' small movies.
struct MovieSpec {
    int width = 320;
    int height = 240;
    int frameRate = 25;
    int frames = 25;
    // A sine tone of this pitch under the pictures, as long as they are; 0: no sound.
    double toneHertz = 0;
    int sampleRate = 44100;
    // The encoders by the libraries' names: "libx264" (H.264), "mpeg4", "mjpeg";
    // "aac" or "pcm_s16le". The container follows the file's extension.
    std::string videoEncoder = "libx264";
    std::string audioEncoder = "aac";
    // H.264's constant rate factor (lower is finer).
    int quality = 23;
};

// Draws picture `index` into `pixels` (premultiplied B, G, R, A words, width *
// height of them, row after row; opaque).
using MovieFramePainter = std::function<void(int index, uint32_t* pixels)>;

// Writes the movie, its index at the front for an MPEG-4 or QuickTime file.
// False (and no file) when it cannot be written.
bool writeMovie(const std::string& path, const MovieSpec& spec, const MovieFramePainter& paint,
                std::string* error = nullptr);

}  // namespace platform

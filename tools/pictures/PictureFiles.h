#pragma once

// What the picture generators share: the folder a generator writes into, and
// the writing of its files. Every write makes the folder it writes into and
// reports the file on a line of its own: its path on stdout once written,
// "cannot write PATH" on stderr when not.

#include <functional>
#include <string>

#include "platform/graphics/Canvas.h"

namespace pictures {

using Drawing = std::function<void(platform::Canvas&)>;

// The folder a generator writes into: its first argument, or `inSource`
// within the source tree (the source tree itself when empty).
std::string outputFolder(int argc, char** argv, const std::string& inSource = "");

// One of the app's pictures: `draw` on `points` at scale 2, written as
// folder/name@2x.png.
bool writePng(const std::string& folder, const std::string& name, platform::Size points, const Drawing& draw);

// A PNG of `points` at `scale`, written at `path` as named (the demo pictures,
// drawn at scale 1, and the few pictures without the @2x mark).
bool writePngFile(const std::string& path, platform::Size points, double scale, const Drawing& draw);

// One of the app's photos: `draw` on `points` at scale 2, written as
// folder/stem@2x.jpg at `quality` (0 to 1).
bool writeJpeg(const std::string& folder, const std::string& stem, platform::Size points, double quality,
               const Drawing& draw);

// `bytes` written at `path` as they are.
bool writeFile(const std::string& path, const std::string& bytes);

// Reports the file at `path` as written (`ok`) or not; returns `ok`.
bool report(bool ok, const std::string& path);

}  // namespace pictures

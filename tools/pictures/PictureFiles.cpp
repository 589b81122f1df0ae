/*
 * Shared output helpers for the picture generators: choosing the output folder, drawing a Drawing
 * onto a Canvas, encoding it as PNG or JPEG, and writing raw bytes. Every writer ends in report,
 * which prints the path on stdout or "cannot write PATH" on stderr and hands the success flag
 * back, so callers can fold results with &=. writePng and writeJpeg build "@2x" names and draw at
 * scale 2, while writePngFile and writeFile take the path as given. Folders are made just before
 * each file is written.
 */
#include "tools/pictures/PictureFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/graphics/Image.h"

#ifndef LUNAVY_SOURCE_DIR
// With no source directory compiled in, the output folder falls back to the current working
// directory.
#define LUNAVY_SOURCE_DIR "."
#endif

namespace pictures {

namespace {

// Makes the folder that `path` names a file in; a failure shows when the file is written.
void makeFolderFor(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
    }
}

}  // namespace

std::string outputFolder(int argc, char** argv, const std::string& inSource)
{
    if (argc > 1) {
        return argv[1];
    }
    const std::string source = LUNAVY_SOURCE_DIR;
    // Under the fallback, inSource "resources" gives "./resources", and an empty inSource gives
    // "." alone.
    return inSource.empty() ? source : source + "/" + inSource;
}

bool report(bool ok, const std::string& path)
{
    if (!ok) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

bool writePngFile(const std::string& path, platform::Size points, double scale, const Drawing& draw)
{
    platform::Canvas canvas(points, scale);
    draw(canvas);
    // The folder is made only after drawing succeeds, right before the encoder opens the file.
    makeFolderFor(path);
    return report(canvas.writePng(path), path);
}

bool writePng(const std::string& folder, const std::string& name, platform::Size points, const Drawing& draw)
{
    return writePngFile(folder + "/" + name + "@2x.png", points, 2, draw);
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    makeFolderFor(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    // After close, bool(out) is false if the open, the write or the close failed, so all three
    // count as a failed write.
    return report(bool(out), path);
}

bool writeJpeg(const std::string& folder, const std::string& stem, platform::Size points, double quality,
               const Drawing& draw)
{
    platform::Canvas canvas(points, 2);
    draw(canvas);
    const std::string path = folder + "/" + stem + "@2x.jpg";
    const platform::ImagePtr image = canvas.makeImage();
    // A null image and an empty encoding are both reported as failures, before any folder or file
    // is made.
    const std::string bytes = image ? image->jpegData(quality) : std::string();
    if (bytes.empty()) {
        return report(false, path);
    }
    return writeFile(path, bytes);
}

}  // namespace pictures

/*
 * Holds process-wide environment values, each in a function-local static guarded by one shared
 * mutex. These are the home folder and its standard subfolders, the bundle's key-value info, the
 * resource folder, and device facts. Each value starts from a built-in default, and its setter
 * replaces it. Callers read the values through the Sandbox, BundleInfo and Device static methods.
 */
#include "platform/core/Sandbox.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/core/Log.h"

namespace platform {
namespace {

// Shared by every getter and setter here, so no two of them run at once.
std::mutex& stateMutex()
{
    static std::mutex m;
    return m;
}

std::string& homePath()
{
    static std::string path;
    return path;
}

std::map<std::string, std::string>& bundleValues()
{
    static std::map<std::string, std::string> values = {
        {"CFBundleShortVersionString", "1.0.0"},
        {"CFBundleVersion", "100"},
        {"CFBundleIdentifier", "com.tovana.lunavy"},
        {"CFBundleName", "lunavy"},
    };
    return values;
}

std::string& resourcesPath()
{
    static std::string path = [] {
        // The environment variable takes precedence over the build-time source folder, and a
        // relative "resources" is the last resort.
        if (const char* env = std::getenv("LUNAVY_RESOURCES")) {
            return std::string(env);
        }
#ifdef LUNAVY_SOURCE_DIR
        return std::string(LUNAVY_SOURCE_DIR) + "/resources";
#else
        return std::string("resources");
#endif
    }();
    return path;
}

std::string& systemVersionValue()
{
    static std::string version = "9.3";
    return version;
}

Size& screenSizeValue()
{
    static Size size{375, 667};
    return size;
}

// A creation failure is only logged; the path is returned either way.
std::string ensureFolder(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        debugLog("Sandbox: cannot create %s: %s", path.c_str(), ec.message().c_str());
    }
    return path;
}

}  // namespace

void Sandbox::setHome(const std::string& path)
{
    {
        std::lock_guard lock(stateMutex());
        homePath() = path;
    }
    ensureFolder(path);
    ensureFolder(documents());
    ensureFolder(caches());
    ensureFolder(preferences());
    ensureFolder(tmp());
}

const std::string& Sandbox::home()
{
    std::lock_guard lock(stateMutex());
    // With no home set, the first call fixes it to "lunavy-home" in the system temporary folder.
    if (homePath().empty()) {
        homePath() = (std::filesystem::temp_directory_path() / "lunavy-home").string();
    }
    // Returns a reference to the stored string, which a later setHome overwrites.
    return homePath();
}

std::string Sandbox::documents() { return home() + "/Documents"; }
std::string Sandbox::caches() { return home() + "/Library/Caches"; }
std::string Sandbox::preferences() { return home() + "/Library/Preferences"; }
std::string Sandbox::tmp() { return home() + "/tmp"; }

std::string BundleInfo::value(const std::string& key)
{
    std::lock_guard lock(stateMutex());
    auto it = bundleValues().find(key);
    // A missing key gives an empty string rather than an error.
    return it == bundleValues().end() ? std::string() : it->second;
}

void BundleInfo::setValue(const std::string& key, const std::string& value)
{
    std::lock_guard lock(stateMutex());
    bundleValues()[key] = value;
}

const std::string& BundleInfo::resourcePath()
{
    std::lock_guard lock(stateMutex());
    return resourcesPath();
}

void BundleInfo::setResourcePath(const std::string& path)
{
    std::lock_guard lock(stateMutex());
    resourcesPath() = path;
}

std::string Device::machineModel()
{
    struct utsname name {};
    if (uname(&name) != 0) {
        return "unknown";
    }
    // Reports the kernel's hardware name, such as "x86_64", not a configured value.
    return name.machine;
}

std::string Device::systemVersion()
{
    std::lock_guard lock(stateMutex());
    return systemVersionValue();
}

void Device::setSystemVersion(const std::string& version)
{
    std::lock_guard lock(stateMutex());
    systemVersionValue() = version;
}

double Device::systemVersionNumber()
{
    // atof reads the leading number, so "9.3" gives 9.3 and a string that does not start with a
    // number gives 0.
    return std::atof(systemVersion().c_str());
}

Size Device::screenSize()
{
    std::lock_guard lock(stateMutex());
    return screenSizeValue();
}

void Device::setScreenSize(Size size)
{
    std::lock_guard lock(stateMutex());
    screenSizeValue() = size;
}

// The scale is fixed and has no setter.
double Device::screenScale() { return 2.0; }

}  // namespace platform

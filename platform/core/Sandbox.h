#pragma once

#include <string>

#include "platform/core/Geometry.h"

namespace platform {

// The application's home folder and its standard subfolders. Chosen once at
// start (the runner's --home, a temporary folder in tests).
class Sandbox {
public:
    // Sets the home folder and creates Documents, Library/Caches, Library/Preferences and tmp below it.
    static void setHome(const std::string& path);
    static const std::string& home();
    static std::string documents();
    static std::string caches();
    static std::string preferences();
    static std::string tmp();
};

// Values of the application bundle's information table.
class BundleInfo {
public:
    // "CFBundleShortVersionString", "CFBundleVersion", "CFBundleIdentifier", "CFBundleName";
    // empty text for an unknown key.
    static std::string value(const std::string& key);
    static void setValue(const std::string& key, const std::string& value);
    // The folder that holds resources/ (pictures, demo replies).
    static const std::string& resourcePath();
    static void setResourcePath(const std::string& path);
};

// Facts about the device the program runs on.
class Device {
public:
    static std::string machineModel();   // from uname
    static std::string systemVersion();  // e.g. "9.3"
    static void setSystemVersion(const std::string& version);
    static double systemVersionNumber();
    static Size screenSize();            // points, default 375x667
    static void setScreenSize(Size size);
    static double screenScale();         // 2
};

}  // namespace platform

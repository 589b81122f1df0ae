/*
 * Loads the engine module once per process with dlopen, looks up its entry function, hands it a
 * logging callback and caches either the engine or the reason it failed; later calls return that
 * cached outcome.
 */
#include "platform/video/VideoEngine.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "platform/core/Log.h"

namespace platform {

namespace {

void engineLog(const char* line)
{
    debugLog(LogLevel::Debug, "video: %s", line);
}

struct Loaded {
    VideoEngine* engine = nullptr;
    std::string problem;
};

Loaded load()
{
    // LUNAVY_VIDEO_ENGINE names another module (a packaged build); the built one otherwise.
    const char* chosen = std::getenv("LUNAVY_VIDEO_ENGINE");
    // An unset or an empty variable both fall back to the built-in module path.
    const std::string path = chosen && *chosen ? chosen : LUNAVY_VIDEO_ENGINE;
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here and not in a
    // later movie call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        return {nullptr, "the video engine cannot be loaded: " + std::string(why ? why : path)};
    }
    using Entry = VideoEngine* (*)(VideoEngineLog);
    auto entry = reinterpret_cast<Entry>(dlsym(module, "lunavy_video_engine"));
    VideoEngine* engine = entry ? entry(engineLog) : nullptr;
    if (!engine) {
        return {nullptr, "the video engine module has no engine: " + path};
    }
    return {engine, {}};  // kept loaded for the life of the process
}

}  // namespace

VideoEngine* videoEngine(std::string* error)
{
    static std::once_flag once;
    static Loaded loaded;
    // call_once makes concurrent first callers wait for a single load; a failed load is logged
    // once and never retried.
    std::call_once(once, [] {
        loaded = load();
        if (!loaded.engine) {
            debugLog(LogLevel::Error, "%s", loaded.problem.c_str());
        }
    });
    if (!loaded.engine && error) {
        *error = loaded.problem;
    }
    return loaded.engine;
}

}  // namespace platform

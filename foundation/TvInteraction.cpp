/*
 * Holds the process-wide TvInteraction behind a mutex. current() creates a TvPlatformInteraction
 * on first use, and install() replaces it; after a null install, the next current() creates a
 * fresh one.
 */
#include "foundation/TvInteraction.h"

#include <mutex>

#include "foundation/TvPlatformInteraction.h"
#include "platform/core/Log.h"

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<TvInteraction> interaction;
};

Installed& installed()
{
    static Installed i;
    return i;
}

}  // namespace

std::shared_ptr<TvInteraction> TvInteraction::current()
{
    auto& i = installed();
    std::lock_guard lock(i.mutex);
    if (!i.interaction) {
        i.interaction = std::make_shared<TvPlatformInteraction>();
    }
    return i.interaction;
}

void TvInteraction::install(std::shared_ptr<TvInteraction> interaction)
{
    auto& i = installed();
    std::lock_guard lock(i.mutex);
    i.interaction = std::move(interaction);
}

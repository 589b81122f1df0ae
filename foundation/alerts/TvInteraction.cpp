/*
 * Holds the one process-wide presenter behind a mutex: current() creates the platform presenter on
 * first use, and install() replaces it.
 */
#include "foundation/alerts/TvInteraction.h"

#include <mutex>

#include "foundation/alerts/TvPlatformInteraction.h"
#include "platform/core/Log.h"

namespace {

struct InstalledInteraction {
    std::mutex mutex;
    std::shared_ptr<TvInteraction> interaction;
};

InstalledInteraction& installedInteraction()
{
    static InstalledInteraction i;
    return i;
}

}  // namespace

std::shared_ptr<TvInteraction> TvInteraction::current()
{
    auto& i = installedInteraction();
    std::lock_guard lock(i.mutex);
    // Also reached after install(nullptr), so a null install leads to a fresh default presenter.
    if (!i.interaction) {
        i.interaction = std::make_shared<TvPlatformInteraction>();
    }
    return i.interaction;
}

void TvInteraction::install(std::shared_ptr<TvInteraction> interaction)
{
    auto& i = installedInteraction();
    std::lock_guard lock(i.mutex);
    i.interaction = std::move(interaction);
}

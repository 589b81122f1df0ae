/*
 * Keeps one reset per filled route and runs them all on resetAll, emptying every route.
 */
#include "foundation/routes/ScreenRoutes.h"


#include "platform/core/Log.h"

namespace routes {
namespace {

std::vector<void (*)()>& resets()
{
    static std::vector<void (*)()> all;
    return all;
}

}  // namespace

namespace detail {

void logNotFilled(const char* className)
{
    platform::debugLog("screen route %s: nothing fills it, nothing is opened", className);
}

// Duplicates are dropped by pointer, so filling a route twice still keeps a single reset.
void remember(void (*reset)())
{
    auto& all = resets();
    for (auto known : all) {
        if (known == reset) {
            return;
        }
    }
    all.push_back(reset);
}

}  // namespace detail

void resetAll()
{
    for (auto reset : resets()) {
        reset();
    }
}

}  // namespace routes


#include "foundation/TvTools.h"
#include "platform/core/Log.h"

namespace {
TvTools::LoginGate& gate()
{
    static TvTools::LoginGate installed;
    return installed;
}
}  // namespace

void TvTools::needPushedViewController(ui::ViewController& presenting, unsigned selection)
{
    if (auto& present = gate()) {
        present(presenting, selection);
    } else {
        platform::debugLog("login gate: nothing installed");
    }
}

void TvTools::setLoginGate(LoginGate installed)
{
    gate() = std::move(installed);
}

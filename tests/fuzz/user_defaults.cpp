// The user defaults read from any file contents, and every typed reader on
// every stored value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string file = [] {
        platform::setLogSink([](const std::string&) {});
        char folder[] = "/tmp/lunavy-fuzz-defaults-XXXXXX";
        platform::Sandbox::setHome(::mkdtemp(folder));
        return platform::Sandbox::preferences() + "/defaults.json";
    }();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto& defaults = platform::UserDefaults::standard();
    defaults.reload();
    const platform::Json all = platform::Json::parse(data, data + size, nullptr, false);
    if (all.is_object()) {
        for (auto it = all.begin(); it != all.end(); ++it) {
            (void)defaults.stringForKey(it.key());
            (void)defaults.boolForKey(it.key());
            (void)defaults.integerForKey(it.key());
            (void)defaults.doubleForKey(it.key());
            (void)defaults.dictionaryForKey(it.key());
            (void)defaults.arrayForKey(it.key());
        }
    }
    (void)TvuserInfoTool::isLogin();
    (void)TvuserInfoTool::getLoginUserData();
    (void)TvuserInfoTool::GetArc4randomStr();
    (void)TvuserInfoTool::getBootTime();
    return 0;
}

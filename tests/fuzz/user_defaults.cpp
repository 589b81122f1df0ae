// The user defaults read from any file contents, and every typed reader on
// every stored value; stored data and the contents themselves are read as
// archives of records (as the applications inbox keeps its list).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"

namespace {

// A record with a text and a number, as archived records are.
class Note : public platform::KeyedCoding {
public:
    std::string archiveClassName() const override { return "Note"; }
    void encodeWithCoder(platform::KeyedCoder& coder) const override
    {
        coder.encodeObject(title, "title");
        coder.encodeObject(count, "count");
    }
    void initWithCoder(const platform::KeyedCoder& coder) override
    {
        title = coder.decodeTextForKey("title").value_or("");
        count = coder.decodeNumberForKey("count");
    }

    std::string title;
    std::optional<double> count;
};

// Any bytes: a list or one record, or nothing; a list read archives again
// into bytes that read back as the same list.
void readArchive(const std::string& bytes)
{
    if (auto list = platform::KeyedArchiver::unarchiveListWithData(bytes)) {
        const std::string once = platform::KeyedArchiver::archivedDataWithRootObject(*list);
        auto again = platform::KeyedArchiver::unarchiveListWithData(once);
        if (!again || platform::KeyedArchiver::archivedDataWithRootObject(*again) != once) {
            std::abort();
        }
    }
    if (auto record = platform::KeyedArchiver::unarchiveObjectWithData(bytes)) {
        (void)platform::KeyedArchiver::archivedDataWithRootObject(*record);
    }
    (void)platform::KeyedArchiver::unarchiveListOf<Note>(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string file = [] {
        platform::setLogSink([](const std::string&) {});
        platform::KeyedArchiver::registerClass<Note>();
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
            if (auto bytes = defaults.dataForKey(it.key())) {
                readArchive(*bytes);
            }
        }
    }
    (void)TvuserInfoTool::isLogin();
    (void)TvuserInfoTool::getLoginUserData();
    (void)TvuserInfoTool::GetArc4randomStr();
    (void)TvuserInfoTool::getBootTime();
    readArchive(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

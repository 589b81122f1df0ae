// The instant-messaging wire form: any JSON is decoded as a message, a body
// list and a body without a crash; a decoded message encodes and decodes to
// the same JSON again; an extension dictionary kept as text reads back as it
// was; and the chat screens' readers of extensions (robot menus) take any
// extension.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "chat/robot/RobotManager.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/im/ImWire.h"

namespace {

void readExtension(const platform::JsonPtr& ext)
{
    auto message = std::make_shared<platform::ImMessage>();
    message->ext = ext;
    (void)RobotManager::isRobotMenuMessage(message);
    (void)RobotManager::getRobotMenuMessageDigest(message);
    (void)RobotManager::getRobotMenuMessageContent(message);
    // As the store keeps it: compact text, read back.
    const std::string text = platform::imwire::dumpJson(ext);
    const platform::JsonPtr back = platform::imwire::parseJson(text);
    if (ext && (!back || *back != *ext)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (platform::setLogSink([](const std::string&) {}), true);
    (void)quiet;
    namespace wire = platform::imwire;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const platform::JsonPtr json = wire::parseJson(text);
    if (!json) {
        return 0;
    }
    (void)wire::bodyFromJson(*json);
    (void)wire::bodiesToJson(wire::bodiesFromJson(*json));
    readExtension(json);
    if (json->is_object() && json->contains("ext")) {
        readExtension(std::make_shared<const platform::Json>((*json)["ext"]));
    }
    if (auto message = wire::messageFromJson(*json)) {
        const platform::Json once = wire::messageToJson(*message);
        auto again = wire::messageFromJson(once);
        if (!again || wire::messageToJson(*again) != once) {
            std::abort();
        }
        (void)once.dump();
        readExtension(message->ext);
    }
    return 0;
}

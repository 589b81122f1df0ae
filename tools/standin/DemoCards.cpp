/*
 * Answers the two ice-breaker card requests from one question table read once at install.
 * readTable turns the file into a JSON object, textOf and numberOf pull typed fields with empty or
 * zero fallbacks, and CardQuestions draws a random entry from a named list and shapes it into the
 * reply. Both handlers share one CardQuestions through a shared_ptr, so they use the same table
 * and the same random generator.
 */
#include "tools/standin/DemoCards.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

// Anything that does not parse to an object, a missing file included, logs a warning and yields an
// empty object, so later lookups simply miss.
Json readTable(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    Json table = platform::parseJson(text.str());
    if (table.is_discarded() || !table.is_object()) {
        platform::debugLog(platform::LogLevel::Warning, "standin: %s is not a question table", path.c_str());
        return Json::object();
    }
    return table;
}

// A non-object entry, or a member that is missing or not a string, gives an empty string instead
// of throwing.
std::string textOf(const Json& entry, const char* key)
{
    auto it = entry.is_object() ? entry.find(key) : entry.end();
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Same fallback for integer members: anything else reads as 0.
int64_t numberOf(const Json& entry, const char* key)
{
    auto it = entry.is_object() ? entry.find(key) : entry.end();
    return it != entry.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

// A random entry of one list of the table, made into a card reply.
struct CardQuestions {
    Json table;
    // Only the random draw needs the lock: the table is filled before the handlers are set and is
    // only read afterwards.
    std::mutex mutex;
    std::mt19937 random{std::random_device{}()};

    Json reply(const char* list, int64_t topicType)
    {
        auto it = table.find(list);
        // The empty check also keeps size() - 1 below from wrapping around to a huge bound.
        if (it == table.end() || !it->is_array() || it->empty()) {
            return {{"success", 0}, {"code", 0}, {"message", "暂无题目"}, {"data", nullptr}};
        }
        Json entry;
        {
            std::lock_guard lock(mutex);
            // The draw is uniform over every index, e.g. a list of 4 entries gives 0 to 3 with
            // equal chance; the entry is copied so the lock covers only the draw.
            entry = (*it)[std::uniform_int_distribution<size_t>(0, it->size() - 1)(random)];
        }
        // An entry without question text counts as no question at all and gets the same failure
        // reply.
        if (textOf(entry, "topicQuestion").empty()) {
            return {{"success", 0}, {"code", 0}, {"message", "暂无题目"}, {"data", nullptr}};
        }
        Json data = {{"remark", ""},
                     {"status", 1},
                     {"topicSubType", 0},
                     {"topicQuestion", textOf(entry, "topicQuestion")},
                     {"lastUpdateTime", 0},
                     {"topicId", numberOf(entry, "topicId")},
                     {"topicAnswer", textOf(entry, "topicAnswer")},
                     {"createTime", 0},
                     {"topicType", topicType}};
        return {{"success", 1}, {"code", 1}, {"message", ""}, {"height", 0}, {"width", 0}, {"data", data}};
    }
};

}  // namespace

void installDemoCards(StandinService& service)
{
    auto questions = std::make_shared<CardQuestions>();
    questions->table = readTable(service.demoFolder() + "/topic/questions.json");
    // "not" draws from the list "topics" with topicType 1, and "has" draws from "games" with
    // topicType 2.
    service.setHandler("topic/topicRand/not",
                       [questions](const ServiceRequest&, Json& reply) { reply = questions->reply("topics", 1); });
    service.setHandler("topic/topicRand/has",
                       [questions](const ServiceRequest&, Json& reply) { reply = questions->reply("games", 2); });
}

}  // namespace standin

/*
 * Maps the "forum/counts" reply onto ForumModel and its countsData record, and looks up a
 * section's post count by number. One table of member pointers lists the fifteen "type<N>Counts"
 * fields in section order. That table both registers their JSON keys in the schema and lets
 * countsOfSection pick a field by index. fromJson leaves any envelope it returns with a non-null
 * data record.
 */
#include "circles/records/ForumModel.h"

#include <array>

#include "platform/core/ModelMapper.h"

namespace {

using CountsField = std::string countsData::*;

// Position i holds the field of section i + 1, so this order must follow the section numbers. The
// array's size bounds countsOfSection.
constexpr std::array<CountsField, 15> kCounts = {
    &countsData::type1Counts,  &countsData::type2Counts,  &countsData::type3Counts,  &countsData::type4Counts,
    &countsData::type5Counts,  &countsData::type6Counts,  &countsData::type7Counts,  &countsData::type8Counts,
    &countsData::type9Counts,  &countsData::type10Counts, &countsData::type11Counts, &countsData::type12Counts,
    &countsData::type13Counts, &countsData::type14Counts, &countsData::type15Counts,
};

}  // namespace

std::string countsData::countsOfSection(int64_t forumType) const
{
    // Numbers outside 1..15 (0, negatives, 16 and above) give "0" instead of indexing past the
    // table.
    if (forumType < 1 || forumType > int64_t(kCounts.size())) {
        return "0";
    }
    // Section 3, for example, reads kCounts[2], which is type3Counts.
    const std::string& text = this->*kCounts[size_t(forumType - 1)];
    return text.empty() ? "0" : text;
}

const platform::ModelSchema<countsData>& countsData::schema()
{
    using M = countsData;
    // A lambda builds the schema because the counts properties are added in a loop before the key
    // table is set. The lambda still runs only once.
    static const auto s = [] {
        auto schema = platform::ModelSchema<M>()
                          .property("ID", &M::ID)
                          .property("type1", &M::type1)
                          .property("type8", &M::type8)
                          .property("type6", &M::type6)
                          .property("countDay", &M::countDay)
                          .property("time", &M::time)
                          .property("type4", &M::type4)
                          .property("type2", &M::type2)
                          .property("type9", &M::type9)
                          .property("type7", &M::type7)
                          .property("type5", &M::type5)
                          .property("type3", &M::type3)
                          .property("type10", &M::type10)
                          .property("type11", &M::type11)
                          .property("type12", &M::type12)
                          .property("type13", &M::type13)
                          .property("type14", &M::type14)
                          .property("type15", &M::type15);
        for (size_t i = 0; i < kCounts.size(); ++i) {
            // i = 0..14 gives the keys "type1Counts" to "type15Counts", each bound to the field at
            // the same index.
            schema.property("type" + std::to_string(i + 1) + "Counts", kCounts[i]);
        }
        schema.keyTable({{"ID", "id"}});
        return schema;
    }();
    return s;
}

const platform::ModelSchema<ForumModel>& ForumModel::schema()
{
    using M = ForumModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("data", &M::data)
                              .property("message", &M::message)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

std::shared_ptr<ForumModel> ForumModel::fromJson(const platform::Json& reply)
{
    auto envelope = platform::modelFromJson<ForumModel>(reply);
    // When "data" is missing or cannot be mapped, the field is left null. An empty countsData
    // replaces it, so data can be read without a null check and every section reads as "0".
    if (envelope && !envelope->data) {
        envelope->data = std::make_shared<countsData>();
    }
    return envelope;
}

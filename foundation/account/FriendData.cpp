/*
 * Maps the friend record, the one-record reply envelope and the list reply envelope to and from
 * JSON through platform ModelSchema. Each class names its members under their JSON keys once, and
 * jsonFromModel and modelFromJson read that schema for dictionary, fromDictionary and fromReply.
 * Records pass this way between the service replies and the rows of the follow cache tables.
 */
#include "foundation/account/FriendData.h"

#include "platform/core/ModelMapper.h"

// Defaulted here rather than in the header, because the header sees only forward declarations of
// the JSON and model types while labels holds a list of JSON values.
FriendData::FriendData() = default;
FriendData::~FriendData() = default;
FriendData::FriendData(const FriendData&) = default;
FriendData::FriendData(FriendData&&) noexcept = default;
FriendData& FriendData::operator=(const FriendData&) = default;
FriendData& FriendData::operator=(FriendData&&) noexcept = default;

const platform::ModelSchema<FriendData>& FriendData::schema()
{
    // Built once on first use; a function-local static is initialised thread-safely, so concurrent
    // first calls share one schema. The strings are the JSON keys, so renaming a C++ member does
    // not change the key it is read from or written to.
    static const auto s = platform::ModelSchema<FriendData>()
                              .property("gender", &FriendData::gender)
                              .property("userName", &FriendData::userName)
                              .property("realName", &FriendData::realName)
                              .property("hxKey", &FriendData::hxKey)
                              .property("message", &FriendData::message)
                              .property("userImg", &FriendData::userImg)
                              .property("img", &FriendData::img)
                              .property("tel", &FriendData::tel)
                              .property("ranking", &FriendData::ranking)
                              .property("pomar", &FriendData::pomar)
                              .property("occupation", &FriendData::occupation)
                              .property("signature", &FriendData::signature)
                              .property("labels", &FriendData::labels)
                              .property("attentionCount", &FriendData::attentionCount)
                              .property("fansCount", &FriendData::fansCount)
                              .property("birthday", &FriendData::birthday)
                              .property("age", &FriendData::age)
                              .property("constellation", &FriendData::constellation)
                              .property("emotionStage", &FriendData::emotionStage);
    return s;
}

// The follow cache stores this dictionary as a row, and recordsOf reads such rows back through
// fromDictionary.
platform::Json FriendData::dictionary() const
{
    return platform::jsonFromModel(*this);
}

std::shared_ptr<FriendData> FriendData::fromDictionary(const platform::Json& dictionary)
{
    return platform::modelFromJson<FriendData>(dictionary);
}

const platform::ModelSchema<FriendInfo>& FriendInfo::schema()
{
    // The envelope carries its record under "data" as a FriendDataPtr; the TvTools callers treat a
    // null pointer there as a reply without a record.
    static const auto s = platform::ModelSchema<FriendInfo>()
                              .property("code", &FriendInfo::code)
                              .property("success", &FriendInfo::success)
                              .property("data", &FriendInfo::data)
                              .property("message", &FriendInfo::message)
                              .property("height", &FriendInfo::height)
                              .property("width", &FriendInfo::width);
    return s;
}

std::shared_ptr<FriendInfo> FriendInfo::fromReply(const platform::Json& reply)
{
    return platform::modelFromJson<FriendInfo>(reply);
}

const platform::ModelSchema<FriendArrInfo>& FriendArrInfo::schema()
{
    // The list envelope maps "data" to a list of FriendDataPtr. TvTools checks beforehand that
    // every element is an object, so a malformed list never reaches this mapping.
    static const auto s = platform::ModelSchema<FriendArrInfo>()
                              .property("code", &FriendArrInfo::code)
                              .property("success", &FriendArrInfo::success)
                              .property("message", &FriendArrInfo::message)
                              .property("data", &FriendArrInfo::data)
                              .property("height", &FriendArrInfo::height)
                              .property("width", &FriendArrInfo::width);
    return s;
}

std::shared_ptr<FriendArrInfo> FriendArrInfo::fromReply(const platform::Json& reply)
{
    return platform::modelFromJson<FriendArrInfo>(reply);
}

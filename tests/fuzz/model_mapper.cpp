// The model mapper on every record type the program maps: any JSON reply is
// mapped without a crash or undefined behaviour, a reply given up to the
// mapper (texts moved out) gives the same record as a copied one, and the
// mapped record writes back as JSON that dumps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "chat/model/ChatTopicModel.h"
#include "chat/model/topicModel.h"
#include "circles/floor/FloorDetailModel.h"
#include "circles/floor/FloorReplyDetailModel.h"
#include "circles/notices/FloorfrList.h"
#include "circles/notices/ForumNoticeDataModel.h"
#include "circles/notices/ForumNoticeModel.h"
#include "circles/notices/QvCheckFloorDetailModel.h"
#include "circles/notices/QvNoticeData.h"
#include "circles/notices/frmFloorInnerData.h"
#include "circles/records/FloorDataModel.h"
#include "circles/records/FloorImgsModel.h"
#include "circles/records/FloorReplyModel.h"
#include "circles/records/ForumFloorModel.h"
#include "circles/records/ForumListDataModel.h"
#include "circles/records/ForumListModel.h"
#include "circles/records/ForumModel.h"
#include "foundation/account/FriendData.h"
#include "friends/records/ShowModel.h"
#include "home/models/H5GameData.h"
#include "home/models/H5GameModel.h"
#include "home/models/HolidayDataModel.h"
#include "home/models/HolidayModel.h"
#include "home/models/MoreWalkLifeData.h"
#include "home/models/MoreWalkLifeModel.h"
#include "home/records/AudioModel.h"
#include "home/records/QSAudioDataModel.h"
#include "impressions/RegionModels.h"
#include "impressions/older/ImpressionHeadInfoModel.h"
#include "impressions/older/QSImpressionHeadData.h"
#include "impressions/questionnaire/RecommendModel.h"
#include "impressions/records/QSFriendInfoModel.h"
#include "impressions/records/QSImpressionFriendModel.h"
#include "news/records/CommunityModel.h"
#include "news/records/NewsOffLineModel.h"
#include "news/records/Pomaruser.h"
#include "news/records/QSImpressionDataModel.h"
#include "news/records/QSImpressionReplyDataModel.h"
#include "news/records/QSImpressionReplyModel.h"
#include "news/records/ReplyRichModel.h"
#include "news/records/newsDataModel.h"
#include "news/records/newsReplyMutualList.h"
#include "news/records/replyInnerModel.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ModelMapper.h"
#include "profile/album/AlbumModel.h"
#include "profile/album/PhotoAlbumCommentInfoModel.h"
#include "profile/album/PhotoAlbumInfoModel.h"
#include "profile/album/QSPhotoAlbumsModel.h"
#include "profile/album/commentDataModel.h"
#include "profile/album/dataModel.h"
#include "profile/certification/AuthenticationDataModel.h"
#include "profile/certification/AuthenticationModel.h"
#include "profile/member/UserData.h"
#include "profile/member/UserModel.h"
#include "profile/member/labelsListModel.h"
#include "profile/pickers/CareerDataModel.h"
#include "profile/pickers/CareerModel.h"
#include "profile/pickers/ChildrenModel.h"
#include "profile/pickers/LabelModel.h"
#include "profile/records/DataModel.h"

namespace {

// Prints both written forms with the type's implementation-defined typeid name before aborting, so
// a crash report shows which of the many mapped types differed.
template <class T>
void mismatch(const std::string& copied, const std::string& moved)
{
    std::fprintf(stderr, "%s from a copied reply: %s\nfrom a reply given up: %s\n", typeid(T).name(), copied.c_str(),
                 moved.c_str());
    std::abort();
}

template <class T>
std::string written(const std::shared_ptr<T>& record)
{
    return record ? platform::jsonFromModel(*record).dump() : std::string("<none>");
}

// One record type: the reply as a record and as a list of records, from a
// copy and from a reply given up.
template <class T>
void mapBothWays(const platform::Json& json)
{
    // The first call gets the const reply and the second a fresh temporary copy, which as an
    // rvalue lets the mapper move texts out of it. Both must write back to the same dump.
    const std::string copied = written(platform::modelFromJson<T>(json));
    const std::string moved = written(platform::modelFromJson<T>(platform::Json(json)));
    if (copied != moved) {
        mismatch<T>(copied, moved);
    }
    // The list form is checked by size first, then element by element. A differing count aborts
    // without printing, as there is no single pair to show.
    const auto list = platform::modelsFromJson<T>(json);
    const auto movedList = platform::modelsFromJson<T>(platform::Json(json));
    if (list.size() != movedList.size()) {
        std::abort();
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (written(list[i]) != written(movedList[i])) {
            mismatch<T>(written(list[i]), written(movedList[i]));
        }
    }
}

// Fold over the comma operator: calls mapBothWays for each listed type, left to right, on the same
// reply.
template <class... T>
void mapAll(const platform::Json& json)
{
    (mapBothWays<T>(json), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser runs once per process and installs a log sink that drops every
    // message, so mapping warnings do not flood the fuzzer output.
    static const bool quiet = (platform::setLogSink([](const std::string&) {}), true);
    (void)quiet;
    // Parses with no callback and with exceptions off, so malformed input gives a discarded value
    // instead of throwing. Such input is not mapped at all.
    const platform::Json json = platform::Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    // foundation
    mapAll<FriendData, FriendInfo, FriendArrInfo>(json);
    // circles
    mapAll<FloorDataModel, FloorImgsModel, FloorReplyModel, ForumFloorModel, ForumListDataModel, ForumListModel,
           ForumModel, countsData, FloorDetailModel, FloorReplyDetailModel, FloorfrList, ForumNoticeDataModel,
           ForumNoticeModel, QvCheckFloorDetailModel, QvNoticeData, frmFloorInnerData>(json);
    // chat
    mapAll<ChatTopicModel, topicModel>(json);
    // friends
    mapAll<ShowModel>(json);
    // home
    mapAll<AudioModel, QSAudioDataModel, H5GameData, H5GameModel, HolidayDataModel, HolidayModel, MoreWalkLifeData,
           MoreWalkLifeModel>(json);
    // impressions
    mapAll<ProvinceModel, CityModel, DistrictModel, ImpressionHeadInfoModel, QSImpressionHeadData, RecommendModel,
           QSFriendInfoModel, QSImpressionFriendModel>(json);
    // news
    mapAll<CommunityModel, NewsOffLineModel, Pomaruser, QSImpressionDataModel, QSImpressionReplyDataModel,
           QSImpressionReplyModel, ReplyRichModel, newsDataModel, newsReplyMutualList, replyInnerModel>(json);
    // profile
    mapAll<AlbumModel, PhotoAlbumCommentInfoModel, PhotoAlbumInfoModel, QSPhotoAlbumsModel, commentDataModel,
           dataModel, AuthenticationDataModel, AuthenticationModel, UserData, UserModel, labelsListModel,
           CareerDataModel, CareerModel, ChildrenModel, LabelModel, DataModel>(json);
    // FriendData also has its own dictionary reader and writer besides the mapper; a record it
    // reads is written back and dumped.
    if (auto record = FriendData::fromDictionary(json)) {
        (void)record->dictionary().dump();
    }
    // libFuzzer expects 0 here; every failure above is reported through abort instead.
    return 0;
}

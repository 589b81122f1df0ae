#include "profile/album/commentDataModel.h"

#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/text/IsolatedText.h"
#include "platform/core/ModelMapper.h"

const platform::ModelSchema<commentDataModel>& commentDataModel::schema()
{
    using M = commentDataModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("gender", &M::gender)
                              .property("userName", &M::userName)
                              .property("hxKey", &M::hxKey)
                              .property("message", &M::message)
                              .property("userImg", &M::userImg)
                              .property("ranking", &M::ranking)
                              .property("pomar", &M::pomar);
    return s;
}

std::shared_ptr<commentDataModel> commentDataModel::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<commentDataModel>(dictionary);
}

std::string commentDataModel::displayText() const
{
    return isolatedText(userName) + ": " +
           isolatedText(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(message));
}

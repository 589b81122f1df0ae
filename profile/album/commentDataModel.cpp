/*
 * Maps one comment's JSON to commentDataModel and builds the line a comment row shows. shownName
 * cuts the user name to the room left on the first row. displayText joins that name through ": "
 * with the message, after turning the message's emoji codes into system emoji.
 */
#include "profile/album/commentDataModel.h"

#include "foundation/controls/NameLabel.h"
#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/text/IsolatedText.h"
#include "foundation/text/TvUtilities.h"
#include "platform/core/ModelMapper.h"
#include "profile/album/dataModel.h"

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

const platform::Font& commentDataModel::lineFont()
{
    // The font is made once and is the same 15-point system font that dataModel measures comment
    // blocks with, so the measured height follows what is drawn.
    static const platform::Font font = platform::Font::systemFont(15);
    return font;
}

std::string commentDataModel::shownName() const
{
    // The name and its ": " stay on the line's first row, whatever the name's length.
    const double room = dataModel::textWidth() - 20 - TvCaculateWidthOrHeight::getWidth(": ", lineFont(), 20);
    return nameFittingWidth(userName, lineFont(), room);
}

std::string commentDataModel::displayText() const
{
    // The ": " is added between the two isolated parts, so it belongs to neither of them.
    return isolatedText(shownName()) + ": " +
           isolatedText(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(message));
}

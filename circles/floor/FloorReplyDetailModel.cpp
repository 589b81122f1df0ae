/*
 * Decodes the envelope of a floor's sub-replies. Through the schema, the "data" list goes to
 * setData, which drops null entries and sums a measured height for the lines. The page later adds
 * that height to the row.
 */
#include "circles/floor/FloorReplyDetailModel.h"

#include <algorithm>

#include "foundation/text/TvUtilities.h"
#include "platform/core/ModelMapper.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Window.h"

std::string FloorReplyDetailModel::measuredText(const FloorDetailModel& reply)
{
    // This is measured with "回复" and the full-width colon even for a reply with no addressee, so
    // the height is an estimate, not the drawn line's own height.
    return reply.userName + "回复" + reply.toUserName + "：" + reply.content;
}

double FloorReplyDetailModel::lineShare(double measured)
{
    // A single line stays as measured, and anything taller gets 10 more. For example, 18 stays 18,
    // while 40 becomes 50.
    return measured > kOneLineLimit ? measured + kTallLineExtra : measured;
}

void FloorReplyDetailModel::setData(std::vector<FloorDetailModelPtr> replies)
{
    data = std::move(replies);
    data.erase(std::remove(data.begin(), data.end(), nullptr), data.end());
    // The width is read from the screen at the moment of decoding; a later change of screen size
    // does not re-measure. On a 375-wide screen the text is measured 285 wide.
    const float width = float(ui::Screen::bounds().width() - kMeasureInset);
    const platform::Font font = platform::Font::systemFont(kMeasureFontSize);
    double total = 0;
    for (const auto& reply : data) {
        // For example, lines measured at 18 and 40 add (18 + 5) + (50 + 5) = 78.
        total += lineShare(TvCaculateWidthOrHeight::getHeight(measuredText(*reply), font, width)) + kLineGap;
    }
    replyViewHeight = total;
}

const platform::ModelSchema<FloorReplyDetailModel>& FloorReplyDetailModel::schema()
{
    using M = FloorReplyDetailModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("message", &M::message)
                              .property("data", &M::data, &M::setData)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

std::shared_ptr<FloorReplyDetailModel> FloorReplyDetailModel::fromJson(const platform::Json& reply)
{
    // The whole reply is decoded, and "data" is mapped through setData, so replyViewHeight is set
    // by the time this returns.
    return platform::modelFromJson<FloorReplyDetailModel>(reply);
}

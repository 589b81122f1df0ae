/*
 * Maps a floor dictionary onto FloorDataModel and derives the floor row's heights as the mapping
 * fills "content" and "imgs" through their setters. The text height is put off: a lazy holder
 * keeps the text column's width and measures only when contentHeight is called. The picture row's
 * height is worked out at once from the screen width.
 */
#include "circles/records/FloorDataModel.h"

#include <algorithm>

#include "foundation/text/TvUtilities.h"
#include "platform/core/ModelMapper.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Window.h"

void FloorDataModel::setContent(std::string text)
{
    content = std::move(text);
    // The holder is reset with the screen width less kTextColumnInset (90), so a 375-point screen
    // gives a 285-point column. Resetting also drops any height measured for a previous text.
    contentHeight_.reset(ui::Screen::bounds().width() - kTextColumnInset);
    // An empty text is given height 0 at once, so it is never measured.
    if (content.empty()) {
        contentHeight_.set(0);
    }
}

double FloorDataModel::contentHeight() const
{
    return contentHeight_.get([this](double width) {
        return TvCaculateWidthOrHeight::getHeight(content, platform::Font::systemFont(14), float(width));
    });
}

void FloorDataModel::setImgs(std::vector<FloorImgsModelPtr> pictures)
{
    imgs = std::move(pictures);
    // Null entries are removed, so every kept picture can be dereferenced by the row.
    imgs.erase(std::remove(imgs.begin(), imgs.end(), nullptr), imgs.end());
    // Three squares across the picture row: a 375-point screen gives (375 − 148) / 3 ≈ 75.7. With
    // no pictures there is no picture row.
    photoViewHeight = imgs.empty() ? 0 : (ui::Screen::bounds().width() - kPictureRowInset) / 3;
}

const platform::ModelSchema<FloorDataModel>& FloorDataModel::schema()
{
    using M = FloorDataModel;
    // "content" and "imgs" are mapped through their setters, so decoding a floor also sets up its
    // heights.
    static const auto s = platform::ModelSchema<M>()
                              .property("headImg", &M::headImg)
                              .property("pomar", &M::pomar)
                              .property("ID", &M::ID)
                              .property("floorReplyTimes", &M::floorReplyTimes)
                              .property("content", &M::content, &M::setContent)
                              .property("status", &M::status)
                              .property("host", &M::host)
                              .property("userId", &M::userId)
                              .property("createTime", &M::createTime)
                              .property("frmList", &M::frmList)
                              .property("userName", &M::userName)
                              .property("floor", &M::floor)
                              .property("imgs", &M::imgs, &M::setImgs)
                              .property("forumId", &M::forumId)
                              .property("phone", &M::phone)
                              .keyTable({{"ID", "id"}});
    return s;
}

std::shared_ptr<FloorDataModel> FloorDataModel::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<FloorDataModel>(dictionary);
}

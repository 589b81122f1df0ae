/*
 * Works out a post's measures from a 720 × 1280 design scaled to the current screen, and maps a
 * post's JSON. The text and comment setters store their value and reset a lazy height to the width
 * to measure at. The height getters measure on their first call and return the cached value
 * afterwards. setImgs instead computes the picture grid's height at once from the address count.
 */
#include "profile/album/dataModel.h"

#include "foundation/text/TvUtilities.h"
#include "platform/core/ModelMapper.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Window.h"

double dataModel::screenWidth()
{
    return ui::Screen::bounds().width();
}

double dataModel::screenHeight()
{
    return ui::Screen::bounds().height();
}

double dataModel::margin()
{
    return 30 * screenWidth() / 720;
}

double dataModel::textWidth()
{
    const double w = screenWidth();
    // For a width of 360: 360 − 30 = 330 points.
    return w - 60 * w / 720;
}

double dataModel::tile()
{
    const double w = screenWidth();
    // The three tiles share the text width less two 15/720 gaps. For a width of 360: (360 − 30 −
    // 15) / 3 = 105.
    return (w - 60 * w / 720 - 30 * w / 720) / 3;
}

double dataModel::tileGap()
{
    return 15 * screenWidth() / 720;
}

double dataModel::designY(double designHeight)
{
    return designHeight * screenHeight() / 1280;
}

double dataModel::commentTextHeight(const std::string& text)
{
    // The text is measured at textWidth − 20, the same width setComment gives the comment block,
    // and in the same 15-point font.
    return TvCaculateWidthOrHeight::getHeight(text, platform::Font::systemFont(15), float(textWidth() - 20));
}

void dataModel::setContent(std::string text)
{
    content = std::move(text);
    // The width is taken from the screen now; the height is measured later at this width, whatever
    // the screen is when it is first asked for.
    contentHeight_.reset(textWidth());
}

double dataModel::contentViewHeight() const
{
    return contentHeight_.get([this](double width) {
        return TvCaculateWidthOrHeight::getHeight(content, platform::Font::systemFont(16), float(width));
    });
}

void dataModel::setImgs(std::vector<std::string> addresses)
{
    imgs = std::move(addresses);
    const size_t n = imgs.size();
    const double t = tile();
    // One to three addresses take one row, four to six take two, and any larger count takes three,
    // with design padding of 30, 50 or 70. For example, 5 addresses on 360 × 640 with a 105-point
    // tile give 2 × 105 + 25 = 235.
    if (n == 0) {
        photoViewHeight = 0;
    } else if (n <= 3) {
        photoViewHeight = t + designY(30);
    } else if (n <= 6) {
        photoViewHeight = 2 * t + designY(50);
    } else {
        photoViewHeight = 3 * t + designY(70);
    }
}

void dataModel::setComment(std::vector<commentDataModelPtr> comments)
{
    comment = std::move(comments);
    commentHeight_.reset(textWidth() - 20);
    if (comment.empty()) {
        // An empty list gets its height of 0 set at once, without waiting to be measured.
        commentHeight_.set(0);
    }
}

double dataModel::commentViewHeight() const
{
    return commentHeight_.get([this](double width) {
        const platform::Font font = platform::Font::systemFont(15);
        double height = 0;
        for (const auto& c : comment) {
            // A null entry adds only the 7-point spacing. Two comments each measuring 18 points
            // give (18 + 7) × 2 = 50.
            height += (c ? TvCaculateWidthOrHeight::getHeight(c->displayText(), font, float(width)) : 0) + 7;
        }
        return height;
    });
}

const platform::ModelSchema<dataModel>& dataModel::schema()
{
    using M = dataModel;
    // The three setters are handed to the mapper, so mapping runs their height work. keyTable
    // reads JSON "id" into Id.
    static const auto s = platform::ModelSchema<M>()
                              .property("Id", &M::Id)
                              .property("content", &M::content, &M::setContent)
                              .property("imgs", &M::imgs, &M::setImgs)
                              .property("comment", &M::comment, &M::setComment)
                              .property("star", &M::star)
                              .property("hasStar", &M::hasStar)
                              .property("createTime", &M::createTime)
                              .keyTable({{"Id", "id"}});
    return s;
}

std::shared_ptr<dataModel> dataModel::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<dataModel>(dictionary);
}

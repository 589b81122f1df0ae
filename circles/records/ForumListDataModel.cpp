/*
 * Derives a topic's layout numbers as it is mapped from a list reply, and keeps its reply count
 * current. The mapping fills "content" and "imgs" through the setters. The first setter resets a
 * lazy height for the list text's column width. The second fixes each picture's ratio and both
 * picture heights at once. contentHeight measures the emoji-converted text only when it is first
 * asked for. addReplies rewrites replyTimes in place as floors are added or removed.
 */
#include "circles/records/ForumListDataModel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/text/TvUtilities.h"
#include "platform/core/ModelMapper.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Window.h"

void ForumListDataModel::addReplies(int64_t delta)
{
    int64_t count = 0;
    const char* text = replyTimes.c_str();
    char* end = nullptr;
    // errno is cleared so that an out-of-range value (ERANGE from strtoll) can be told apart from
    // an error left over from earlier.
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    // Only a leading decimal number above zero counts. An empty text, letters, an overflow or a
    // value of zero or less all count as 0.
    if (end != text && errno == 0 && parsed > 0) {
        count = parsed;
    }
    // The result is clamped at zero: "12" with −1 gives "11", and "abc" with −1 gives "0".
    replyTimes = std::to_string(std::max<int64_t>(0, count + delta));
}

void ForumListDataModel::setContent(std::string text)
{
    content = std::move(text);
    // The list text column is the screen width less 10 and 40, so a 375-point screen gives 325.
    contentHeight_.reset(ui::Screen::width() - 10 - 40);
}

double ForumListDataModel::contentHeight() const
{
    return contentHeight_.get([this](double width) {
        // The text is measured after emoji codes become emoji, so the height matches what the row
        // shows.
        double height =
            TvCaculateWidthOrHeight::getHeight(shownContent(), platform::Font::systemFont(14), float(width));
        // A height above kOneLineLimit (22) counts as more than one line and is capped. A 40-point
        // measure becomes min(50, 32) = 32, while a 20-point measure stays 20.
        if (height > kOneLineLimit) {
            height = std::min(height + 10, kTwoLineHeight);
        }
        return height;
    });
}

void ForumListDataModel::setImgs(std::vector<FloorImgsModelPtr> pictures)
{
    imgs = std::move(pictures);
    // Entries the mapping could not build are dropped, so every entry is a picture.
    imgs.erase(std::remove(imgs.begin(), imgs.end(), nullptr), imgs.end());
    if (imgs.empty()) {
        photoViewHeight = 0;
        detailPhotosViewHeight = 0;
        return;
    }
    const double w = ui::Screen::width();
    // Three thumbnails with two 4-point gaps: a 375-point screen gives (375 − 58) / 3 ≈ 105.7.
    photoViewHeight = (w - 10 - 40 - 8) / 3;
    double sum = 0;
    for (const auto& picture : imgs) {
        // A picture that lacks a height or a width gets ratio 1 and is laid out as a square,
        // avoiding a division by zero.
        picture->ratio = picture->height != 0 && picture->width != 0 ? picture->height / picture->width : 1;
        // On the topic page each picture spans the screen less 30. An 800-wide, 400-high picture
        // on a 375-point screen gives 0.5 × 345 = 172.5.
        sum += picture->ratio * (w - 30);
    }
    // imgs is not empty here, so size() − 1 cannot wrap. Two pictures add one 12-point gap.
    detailPhotosViewHeight = sum + kDetailPhotoGap * double(imgs.size() - 1);
}

const platform::ModelSchema<ForumListDataModel>& ForumListDataModel::schema()
{
    using M = ForumListDataModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("anonymous", &M::anonymous)
                              .property("top", &M::top)
                              .property("ID", &M::ID)
                              .property("topTime", &M::topTime)
                              .property("content", &M::content, &M::setContent)
                              .property("recommend", &M::recommend)
                              .property("imgs", &M::imgs, &M::setImgs)
                              .property("forumType", &M::forumType)
                              .property("replyTimes", &M::replyTimes)
                              .property("img", &M::img)
                              .property("userId", &M::userId)
                              .property("createTime", &M::createTime)
                              .property("title", &M::title)
                              .property("frList", &M::frList)
                              .property("userName", &M::userName)
                              .property("headImg", &M::headImg)
                              .property("pomar", &M::pomar)
                              .property("nice", &M::nice)
                              .property("indexImg", &M::indexImg)
                              .property("phone", &M::phone)
                              .keyTable({{"ID", "id"}});
    return s;
}

std::shared_ptr<ForumListDataModel> ForumListDataModel::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<ForumListDataModel>(dictionary);
}

std::string ForumListDataModel::shownTitle() const
{
    return ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(title);
}

std::string ForumListDataModel::shownContent() const
{
    return ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(content);
}

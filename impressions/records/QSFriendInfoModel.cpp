/*
 * Decodes an impression record from JSON through a property schema and keeps the label height of
 * its introduction, measured lazily at a width fixed when the text is set. Decoding writes the
 * introduction through setIntroduction, so each decoded record carries the screen width of that
 * moment; a row then reads introHeight or estimatedIntroHeight. toNewsDataModelWithFriendInfoModel
 * copies part of the record into a news item and its author for the detail page.
 */
#include "impressions/records/QSFriendInfoModel.h"

#include "foundation/text/TvUtilities.h"
#include "platform/core/ModelMapper.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Window.h"

void QSFriendInfoModel::setIntroduction(const std::string& text)
{
    // The check compares addresses, not contents: an equal text held in another string still
    // resets the measurement.
    if (&text == &introduction) {
        return;
    }
    introduction = text;
    // On a 375-point-wide screen the height is later measured at 349 points.
    introHeight_.reset(ui::Screen::bounds().width() - 26);
}

double QSFriendInfoModel::introHeight() const
{
    // The lambda gets the width stored by the last reset, not the screen's current one, so a later
    // change of screen width leaves the result alone until the introduction is set again.
    return introHeight_.get([this](double width) {
        return TvCaculateWidthOrHeight::getHeight(introduction, platform::Font::systemFont(12), float(width));
    });
}

double QSFriendInfoModel::estimatedIntroHeight() const
{
    // Before any measurement this is 0 for an empty introduction, or else one line of the 12-point
    // system font, so rows not yet shown reserve a single line.
    return introHeight_.valueOr(introduction.empty() ? 0 : platform::Font::systemFont(12).lineHeight());
}

const platform::ModelSchema<QSFriendInfoModel>& QSFriendInfoModel::schema()
{
    using M = QSFriendInfoModel;
    // Built once, on the first call. Only introduction is written through a setter, so decoding
    // also resets the width its height is measured at.
    static const auto s = platform::ModelSchema<M>()
                              .property("source", &M::source)
                              .property("reporter", &M::reporter)
                              .property("click", &M::click)
                              .property("impressType", &M::impressType)
                              .property("title", &M::title)
                              .property("url", &M::url)
                              .property("status", &M::status)
                              .property("img", &M::img)
                              .property("pomar", &M::pomar)
                              .property("replyTimes", &M::replyTimes)
                              .property("impressEditId", &M::impressEditId)
                              .property("userImg", &M::userImg)
                              .property("occupation", &M::occupation)
                              .property("star", &M::star)
                              .property("recommend", &M::recommend)
                              .property("introduction", &M::introduction, &M::setIntroduction)
                              .property("createTime", &M::createTime)
                              .property("userAge", &M::userAge)
                              .property("remark", &M::remark)
                              .property("userName", &M::userName)
                              .property("content", &M::content)
                              .property("hxKey", &M::hxKey)
                              .property("isLike", &M::isLike);
    return s;
}

std::shared_ptr<QSFriendInfoModel> QSFriendInfoModel::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<QSFriendInfoModel>(dictionary);
}

newsDataModelPtr toNewsDataModelWithFriendInfoModel(const QSFriendInfoModel& model)
{
    // status, recommend, createTime, userAge, content and isLike are not carried over, and neither
    // is the measured introduction height: only the text is copied.
    auto item = std::make_shared<newsDataModel>();
    item->star = model.star;
    item->img = model.img;
    item->introduction = model.introduction;
    item->ID = model.impressEditId;
    item->replyTimes = model.replyTimes;
    item->title = model.title;
    item->type = model.impressType;
    item->click = model.click;
    item->url = model.url;

    auto author = std::make_shared<Pomaruser>();
    author->gender = model.reporter;
    author->userName = model.userName;
    author->userImg = model.userImg;
    author->hxKey = model.hxKey;
    author->signature = model.occupation;
    author->message = model.remark;
    author->ranking = model.source;
    author->pomar = model.pomar;
    item->poMarUser = std::move(author);
    return item;
}

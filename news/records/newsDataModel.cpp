/*
 * Declares how a news item maps to and from the service's JSON, and builds one from a decoded
 * dictionary.
 */
#include "news/records/newsDataModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<newsDataModel>& newsDataModel::schema()
{
    using M = newsDataModel;
    // The key table renames one property only, reading and writing ID under "id"; every other key
    // is the property's own name, and poMarUser maps through the author schema.
    static const auto s = platform::ModelSchema<M>()
                              .property("star", &M::star)
                              .property("img", &M::img)
                              .property("introduction", &M::introduction)
                              .property("ID", &M::ID)
                              .property("replyTimes", &M::replyTimes)
                              .property("title", &M::title)
                              .property("type", &M::type)
                              .property("click", &M::click)
                              .property("poMarUser", &M::poMarUser)
                              .property("url", &M::url)
                              .property("indexImg", &M::indexImg)
                              .keyTable({{"ID", "id"}});
    return s;
}

std::shared_ptr<newsDataModel> newsDataModel::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<newsDataModel>(dictionary);
}

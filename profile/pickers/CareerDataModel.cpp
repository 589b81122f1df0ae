/*
 * Turns an occupation-category JSON dictionary into a CareerDataModel, using a schema that binds
 * each JSON key to a member. The children are filled as nested occupation models. The schema is
 * built on first use and reused for every conversion.
 */
#include "profile/pickers/CareerDataModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<CareerDataModel>& CareerDataModel::schema()
{
    using M = CareerDataModel;
    // A function-local static, so the language ensures it is built once, even across threads. The
    // member ID reads the JSON key "id" through the key table; every other member reads the key of
    // its own name.
    static const auto s = platform::ModelSchema<M>()
                              .property("checked", &M::checked)
                              .property("ID", &M::ID)
                              .property("createDate", &M::createDate)
                              .property("url", &M::url)
                              .property("seat", &M::seat)
                              .property("occId", &M::occId)
                              .property("title", &M::title)
                              .property("code", &M::code)
                              .property("pcode", &M::pcode)
                              .property("text", &M::text)
                              .property("expanded", &M::expanded)
                              .property("icon", &M::icon)
                              .property("children", &M::children)
                              .property("leaf", &M::leaf)
                              .property("showName", &M::showName)
                              .property("treepath", &M::treepath)
                              .keyTable({{"ID", "id"}});
    return s;
}

std::shared_ptr<CareerDataModel> CareerDataModel::fromJson(const platform::Json& dictionary)
{
    // The mapping follows schema().
    return platform::modelFromJson<CareerDataModel>(dictionary);
}

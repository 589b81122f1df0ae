/*
 * Gives the author record the key schema that maps it to and from JSON.
 */
#include "news/records/Pomaruser.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<Pomaruser>& Pomaruser::schema()
{
    using M = Pomaruser;
    // Built once on the first call; every key is the property's own name, with gender and ranking
    // as numbers and the rest as text.
    static const auto s = platform::ModelSchema<M>()
                              .property("gender", &M::gender)
                              .property("userName", &M::userName)
                              .property("hxKey", &M::hxKey)
                              .property("signature", &M::signature)
                              .property("message", &M::message)
                              .property("userImg", &M::userImg)
                              .property("ranking", &M::ranking)
                              .property("pomar", &M::pomar);
    return s;
}

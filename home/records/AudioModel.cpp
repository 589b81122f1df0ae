/*
 * Maps title, img and url of a broadcast; isSelected is not mapped, so replies never set it.
 */
#include "home/records/AudioModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<AudioModel>& AudioModel::schema()
{
    using M = AudioModel;
    static const auto s =
        platform::ModelSchema<M>().property("title", &M::title).property("img", &M::img).property("url", &M::url);
    return s;
}

/*
 * Maps a "broadcast/files" reply onto QSAudioDataModel. modelFromJson turns any reply into a
 * usable envelope that has only non-null records.
 */
#include "home/records/QSAudioDataModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<QSAudioDataModel>& QSAudioDataModel::schema()
{
    using M = QSAudioDataModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("message", &M::message)
                              .property("data", &M::data)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

std::shared_ptr<QSAudioDataModel> QSAudioDataModel::modelFromJson(const platform::Json& reply)
{
    auto model = platform::modelFromJson<QSAudioDataModel>(reply);
    if (!model) {
        // A reply the mapper cannot read yields an empty envelope: code 0, success false and no
        // records.
        model = std::make_shared<QSAudioDataModel>();
    }
    // A list with nulls in it keeps only its records.
    std::erase(model->data, nullptr);
    // For example, a list of [a, null, b] comes back as [a, b].
    return model;
}

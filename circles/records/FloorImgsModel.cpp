/*
 * Maps one picture dictionary's two addresses, its size and its ratio onto FloorImgsModel. The
 * schema is built once, on first use, and renames no key.
 */
#include "circles/records/FloorImgsModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<FloorImgsModel>& FloorImgsModel::schema()
{
    static const auto s = platform::ModelSchema<FloorImgsModel>()
                              .property("originalImg", &FloorImgsModel::originalImg)
                              .property("miniImg", &FloorImgsModel::miniImg)
                              .property("height", &FloorImgsModel::height)
                              .property("width", &FloorImgsModel::width)
                              .property("ratio", &FloorImgsModel::ratio);
    return s;
}

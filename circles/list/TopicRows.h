#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"

namespace circles {

// Where the topic `topicId` that a topic page deleted is listed now: at
// `row` when it is still there, else wherever it moved, else nowhere.
std::optional<size_t> rowOfDeletedTopic(const std::vector<ForumListDataModelPtr>& topics, int64_t row,
                                        int64_t topicId);

// A topic's id for merging pages ("" for none).
inline std::string topicId(const ForumListDataModelPtr& topic)
{
    return topic ? std::to_string(topic->ID) : std::string();
}

}  // namespace circles

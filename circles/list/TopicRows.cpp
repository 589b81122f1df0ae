#include "circles/list/TopicRows.h"

#include <algorithm>

namespace circles {

std::optional<size_t> rowOfDeletedTopic(const std::vector<ForumListDataModelPtr>& topics, int64_t row,
                                        int64_t topicId)
{
    auto matches = [topicId](const ForumListDataModelPtr& topic) { return topic && topic->ID == topicId; };
    if (row >= 0 && size_t(row) < topics.size() && matches(topics[size_t(row)])) {
        return size_t(row);
    }
    auto it = std::find_if(topics.begin(), topics.end(), matches);
    if (it == topics.end()) {
        return std::nullopt;
    }
    return size_t(it - topics.begin());
}

}  // namespace circles

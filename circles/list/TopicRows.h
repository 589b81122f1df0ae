#pragma once

#include <cstdint>
#include <string>

#include "circles/records/ForumListDataModel.h"
#include "foundation/controls/ListPager.h"
#include "platform/ui/TableView.h"

namespace circles {

using TopicPager = ListPager<ForumListDataModelPtr>;

// A topic's id for merging pages ("" for none).
inline std::string topicId(const ForumListDataModelPtr& topic)
{
    return topic ? std::to_string(topic->ID) : std::string();
}

// How the topic lists read a reply: a successful one whose "data" is a list
// (possibly empty) brings its topics; anything else no page.
const PageRules<ForumListDataModelPtr>& topicPages();

// What the forum tab's lists show of a page's answer: the topics that came,
// the service's word on a refusal, the failure's description.
void showTopicPage(const PageAnswer& answer, ui::TableView& table);

// The topic `topicId` that a topic page deleted leaves the list, its row
// going from `section` of `table`; nothing when it is not listed (any more).
void removeDeletedTopic(TopicPager& pager, ui::TableView& table, int section, int64_t topicId);

}  // namespace circles

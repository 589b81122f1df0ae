#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "circles/list/TopicRows.h"
#include "circles/records/ForumListDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ViewController.h"

// What the section list and a member's topics share.
namespace section_topics {

// Pushes the topic page for `topic` on `screen`'s navigation container with
// the title and section; `row` and `refresh` only when given (the page then
// calls `refresh` with the row of a topic the user deleted there).
void openTopic(ui::ViewController& screen, const ForumListDataModelPtr& topic, const std::string& title,
               int64_t forumType, std::optional<int64_t> row, std::function<void(int64_t row)> refresh);

// Pushes the topic page ("主题帖") of the topic at `row` of `pager`'s rows;
// should the member delete it there, it leaves the list (its row going from
// `section` of `table`, which the screen holds with the pager).
void openListedTopic(ui::ViewController& screen, circles::TopicPager& pager, ui::TableView& table, int section,
                     int64_t row, int64_t forumType);

// Shows what an answer without a page says: the service's word on a
// refusal (or the bad-reply hint), the hint of a failure. Whether a page came.
bool hintUnlessPage(const PageAnswer& answer);

// A page of topics as the lists read it: the topics of a successful reply
// whose "data" is a list (possibly empty); nothing, with `hint` set to what
// the user is told, for an unsuccessful reply or one without a list.
std::optional<std::vector<ForumListDataModelPtr>> topicsOf(const platform::Json& reply, std::string& hint);

// A failed request's hint: the description of a reply that was not JSON;
// nothing for a failure of the network itself.
std::optional<std::string> failureHint(const platform::HttpError& error);

}  // namespace section_topics

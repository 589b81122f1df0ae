#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

// A page of topics as the lists read it: the topics of a successful reply
// whose "data" is a list (possibly empty); nothing, with `hint` set to what
// the user is told, for an unsuccessful reply or one without a list.
std::optional<std::vector<ForumListDataModelPtr>> topicsOf(const platform::Json& reply, std::string& hint);

// A failed request's hint: the description of a reply that was not JSON;
// nothing for a failure of the network itself.
std::optional<std::string> failureHint(const platform::HttpError& error);

}  // namespace section_topics

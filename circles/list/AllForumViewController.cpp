/*
 * Sets up the all-topics page's request: the sections and sort are set once in prepare, then each
 * page is sent as an ordered list of one-key objects carrying those values, the page number and
 * the page size.
 */
#include "circles/list/AllForumViewController.h"

#include <cstdio>

#include "platform/core/Json.h"

PostButtonPlacement& AllForumViewController::placement()
{
    // One placement for every instance of this page class, made on the first call.
    static PostButtonPlacement shared;
    return shared;
}

void AllForumViewController::prepare()
{
    char sections[64];
    std::snprintf(sections, sizeof sections, "%s,%s,%s,%s,%s", "10", "11", "12", "13", "14");
    forumType = sections;
    sort = 2;
}

PageRequest AllForumViewController::loadData(const PageTicket& page)
{
    return requestTopics("forum/allTypeList", platform::Json::array({
                                                  {{"forumType", forumType}},
                                                  {{"sort", sort}},
                                                  {{"page", page.page()}},
                                                  {{"pageSize", kPageSize}},
                                              }));
}

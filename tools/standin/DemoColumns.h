#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "tools/standin/DemoNews.h"

namespace standin {

class DemoWorld;
class StandinService;

// How many items each demo column has: two pages of 20, then an empty page.
inline constexpr int kDemoColumnItems = 40;
inline constexpr int kDemoBannerItems = 3;

// The items the column and headline lists add to the demo items: the
// slow-life articles from 305, the interviews from 203, the headlines from
// 102 and the three banner items 151 to 153. Their pictures are those of the
// demo items; their pages are served by installDemoColumns.
const std::vector<DemoNewsItem>& demoColumnItems();

// The column of a kind in list order: the demo items of that kind, then the added ones.
std::vector<const DemoNewsItem*> demoColumn(DemoNewsKind kind);
// An item as the column and headline lists send it (headlines carry a kind
// with a tag picture, 20 to 25).
platform::Json demoColumnRecord(const DemoNewsItem& item, const DemoWorld& world);

// Answers the slow-life column "news/sd/list", the interview column
// "news/qanto/list", the headlines "news/n/list" (pages of "pageSize") and
// the banner "news/r/list"; serves the pages of the added items.
void installDemoColumns(StandinService& service, std::shared_ptr<DemoWorld> world);

}  // namespace standin

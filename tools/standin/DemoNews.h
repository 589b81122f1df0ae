#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"

namespace standin {

class DemoWorld;
class StandinService;

// The kinds of demo items.
enum class DemoNewsKind { Headline, Interview, SlowLife, Impression, Subject };

// One demo item: a news article, an interview, a slow-life article or an
// impression. Its web page is a file below the service host
// ("files/news/<page>.html"), its picture "pictures/news/<page>.png".
struct DemoNewsItem {
    DemoNewsKind kind = DemoNewsKind::Headline;
    int64_t id = 0;            // the item id (an impression's impressEditId)
    std::string page;          // file name without extension
    std::string title;
    std::string introduction;
    std::vector<std::string> paragraphs;  // the page's text
    int star = 0;              // likes when the run starts
    int replyTimes = 0;
    int64_t click = 0;
    std::string authorPomar;   // interviews and impressions: a demo member
    std::string authorRemark;  // the line under the author's name
    int impressType = 0;       // impressions: 10 in person, otherwise online
};

// Every demo item, in a fixed order.
const std::vector<DemoNewsItem>& demoNewsItems();
// A demo item or an item the column lists add (DemoColumns.h).
const DemoNewsItem* demoNewsItem(DemoNewsKind kind, int64_t id);

// Addresses on the service host.
std::string demoNewsPageURL(const DemoNewsItem& item);
std::string demoNewsPictureURL(const DemoNewsItem& item);
// The item's web page as HTML (what the page file holds).
std::string demoNewsPageHtml(const DemoNewsItem& item);

// The likes of an item now: those it started with and those `world` added.
int demoLikesOf(const DemoNewsItem& item, const DemoWorld& world);
// The comments the item has now (its comment list), or its own count before any list is made.
int demoCommentsOf(const DemoNewsItem& item, const DemoWorld& world);
// Whether `member` has liked the item (each member likes an item once).
bool demoLikedBy(const std::string& member, const DemoNewsItem& item, const DemoWorld& world);

// An item as the news lists send it (a `newsDataModel` object), with its
// likes and its author as `world` knows them now.
platform::Json demoNewsRecord(const DemoNewsItem& item, const DemoWorld& world);

// Answers "news/star" and "impressApi/star" (the first like of the member
// behind the request raises the item's count, kept by `world`; a second one
// is refused with kDemoAlreadyLiked, an unknown id with "内容不存在") and
// "share/out", the report of a share the member made: "shareType" 1
// (kDemoShareTypeWrong), "shareWith" the target's code 1 to 5
// (kDemoShareTargetWrong) and "typeId" an item of any kind ("内容不存在");
// kept in the world's store, part "shares", one row a member, item and
// target counting her shares. Each acts for the member of the token (any
// other request is refused with StandinService::kLoginFirst). The column
// lists are answered by installDemoColumns.
void installDemoNews(StandinService& service, std::shared_ptr<DemoWorld> world);
inline constexpr const char* kDemoShareTypeWrong = "分享类型不正确";
inline constexpr const char* kDemoShareTargetWrong = "分享平台不正确";

}  // namespace standin

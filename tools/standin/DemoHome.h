#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "tools/standin/DemoNews.h"

namespace standin {

class DemoWorld;
class StandinService;

// One picture of the demo home tab, below the service host's pictures at
// "pictures/home/<name>.png"; the generator draws exactly these.
struct DemoHomePicture {
    std::string name;
    int width = 0;
    int height = 0;
};
const std::vector<DemoHomePicture>& demoHomePictures();

// The subjects, newest first (ids from 601): forty-five of them, so the
// subjects list pages twice and ends on a short third page. Each has its
// web page ("files/news/subject-<id>.html"), one of six pictures, likes
// and comments as a news item.
const std::vector<DemoNewsItem>& demoSubjectItems();
// A subject as "news/dissertation" sends it (a `newsDataModel` object), with its likes now.
platform::Json demoSubjectRecord(const DemoNewsItem& subject, const DemoWorld& world);
std::string demoSubjectPictureURL(const DemoNewsItem& subject);
std::string demoSubjectPageHtml(const DemoNewsItem& subject);

// The festival gift page, on the service's web host.
inline constexpr const char* kFestivalGiftPath = "/a2a/h/i/pomar/h5_festival";
const std::string& festivalGiftPageHtml();

// The next festival for a moment (milliseconds since 1970): dated `daysAhead`
// days after that moment's local date, at noon, named with that date.
platform::Json demoNextFestival(int64_t nowMilliseconds, int daysAhead);

// Answers the home tab's loads: "festival/next" (a festival a few days after
// today), "newsmoreimg/newsmoreimg" (the more tile's picture),
// "news/dissertation" (subjects whose title holds "queryData", paged),
// the subjects' pages, and the loads
// no screen starts, "h5game/list" and "broadcast/files". Serves the gift page
// too. The slow-life articles, "news/sd/list", are the column's.
void installDemoHome(StandinService& service, std::shared_ptr<DemoWorld> world);

}  // namespace standin

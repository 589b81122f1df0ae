#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"

namespace standin {

class StandinService;

// One picture of the demo home tab, below the service host's pictures at
// "pictures/home/<name>.png"; the generator draws exactly these.
struct DemoHomePicture {
    std::string name;
    int width = 0;
    int height = 0;
};
const std::vector<DemoHomePicture>& demoHomePictures();

// The festival gift page, on the service's web host.
inline constexpr const char* kFestivalGiftPath = "/a2a/h/i/pomar/h5_festival";
const std::string& festivalGiftPageHtml();

// The next festival for a moment (milliseconds since 1970): dated `daysAhead`
// days after that moment's local date, at noon, named with that date.
platform::Json demoNextFestival(int64_t nowMilliseconds, int daysAhead);

// Answers the home tab's loads: "festival/next" (a festival a few days after
// today), "newsmoreimg/newsmoreimg" (the more tile's picture),
// "news/dissertation" (subjects, paged and searched by title), and the loads
// no screen starts, "h5game/list" and "broadcast/files". Serves the gift page
// too. The slow-life articles, "news/sd/list", are the column's.
void installDemoHome(StandinService& service);

}  // namespace standin

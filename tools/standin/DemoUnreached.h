#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"

namespace standin {

class DemoWorld;
class StandinService;

// One broadcast of the demo service, newest first: the three of the home
// header, then the past ones.
struct DemoBroadcast {
    std::string title;
    std::string picture;  // address below the service host
    std::string audio;    // address below the service host
};

// How many broadcasts the demo service has: pages of 10 give two full pages
// and a short third.
inline constexpr int kDemoBroadcastCount = 23;
const std::vector<DemoBroadcast>& demoBroadcasts();

// The discover feed's items: the newest interview, the newest slow-life
// article, then the headlines, each as the news lists send it.
platform::Json demoFeedItems(const DemoWorld& world);

// Answers the loads of the screens that no screen opens (the runner reaches
// them by name): "broadcast/files" pages of every broadcast (replacing the
// home's three-broadcast answer; the header's page of 20 shows the newest
// twenty) and the discover feed "news/o/index2". Serves the past broadcasts'
// audio and pictures, each at an address of its own. Call after
// installDemoHome and before the service starts.
void installDemoUnreached(StandinService& service, std::shared_ptr<DemoWorld> world);

}  // namespace standin

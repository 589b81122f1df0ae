#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "tools/standin/DemoNews.h"

namespace standin {

class DemoWorld;
class StandinService;

// How many impressions the list holds for each gender: two full pages of 20
// and a short last page.
inline constexpr int kDemoImpressionsPerGender = 47;

// The impressions of the impression list, women (reporter 2) first from id
// 601, then men (reporter 1) from 701; their pictures are those of the demo items.
const std::vector<DemoNewsItem>& demoListImpressions();

// The demo member a listed impression is about ("" when it is about someone
// who is no demo member): its name, age and occupation are the member's.
std::string demoImpressionMember(const DemoNewsItem& item);

// Answers "impressApi/news/mergeList" by "gender" (1 men, 2 women; pages of
// "pageSize"; a demo member shown by the member's facts in `world`, with the
// likes `world` added) and "impressApi/applyStatus" (each member's state,
// below); serves the pages of the listed impressions.
void installDemoImpressions(StandinService& service, std::shared_ptr<DemoWorld> world);

// Answers "impressApi/add", the questionnaire's application: refused with
// "请填写你的名字" without a "userName" and with "请上传照片" without "imgs";
// every field held to its bound (DemoTextBounds: the name, the places, the
// answers and each personality answer's question), the birthday a date
// "yyyy-MM-dd", weight and height whole numbers from 0 to
// kDemoBodyMeasureLimit, the photos the member's own uploads, at most
// kDemoApplicationPhotos of them; otherwise accepted, and the member (the
// one `world` finds for the request) is noted in `world` as having applied,
// the application kept with it: the questionnaire's fields alone.
void installDemoImpressionApplication(StandinService& service, std::shared_ptr<DemoWorld> world);
inline constexpr int64_t kDemoBodyMeasureLimit = 999;
inline constexpr const char* kDemoBodyMeasureWrong = "请填写正确的身高体重";
inline constexpr size_t kDemoApplicationPhotos = 12;
inline constexpr const char* kDemoApplicationPhotosTooMany = "照片不能超过12张";
// The application state "impressApi/applyStatus" answers for a member: 0
// before applying, 1 after an application `world` keeps; two demo members
// answer the other states: one was turned down (2), one is approved (3, with
// his own impression).
inline constexpr const char* kDemoTurnedDownMember = "100003";
inline constexpr const char* kDemoApprovedMember = "100004";
int64_t demoApplicationState(const std::string& pomar, const DemoWorld& world);
// The whole reply for the member `pomar`.
platform::Json demoApplicationStateReply(const std::string& pomar, const DemoWorld& world);

}  // namespace standin

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/standin/DemoNews.h"

namespace standin {

class StandinService;
struct ServiceRequest;

// How many impressions the list holds for each gender: two full pages of 20
// and a short last page.
inline constexpr int kDemoImpressionsPerGender = 47;

// The impressions of the impression list, women (reporter 2) first from id
// 601, then men (reporter 1) from 701; their pictures are those of the demo items.
const std::vector<DemoNewsItem>& demoListImpressions();

// Answers "impressApi/news/mergeList" by "gender" (1 men, 2 women; pages of
// "pageSize") and "impressApi/applyStatus" (the demo member has not applied);
// serves the pages of the listed impressions.
void installDemoImpressions(StandinService& service);

// The members who sent an impression application ("impressApi/add") during
// this run; the application state answers from it.
void noteImpressionApplication(const std::string& pomar);
bool hasImpressionApplication(const std::string& pomar);

// Answers "impressApi/add", the questionnaire's application: refused with
// "请填写你的名字" without a "userName" and with "请上传照片" without "imgs";
// otherwise accepted, and the member (`memberOf` the request) is noted as
// having applied. Installing it forgets the applications noted before, so
// every service started begins with nobody having applied.
void installDemoImpressionApplication(StandinService& service,
                                      std::function<std::string(const ServiceRequest& request)> memberOf);

}  // namespace standin

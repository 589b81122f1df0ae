#pragma once

#include <string>
#include <vector>

#include "tools/standin/DemoNews.h"

namespace standin {

class StandinService;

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

}  // namespace standin

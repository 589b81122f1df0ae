#pragma once

#include <memory>

namespace standin {

class DemoWorld;
class StandinService;

// How many applicants each gender filter of the neighbour list holds: two
// full pages of 10 and a short last page.
inline constexpr int kDemoApplicantsPerFilter = 24;
// The applicant whose impression was withdrawn: liking it is refused.
inline constexpr const char* kDemoWithdrawnImpressionId = "600";

// The older impression screens' replies: the members who applied for an
// impression ("impressApi/i1/otherApplyUsers", pages by "page", "pageSize" and
// "gender": 0 or none any, 1 men, 2 women), the carousel's impressions
// ("impressApi/i1/index") and the showcase items by "gender"
// ("impressApi/show2", each with its "id"). The applicants are the listed
// impressions, whose likes "impressApi/star" answers; an impression of a
// demo member shows the member's name, age and occupation as `world` knows them.
void installDemoOlderImpressions(StandinService& service, std::shared_ptr<DemoWorld> world);

}  // namespace standin

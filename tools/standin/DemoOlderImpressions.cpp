/*
 * Answers the older impression endpoints (applicant lists, the carousel and the showcase) from the
 * impression-list items whose authorPomar holds a gender code. applicantOf turns one such item
 * into an applicant record, deriving a member number, picture, age and occupation from the item
 * id. It then lets the world's member named by demoImpressionMember override the name, age and
 * occupation. applicants builds a filter's list and page cuts it to the requested page. showItemOf
 * reshapes an applicant record for the showcase. Like and comment counts come from DemoWorld
 * through the DemoNews helpers.
 */
#include "tools/standin/DemoOlderImpressions.h"

#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "tools/standin/DemoImpressions.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoNews.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoRequestNumbers.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {

namespace {

using platform::Json;

const char* const kOccupations[] = {"设计师", "护士", "产品经理", "教师", "摄影师", "工程师", "厨师", "医生"};
// The demo items' pictures the applicants' impressions show.
const char* const kApplicantPictures[] = {"impression-501", "impression-502", "interview-201", "interview-202",
                                          "slowlife-301",   "slowlife-302",   "slowlife-303",  "slowlife-304"};
const char* const kStorySuffix = "的故事，还在继续。";

// The member an impression is about: the name its page tells the story of.
std::string applicantName(const DemoNewsItem& item)
{
    // The name is the second paragraph with kStorySuffix cut off. The line must be strictly longer
    // than the suffix, so a line that is only the suffix falls back to the default name.
    if (item.paragraphs.size() > 1) {
        const std::string& line = item.paragraphs[1];
        const std::string suffix = kStorySuffix;
        if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return line.substr(0, line.size() - suffix.size());
        }
    }
    return "邻友";
}

// The applicants of one gender ("1" men, "2" women), in the order they applied.
std::vector<const DemoNewsItem*> impressionsOf(const std::string& gender)
{
    std::vector<const DemoNewsItem*> items;
    for (const auto& item : demoListImpressions()) {
        // After the cap of kDemoApplicantsPerFilter is reached, the scan goes on but adds nothing,
        // so the earliest items in list order are kept.
        if (item.authorPomar == gender && int(items.size()) < kDemoApplicantsPerFilter) {
            items.push_back(&item);
        }
    }
    return items;
}

// `viewer`: the member the record is sent to, whose like it shows.
Json applicantOf(const DemoNewsItem& item, const DemoWorld& world, const std::string& viewer)
{
    const bool women = item.authorPomar == "2";
    // Women are counted from id 601 and men from 701. For example, id 603 gives index 2 and member
    // number "300002"; id 702 gives index 1 and "400001".
    const int64_t index = item.id - (women ? 601 : 701);
    const std::string pomar = std::to_string((women ? 300000 : 400000) + index);
    DemoNewsItem picture;
    // Men's pictures are offset by three so the two genders differ at the same index: woman index
    // 2 gets "interview-201" and man index 2 gets "slowlife-302". Only the page field of the
    // picture item matters here.
    picture.page = kApplicantPictures[size_t(index + (women ? 0 : 3)) % std::size(kApplicantPictures)];
    // Derived values: index 2 gives age "26" (24 plus 2) and the third occupation. "reporter" is 2
    // for women and 1 for men.
    Json applicant = {{"impressEditId", std::to_string(item.id)},
            {"title", item.title},
            {"introduction", item.introduction},
            {"img", demoNewsPictureURL(picture)},
            {"url", demoNewsPageURL(item)},
            {"star", std::to_string(demoLikesOf(item, world))},
            {"isLike", demoLikedBy(viewer, item, world)},
            {"replyTimes", std::to_string(demoCommentsOf(item, world))},
            {"click", item.click},
            {"impressType", item.impressType},
            {"remark", item.authorRemark},
            {"userName", applicantName(item)},
            {"userAge", std::to_string(24 + index % 8)},
            {"occupation", kOccupations[size_t(index) % std::size(kOccupations)]},
            {"pomar", pomar},
            {"hxKey", demoHxKey(pomar)},
            {"reporter", women ? 2 : 1},
            {"source", 1},
            {"status", 1}};
    // A known member replaces name and age; her occupation is used only when it is not empty.
    if (const auto member = world.member(demoImpressionMember(item))) {
        applicant["userName"] = member->userName;
        applicant["userAge"] = member->age;
        if (!member->occupation.empty()) {
            applicant["occupation"] = member->occupation;
        }
    }
    return applicant;
}

// The applicants a filter lists: one gender, or both taking turns.
std::vector<Json> applicants(const std::string& gender, const DemoWorld& world, const std::string& viewer)
{
    std::vector<Json> out;
    // Any other gender value, including an empty one, lists both genders in turn.
    if (gender == "1" || gender == "2") {
        for (const auto* item : impressionsOf(gender)) {
            out.push_back(applicantOf(*item, world, viewer));
        }
    } else {
        const auto women = impressionsOf("2");
        const auto men = impressionsOf("1");
        // Women lead and each is followed by the man at the same position. Men beyond the number
        // of women listed are left out, and the size check runs only before each woman.
        for (size_t i = 0; int(out.size()) < kDemoApplicantsPerFilter && i < women.size(); ++i) {
            out.push_back(applicantOf(*women[i], world, viewer));
            if (i < men.size()) {
                out.push_back(applicantOf(*men[i], world, viewer));
            }
        }
        // The third applicant's impression was withdrawn since it was listed.
        if (out.size() > 2) {
            out[2]["impressEditId"] = kDemoWithdrawnImpressionId;
        }
    }
    return out;
}

Json page(const std::vector<Json>& all, const ServiceRequest& request, int64_t defaultSize)
{
    // The slice bounds come from demoPage's first and last for the list's size, with defaultSize
    // applied when the request does not choose a page size.
    const DemoPage wanted = demoPage(request, defaultSize);
    Json data = Json::array();
    for (size_t i = wanted.first(all.size()); i < wanted.last(all.size()); ++i) {
        data.push_back(all[i]);
    }
    return {{"code", 1}, {"success", 1}, {"message", ""}, {"data", std::move(data)}};
}

// One showcase item: an applicant's impression under its "id".
Json showItemOf(const Json& applicant)
{
    // leadingNumber reads the numeric start of the impression id, giving 0 when there is none.
    // "click" and "gender" are turned into strings taken from the record's number fields.
    return {{"id", leadingNumber(applicant["impressEditId"].get<std::string>(), 0)},
            {"title", applicant["title"]},
            {"img", applicant["img"]},
            {"url", applicant["url"]},
            {"star", applicant["star"]},
            {"replyTimes", applicant["replyTimes"]},
            {"click", std::to_string(applicant["click"].get<int64_t>())},
            {"introduction", applicant["introduction"]},
            {"occupation", applicant["occupation"]},
            {"gender", std::to_string(applicant["reporter"].get<int64_t>())},
            {"userName", applicant["userName"]},
            {"hxKey", applicant["hxKey"]},
            {"signature", applicant["remark"]},
            {"message", applicant["remark"]},
            {"userImg", applicant["img"]},
            {"pomar", applicant["pomar"]},
            {"ranking", "1"},
            {"type", "1"}};
}

}  // namespace

void installDemoOlderImpressions(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    service.setHandler("impressApi/i1/otherApplyUsers", [world](const ServiceRequest& request, Json& reply) {
        // Registered with setHandler rather than setMemberHandler; the viewer only decides which
        // likes the records show. Pages default to 10 records.
        reply = page(applicants(request.parameter("gender"), *world, world->memberOf(request)), request, 10);
    });
    service.setHandler("impressApi/i1/index", [world](const ServiceRequest& request, Json& reply) {
        // The carousel shows the newest impressions of both genders.
        std::vector<Json> featured;
        const std::string viewer = world->memberOf(request);
        const auto women = impressionsOf("2");
        const auto men = impressionsOf("1");
        // Takes the newest pairs from the end of each list, up to three, limited by the shorter
        // list. For example, 5 women and 2 men give 4 records, newest first, each woman before a
        // man.
        for (size_t i = 0; i < 3 && i < women.size() && i < men.size(); ++i) {
            featured.push_back(applicantOf(*women[women.size() - 1 - i], *world, viewer));
            featured.push_back(applicantOf(*men[men.size() - 1 - i], *world, viewer));
        }
        reply = page(featured, request, 5);
    });
    service.setHandler("impressApi/show2", [world](const ServiceRequest& request, Json& reply) {
        Json data = Json::array();
        for (const auto& applicant : applicants(request.parameter("gender"), *world, world->memberOf(request))) {
            // The showcase is not paged: it keeps at most 8 items and skips the withdrawn entry.
            if (data.size() < 8 && applicant["impressEditId"] != kDemoWithdrawnImpressionId) {
                data.push_back(showItemOf(applicant));
            }
        }
        reply = {{"code", 1}, {"success", 1}, {"message", ""}, {"data", std::move(data)}};
    });
}

}  // namespace standin

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <set>

#include "platform/graphics/Image.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoImpressions.h"
#include "tools/standin/DemoQuestionnaire.h"

using platform::Json;

namespace {

using DemoQuestionnaireTest = DemoServiceFixture;

// Gathers the text field `key` of each element, in order. An element without that key gives "", so
// a missing name shows up in a comparison instead of throwing.
std::vector<std::string> names(const Json& data, const char* key)
{
    std::vector<std::string> out;
    for (const auto& element : data) {
        out.push_back(element.value(key, std::string()));
    }
    return out;
}

// Each kind of value finds a few members, the same ones every time, never
// the demo account; the documented values find nobody; anything but exactly
// one known parameter is refused.
TEST_F(DemoQuestionnaireTest, SameValueMembersByParameter)
{
    // Each parameter is posted alone with a value some demo members share, since two known
    // parameters together are refused further down.
    const std::pair<const char*, const char*> finding[] = {{"birthday", "1993-05-20"},
                                                           {"constellation", "魔蝎座"},
                                                           {"nowHome", "浙江省+杭州市+西湖区"},
                                                           {"familyHome", "北京市+市辖区+东城区"},
                                                           {"single", "1"}};
    for (const auto& [parameter, value] : finding) {
        SCOPED_TRACE(parameter);
        const Json reply = post("impressApi/dynamicParamQuery", {{parameter, value}});
        ASSERT_EQ(reply.value("success", 0), 1);
        const Json& data = reply.at("data");
        ASSERT_TRUE(data.is_array());
        // The answer is a small group: from three to five members inclusive.
        EXPECT_GE(data.size(), 3u);
        EXPECT_LE(data.size(), 5u);
        const auto pomars = names(data, "pomar");
        // A set of the member numbers as large as the list means no member was returned twice.
        EXPECT_EQ(std::set<std::string>(pomars.begin(), pomars.end()).size(), pomars.size());
        // "10086" is the demo account's number, which must never be offered to itself.
        EXPECT_EQ(std::count(pomars.begin(), pomars.end(), "10086"), 0);
        for (const auto& member : data) {
            EXPECT_FALSE(member.value("userImg", std::string()).empty());
            EXPECT_FALSE(member.value("userName", std::string()).empty());
        }
        // Repeating the identical query must give the identical data, so the selection does not
        // change from call to call.
        EXPECT_EQ(post("impressApi/dynamicParamQuery", {{parameter, value}}).at("data"), data);
    }

    // Values no member shares; an empty result is still a success (flag 1) with an empty array,
    // not a refusal.
    const std::pair<const char*, const char*> lonely[] = {{"birthday", standin::kDemoLonelyBirthday},
                                                          {"constellation", standin::kDemoLonelyConstellation},
                                                          {"single", "0"},
                                                          {"nowHome", "浙江省+温州市+其他"}};
    for (const auto& [parameter, value] : lonely) {
        const Json reply = post("impressApi/dynamicParamQuery", {{parameter, value}});
        EXPECT_EQ(reply.value("success", 0), 1) << parameter;
        EXPECT_EQ(reply.at("data"), Json::array()) << parameter;
    }

    // Three refused field sets: no parameter at all, one unknown parameter ("age"), and two known
    // parameters together.
    for (const auto& fields : {DemoServiceFixture::Fields{}, DemoServiceFixture::Fields{{"age", "30"}},
                               DemoServiceFixture::Fields{{"birthday", "1990-01-01"}, {"single", "1"}}}) {
        const Json reply = post("impressApi/dynamicParamQuery", fields);
        // The default of 1 makes a reply without a success flag fail this check too.
        EXPECT_EQ(reply.value("success", 1), 0);
        EXPECT_EQ(reply.value("message", std::string()), "参数错误");
    }
}

TEST_F(DemoQuestionnaireTest, RegionsOneLevelAtATime)
{
    const Json provinces = post("impressApi/getProvince", {});
    ASSERT_EQ(provinces.value("success", 0), 1);
    // Provinces come back in the service's own order, which is not sorted.
    EXPECT_EQ(names(provinces.at("data"), "provinceName"),
              (std::vector<std::string>{"浙江省", "北京市", "广东省", "台湾省"}));

    // Cities are asked for by province id; each one names that same province id back.
    const Json cities = post("impressApi/getCity", {{"provinceId", "33"}});
    EXPECT_EQ(names(cities.at("data"), "cityName"), (std::vector<std::string>{"杭州市", "宁波市", "温州市"}));
    for (const auto& city : cities.at("data")) {
        EXPECT_EQ(city.value("provinceId", std::string()), "33");
    }
    // The message marks "71" as a province without cities, and "99" matches nothing; both answer
    // an empty array rather than a failure.
    EXPECT_EQ(post("impressApi/getCity", {{"provinceId", "71"}}).at("data"), Json::array())
        << "a province without cities";
    EXPECT_EQ(post("impressApi/getCity", {{"provinceId", "99"}}).at("data"), Json::array());

    const Json districts = post("impressApi/getDistrict", {{"cityId", "3301"}});
    EXPECT_EQ(names(districts.at("data"), "districtName"),
              (std::vector<std::string>{"上城区", "西湖区", "滨江区", "余杭区"}));
    // The district at index 1 has an id that begins with its city's id "3301".
    EXPECT_EQ(districts.at("data").at(1).value("districtId", std::string()), "330102");
    // An empty city id answers an empty array, not an error.
    EXPECT_EQ(post("impressApi/getDistrict", {{"cityId", ""}}).at("data"), Json::array());
}

}  // namespace

namespace {

// The application is refused without a name or photos; otherwise accepted,
// and the member who sent it is noted as having applied.
TEST_F(DemoQuestionnaireTest, TheApplicationIsNotedForItsMember)
{
    // A service that keeps uploads, for the application's photos.
    const std::string state = testing_support::makeTempFolder("questionnaire-state");
    // The service is restarted on a state folder, because without one its handlers keep nothing,
    // uploads included.
    stopService();
    startService(state);
    // A member of its own, so that the demo account's application state stays as it is.
    const Json registered =
        registerAccount("13900139043", "abc123", "林小月");
    ASSERT_EQ(registered.value("success", 0), 1);
    const std::string pomar = registered["data"]["pomar"];
    const std::string token = registered["message"];
    // A 20 by 30 solid-colour JPEG sent three times under the one field "imgs"; the upload reply's
    // message holds the addresses the application must use.
    const std::string photo = platform::Image::solid(platform::Color::rgb(200, 120, 90), {20, 30}, 1)->jpegData(0.9);
    const Json uploaded = postFiles("img/uploads", {}, {{"imgs", photo}, {"imgs", photo}, {"imgs", photo}}, token);
    ASSERT_EQ(uploaded.value("success", 0), 1) << uploaded.dump();
    const std::string photos = uploaded["message"];
    // The name is checked before the photos: a photo with an empty name gets the name message, and
    // a name without "imgs" gets the photo message.
    const Json noName = post("impressApi/add", {{"userName", ""}, {"imgs", "http://x/a.jpg"}}, token);
    EXPECT_EQ(noName.value("success", 1), 0);
    EXPECT_EQ(noName.value("message", std::string()), "请填写你的名字");
    const Json noPhotos = post("impressApi/add", {{"userName", "林小月"}}, token);
    EXPECT_EQ(noPhotos.value("message", std::string()), "请上传照片");
    // Photos are the member's own uploads, never another host's pictures.
    EXPECT_EQ(post("impressApi/add", {{"userName", "林小月"}, {"imgs", "http://x/a.jpg"}}, token).value("success", 1), 0);
    // None of the refused attempts may mark the member as applied.
    EXPECT_FALSE(world_->hasImpressionApplication(pomar));

    const Json accepted = post("impressApi/add",
                               {{"userName", "林小月"},
                                {"birthday", "1993-05-20"},
                                {"imgs", photos},
                                {"weight", "50"},
                                {"height", "165"},
                                {"quest1", "你的性格是怎样呢？#_#乐观开朗 "},
                                {"open", "1"}},
                               token);
    EXPECT_EQ(accepted.value("success", 0), 1);
    EXPECT_TRUE(world_->hasImpressionApplication(pomar));
    // The demo account stays unmarked, since the application was sent with the new member's token.
    EXPECT_FALSE(world_->hasImpressionApplication("10086"));
    // The service is stopped first so its store is closed before the folder is removed.
    stopService();
    std::filesystem::remove_all(state);
}

}  // namespace

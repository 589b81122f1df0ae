// What the stand-in refuses to anyone who sends its requests straight: a
// change without a token it gave, a member's own data to others, uploads it
// cannot check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/graphics/Image.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoCertification.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

namespace fs = std::filesystem;

// The stand-in as the runner starts it, on a state folder of its own.
class StandinGatesTest : public DemoStateFixture {
protected:
    // Every file the service keeps beside its store, by path.
    std::set<std::string> keptFiles() const
    {
        std::set<std::string> files;
        // Walks the whole state folder, subfolders included, and skips every file whose name
        // begins with "world.db", so the store and any companion files sharing that prefix are
        // left to keptRows while uploads and other files show up here.
        for (const auto& entry : fs::recursive_directory_iterator(state_)) {
            // rfind with position 0 can only match at the start, so this is a prefix test:
            // "world.db-wal" is skipped, while "uploads/a.jpg" and "private/x.jpg" are counted.
            if (entry.is_regular_file() && entry.path().filename().string().rfind("world.db", 0) != 0) {
                files.insert(entry.path().string());
            }
        }
        return files;
    }
    std::string get(const std::string& path)
    {
        // Opens a fresh client on the service's local port for each call, with the same generous
        // timeouts the posting helpers use.
        httplib::Client client("127.0.0.1", service_->port());
        waitGenerously(client);
        auto res = client.Get(path.c_str());
        // Only a 200 reply yields its body. Anything else yields the status in angle brackets,
        // such as "<404>", or "<0>" when no reply came, and the tests read a leading "<" as "not
        // found here".
        return res && res->status == 200 ? res->body : std::string("<" + std::to_string(res ? res->status : 0) + ">");
    }
    static std::string pathOf(const std::string& url)
    {
        return url.substr(url.find('/', std::string("http://").size()));
    }
    static std::string picture(int red = 120)
    {
        // A 24 by 18 solid-colour JPEG. Varying `red` gives pictures with different bytes, so two
        // uploads in one test are not the same file.
        return platform::Image::solid(platform::Color::rgb(red, 80, 40), {24, 18}, 1)->jpegData(0.9);
    }
    Json newestTopics(const std::string& token)
    {
        // An empty token reads the list as a visitor would. The tests take element 0 as the topic
        // most recently published.
        return post("forum/allTypeList", {{"forumType", ""}, {"sort", "2"}, {"page", "1"}, {"pageSize", "20"}}, token)
            ["data"];
    }
    // The rows the world's store keeps under `part`, as [id, value] pairs.
    Json keptPart(const char* part) const
    {
        Json rows = Json::array();
        // Reads the store directly rather than through a request, so the probe also sees rows that
        // no reader shows.
        for (const auto& [id, value] : world_->store()->rows(part)) {
            rows.push_back({id, value});
        }
        return rows;
    }
    // The first record of `list` for the member, null when there is none.
    static Json recordOf(const Json& list, const std::string& pomar)
    {
        for (const auto& record : list) {
            // A record without "pomar" reads as "", so it never matches a member number.
            if (record.value("pomar", "") == pomar) {
                return record;
            }
        }
        return nullptr;
    }
};

// A change sent with no token, a made-up one or one built from a member
// number, as anyone could, is refused and changes nothing kept or shown.
TEST_F(StandinGatesTest, AChangeWithoutATokenTheServiceGaveIsRefusedAndChangesNothing)
{
    // Fixes an existing topic's id before any case runs, so the like and floor cases aim at a
    // topic that exists.
    const std::string topic = std::to_string(newestTopics("")[0]["id"].get<int64_t>());
    // The member's own upload, returned in "message". The certification case needs a photo that is
    // hers, so that only the token can make it fail.
    const std::string photo = postFiles("img/upload", {}, {{"img", picture()}}, demoToken())["message"];
    ASSERT_FALSE(photo.empty());
    // `shown` probes what the service shows or keeps for the change, and it is compared before and
    // after each attempt.
    struct Case {
        const char* name;
        const char* path;
        Fields fields;
        std::function<Json()> shown;
    };
    const Case cases[] = {
        {"a like", "forum/star", {{"id", topic}}, [&] { return newestTopics("")[0]["nice"]; }},
        {"a topic", "forum/publish",
         {{"title", "冒名"}, {"content", "冒名发帖"}, {"forumType", "13"}, {"anonymous", "0"}, {"imgs", ""}},
         [&] { return newestTopics("")[0]["id"]; }},
        {"a floor", "forumReply/publish", {{"id", topic}, {"content", "冒名回复"}},
         [&] { return post("forumReply/detailedShow", {{"id", topic}, {"page", "1"}, {"pageSize", "50"}})["data"]; }},
        {"a follow", "attention/add", {{"friend", "100004"}},
         [&] { return post("attention/list", {{"pomar", "10086"}})["data"].size(); }},
        {"a profile field", "home/info/change/userInfo", {{"userName", "冒名者"}},
         [&] { return post("sysUser/allUserInfo", {{"pomar", "10086"}})["data"]["userName"]; }},
        {"a certification", "home/info/change/authentication", {{"realNameUrl", ""}, {"jobUrl", photo}},
         [&] { return post("authentication/self", {}, demoToken())["data"]["jobUrl"]; }},
        {"a feedback", "feedback/add", {{"type", "3"}, {"userName", "林小月"}, {"tel", ""}, {"content", "冒名反馈"}},
         [&] { return keptPart("feedback"); }},
        {"a friend request", "friend/applyRecord", {{"hxKey", standin::demoHxKey("100003")}, {"status", "0"}},
         [&] { return keptPart("friendApplications"); }},
        {"a friend added", "friend/addByKey", {{"hxKey", standin::demoHxKey("100003")}},
         [&] { return keptPart("friendsAdded"); }},
        {"a share", "share/out", {{"shareType", "1"}, {"shareWith", "1"}, {"typeId", "101"}},
         [&] { return keptPart("shares"); }},
    };
    // An empty token, 64 made-up hex characters, a string built from the member number and the
    // bare member number: each is something a caller could send without ever logging in.
    const std::string tokens[] = {"", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
                                  "demo-token-10086", "10086"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json before = c.shown();
        // The snapshot is taken once per case, so all four refused attempts together must leave
        // the store as it was.
        const auto rows = keptRows(state_);
        for (const auto& token : tokens) {
            SCOPED_TRACE("token \"" + token + "\"");
            const Json reply = post(c.path, c.fields, token);
            // The default 1 makes a reply with no "success" field fail as well.
            EXPECT_EQ(reply.value("success", 1), 0);
            EXPECT_EQ(reply.value("message", ""), StandinService::kLoginFirst);
        }
        EXPECT_EQ(keptRows(state_), rows);
        EXPECT_EQ(c.shown(), before);
        // The member herself, logged in, is heard.
        EXPECT_EQ(post(c.path, c.fields, demoToken()).value("success", 0), 1);
        // The probe must notice the real change; otherwise the unchanged probe above would prove
        // nothing. The changes pile up from case to case, and each later probe is read fresh
        // before its case.
        EXPECT_NE(c.shown(), before);
    }
}

// A token is a random value given at each login: nothing in it is the
// member's, and two of them share no pattern; each names its member until
// she has logged in many times since.
TEST_F(StandinGatesTest, TwoLoginsGiveTokensThatShareNoPattern)
{
    // Registering logs the newcomer in: her token comes back in "message" and her member number in
    // data.pomar.
    const Json registered = registerAccount("13900139066", "abc123", "新人");
    ASSERT_EQ(registered.value("success", 0), 1);
    // Two logins to one account, then the tokens of two different members. Any pair showing a
    // shared pattern would fail below.
    const std::string tokens[] = {login("13800138000", "123456"), login("13800138000", "123456"),
                                  registered.value("message", ""), login("13900139066", "abc123")};
    for (size_t i = 0; i < std::size(tokens); ++i) {
        const std::string& token = tokens[i];
        SCOPED_TRACE(token);
        // 32 hex characters carry 128 bits, which is why the length and the hex check are both
        // needed.
        EXPECT_GE(token.size(), 32u) << "at least 128 bits";
        EXPECT_TRUE(std::all_of(token.begin(), token.end(), [](char c) { return std::isxdigit(c) != 0; }));
        EXPECT_EQ(token.find("13800138000"), std::string::npos);
        // Counts the positions where two tokens agree. Random hex agrees at about one position in
        // 16, so two 64-character tokens share about 4, well under the limit of 16.
        for (size_t j = 0; j < i; ++j) {
            size_t same = 0;
            for (size_t k = 0; k < std::min(token.size(), tokens[j].size()); ++k) {
                same += token[k] == tokens[j][k] ? 1 : 0;
            }
            EXPECT_LT(same, token.size() / 4) << "against " << tokens[j];
        }
    }
    // Each of the member's two logins still names her, so a second login does not end the first.
    EXPECT_EQ(world_->memberOfToken(tokens[0]), "10086");
    EXPECT_EQ(world_->memberOfToken(tokens[1]), "10086");
    EXPECT_EQ(world_->memberOfToken(tokens[3]), registered["data"].value("pomar", ""));
    // Kept over a restart.
    restart();
    EXPECT_EQ(world_->memberOfToken(tokens[1]), "10086");
    // Only the latest logins' tokens name the member.
    for (size_t i = 0; i < standin::DemoWorld::kTokensPerMember; ++i) {
        ASSERT_FALSE(login("13800138000", "123456").empty());
    }
    EXPECT_EQ(world_->memberOfToken(tokens[0]), "");
}

// Every reader of member records gives the phone number to its owner only.
TEST_F(StandinGatesTest, AMemberReaderGivesThePhoneNumberOnlyToItsOwner)
{
    // A visitor, another member and a guessable string: none of them owns record 10086.
    const std::string others[] = {"", tokenOf("100002"), "demo-token-10086"};
    for (const auto& reader : demoAccountReaders()) {
        SCOPED_TRACE(reader.path);
        auto record = [&](const std::string& token) {
            const Json data = post(reader.path, reader.fields, token)["data"];
            // Some readers answer with a list, which is searched for member 10086, and others with
            // the record itself.
            return data.is_array() ? recordOf(data, "10086") : data;
        };
        const Json own = record(demoToken());
        // Stops this reader's checks, because the comparisons below need an object.
        ASSERT_TRUE(own.is_object());
        EXPECT_EQ(own.value("tel", ""), "13800138000");
        for (const auto& token : others) {
            SCOPED_TRACE("token \"" + token + "\"");
            const Json seen = record(token);
            ASSERT_TRUE(seen.is_object());
            // The same userName shows that the other caller got this very record, only without its
            // phone number.
            EXPECT_EQ(seen.value("userName", ""), own.value("userName", ""));
            EXPECT_FALSE(seen.contains("tel"));
        }
    }
}

// An anonymous topic is its author's to know: she is told it is hers (her
// delete needs it); the lists and the floor's topic name no author to others.
TEST_F(StandinGatesTest, AnAnonymousTopicNamesItsAuthorOnlyToItsAuthor)
{
    // "anonymous" set to "1" makes this topic anonymous.
    ASSERT_EQ(post("forum/publish",
                   {{"title", "匿名话题"}, {"content", "说点心里话"}, {"forumType", "13"}, {"anonymous", "1"}, {"imgs", ""}},
                   demoToken())
                  .value("success", 0),
              1);
    const std::string topic = std::to_string(newestTopics(demoToken())[0]["id"].get<int64_t>());
    // Another member replies, giving a floor whose topic forum/forumAndFloor returns, which is a
    // third way to see the topic.
    const Json floor = post("forumReply/publish", {{"id", topic}, {"content", "抱抱"}}, tokenOf("100002"));
    ASSERT_EQ(floor.value("success", 0), 1);
    const std::string floorId = std::to_string(floor["data"]["id"].get<int64_t>());
    // The topic as three views show it: the newest list, the list of its type, and the floor's
    // topic.
    auto shown = [&](const std::string& token) {
        std::vector<Json> records = {
            newestTopics(token)[0],
            post("forum/typeList", {{"forumType", "13"}, {"sort", "2"}, {"page", "1"}, {"pageSize", "20"}}, token)
                ["data"][0],
            post("forum/forumAndFloor", {{"forumReplyId", floorId}}, token)["data"],
        };
        return records;
    };
    // The author sees her own number and id beside the anonymous display name, so the client can
    // offer her delete.
    for (const Json& record : shown(demoToken())) {
        EXPECT_EQ(record.value("pomar", ""), "10086");
        EXPECT_EQ(record.value("userId", 0), 10086);
        EXPECT_EQ(record.value("userName", ""), "匿名用户");
    }
    for (const std::string& token : {std::string(), tokenOf("100002"), std::string("demo-token-10086")}) {
        SCOPED_TRACE("token \"" + token + "\"");
        for (const Json& record : shown(token)) {
            // Confirms each view shows the same topic, so the empty fields below cannot come from
            // some other topic.
            EXPECT_EQ(std::to_string(record.value("id", int64_t(0))), topic);
            // The defaults "?" and -1 make a missing field fail: each field must be present and
            // emptied.
            EXPECT_EQ(record.value("pomar", "?"), "");
            EXPECT_EQ(record.value("userId", -1), 0);
            EXPECT_EQ(record.value("headImg", "?"), "");
        }
    }
    // Knowing the topic id is not enough to delete it. Only the author's own token succeeds.
    EXPECT_EQ(post("forum/delForum", {{"forumId", topic}}, tokenOf("100002")).value("success", 1), 0);
    EXPECT_EQ(post("forum/delForum", {{"forumId", topic}}, demoToken()).value("success", 0), 1);
}

// A certification photo has a random name, is told to its owner alone and
// is found at no address one could guess.
TEST_F(StandinGatesTest, ACertificationPhotoIsNotFoundAtAGuessedAddress)
{
    const std::string photo = picture();
    const std::string url = postFiles("img/upload", {}, {{"img", photo}}, demoToken())["message"];
    // Photos go under "private/" of the service's address.
    ASSERT_EQ(url.rfind(standin::demoServiceURL("private/"), 0), 0u) << url;
    // `get` sends no token, so the address alone fetches the exact bytes. What keeps the photo
    // hidden is its random name, checked below.
    EXPECT_EQ(get(pathOf(url)), photo);
    ASSERT_EQ(post("home/info/change/authentication", {{"realNameUrl", ""}, {"jobUrl", url}}, demoToken())
                  .value("success", 0),
              1);
    EXPECT_EQ(post("authentication/self", {}, demoToken())["data"].value("jobUrl", ""), url);
    // Another member gets the record with jobUrl emptied. The default "?" makes a missing field
    // fail.
    EXPECT_EQ(post("authentication/self", {}, tokenOf("100002"))["data"].value("jobUrl", "?"), "");
    // Without a token there is no self to read, so the request is refused.
    EXPECT_EQ(post("authentication/self", {}).value("success", 1), 0);
    // The file name without its extension, the part that must be random.
    const std::string name = fs::path(url).stem().string();
    EXPECT_GE(name.size(), 32u);
    // Counted names in the old and new folders, a name built from the member number, and the bare
    // folders, in case they would list their contents.
    for (const std::string guess : {"/uploads/certification/card-1.jpg", "/uploads/certification/card-1.png",
                                    "/private/card-1.jpg", "/private/10086-1.jpg", "/uploads/card-1.jpg",
                                    "/private/", "/uploads/certification/"}) {
        SCOPED_TRACE(guess);
        EXPECT_EQ(get(guess).rfind("<", 0), 0u);
    }
    // Another member cannot put it on her record.
    EXPECT_EQ(post("home/info/change/authentication", {{"realNameUrl", url}, {"jobUrl", ""}}, tokenOf("100003"))
                  .value("success", 1),
              0);
}

// Card photos an older service kept under counted public names move to
// private random ones, still on their owner's record.
TEST_F(StandinGatesTest, CardPhotosOfAnOlderServiceMoveToPrivateAddresses)
{
    const std::string photo = picture();
    // Lays out what an older service kept: a photo under a counted public name, and a record
    // written straight into the store that points at it.
    fs::create_directories(state_ + "/uploads/certification");
    std::ofstream(state_ + "/uploads/certification/card-1.jpg", std::ios::binary) << photo;
    world_->store()->put("certification", "10086",
                         Json{{"realName", "0"},
                              {"realNameUrl", standin::demoServiceURL("uploads/certification/card-1.jpg")},
                              {"job", "0"},
                              {"jobUrl", ""}});
    // The move happens when the service starts, so the test restarts it rather than sending any
    // request.
    restart();
    const std::string url = post("authentication/self", {}, demoToken())["data"].value("realNameUrl", "");
    EXPECT_EQ(url.rfind(standin::demoServiceURL("private/"), 0), 0u) << url;
    EXPECT_EQ(get(pathOf(url)), photo);
    EXPECT_EQ(get("/uploads/certification/card-1.jpg").rfind("<", 0), 0u);
    // The old folder is removed entirely, not just emptied of this one photo.
    EXPECT_FALSE(fs::exists(state_ + "/uploads/certification"));
}

// Uploads the service cannot check, or pictures that are not the caller's,
// are refused and nothing of them is kept.
TEST_F(StandinGatesTest, UploadsThatCannotBeCheckedAreRefusedWithNothingKept)
{
    // Without this first login, its rows would appear between the first case's snapshot and its
    // check.
    ASSERT_FALSE(demoToken().empty());  // the login's rows kept before any case
    // A picture uploaded by another member, used where the demo member tries to post it as her
    // own.
    const std::string others = postFiles("img/uploads", {}, {{"imgs", picture(30)}}, tokenOf("100002"))["message"];
    ASSERT_FALSE(others.empty());
    const std::string topic = std::to_string(newestTopics("")[0]["id"].get<int64_t>());
    std::string tooLarge = picture();
    // A real JPEG padded with 'x' to one byte past the limit, so only its size is wrong.
    tooLarge.resize(StandinService::kUploadLimit + 1, 'x');
    struct Case {
        const char* name;
        std::function<Json()> send;
        std::string message;
    };
    const Case cases[] = {
        {"an unsigned upload",
         [&] {
             // Sent straight to the service, skipping the helpers that sign. The 32 'A's are not
             // the expected signature, while the real token header below leaves the signature as
             // the only fault.
             httplib::MultipartFormDataItems items = {{"ts", "1700000001", "", ""},
                                                      {"sign", std::string(32, 'A'), "", ""},
                                                      {"imgs", picture(), "a.jpg", "image/*"}};
             httplib::Client client("127.0.0.1", service_->port());
             waitGenerously(client);
             return standinReply(client.Post("/a2a/img/uploads", {{"token", demoToken()}}, items),
                                 "the unsigned upload");
         },
         "签名错误"},
        {"an avatar that is no picture",
         [&] { return postFiles("home/info/change/head", {}, {{"head", std::string(4000, 'r')}}, demoToken()); },
         "图片格式不正确"},
        {"a topic picture that is no picture",
         [&] { return postFiles("img/uploads", {}, {{"imgs", picture()}, {"imgs", "GIF89a"}}, demoToken()); },
         "图片格式不正确"},
        {"a card photo over 8 MB",
         [&] { return postFiles("img/upload", {}, {{"img", tooLarge}}, demoToken()); },
         StandinService::kUploadTooLarge},
        {"another host's picture in a floor",
         [&] {
             return post("forumReply/publish", {{"id", topic}, {"content", "看图"}, {"imgs", "http://elsewhere.example/a.jpg"}},
                         demoToken());
         },
         "图片不存在"},
        {"another member's picture in an album post",
         [&] { return post("friend/album/add", {{"content", "借图"}, {"imgs", others}}, demoToken()); },
         "图片不存在"},
        {"another host's picture in a topic",
         [&] {
             return post("forum/publish",
                         {{"title", "t"}, {"content", "c"}, {"forumType", "13"}, {"anonymous", "0"},
                          {"imgs", "http://elsewhere.example/a.jpg"}},
                         demoToken());
         },
         "图片不存在"},
    };
    // Each case takes its own snapshot, so a refusal is judged only by what that one request left
    // behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = keptRows(state_);
        const auto files = keptFiles();
        const Json reply = c.send();
        // Stops the case before the field checks when the reply is not an object.
        ASSERT_TRUE(reply.is_object()) << reply.dump();
        EXPECT_EQ(reply.value("success", 1), 0) << reply.dump();
        EXPECT_EQ(reply.value("message", ""), c.message);
        EXPECT_EQ(keptRows(state_), rows);
        // No partial file from a refused upload may be left in the state folder.
        EXPECT_EQ(keptFiles(), files);
    }
}

// The request log keeps no file's content and no more than its latest
// requests, so the service's memory does not grow with what it was sent.
TEST_F(StandinGatesTest, TheRequestLogKeepsNoFileBodiesAndOnlyTheLatestRequests)
{
    std::string tooLarge = picture();
    tooLarge.resize(StandinService::kUploadLimit + 1, 'x');
    ASSERT_EQ(postFiles("img/uploads", {}, {{"imgs", picture()}, {"imgs", picture(200)}}, demoToken())
                  .value("success", 0),
              1);
    // The refused oversized upload is logged too, which makes three files in all.
    ASSERT_EQ(postFiles("img/uploads", {}, {{"imgs", tooLarge}}, demoToken()).value("success", 1), 0);
    size_t files = 0;
    for (const auto& request : service_->requests()) {
        for (const auto& file : request.files) {
            ++files;
            // The log keeps each file's size but not its bytes.
            EXPECT_TRUE(file.content.empty());
            EXPECT_GT(file.size, 0u);
        }
    }
    EXPECT_EQ(files, 3u);
    // Five requests more than the log holds, so trimming must happen.
    for (size_t i = 0; i < StandinService::kLoggedRequests + 5; ++i) {
        post("forum/counts", {});
    }
    const auto logged = service_->requests();
    EXPECT_EQ(logged.size(), StandinService::kLoggedRequests);
    // Trimming drops the oldest entries, so the last entry is the latest request.
    EXPECT_EQ(logged.back().path, "forum/counts");
}

}  // namespace

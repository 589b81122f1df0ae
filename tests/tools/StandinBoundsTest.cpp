// What no request can make the stand-in service do: overflow a page's
// offset, answer success for a path it does not have, grow by reading what
// does not exist, build a hundred copies of a file for one request, or hold
// every other request while it decodes one upload's pictures.

#include <gtest/gtest.h>
#include <zlib.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoClientReports.h"
#include "tools/standin/DemoComments.h"
#include "tools/standin/DemoNews.h"
#include "tools/standin/DemoRequestNumbers.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

// Walks the demo news items in order and gives the id of the first one of the given kind, or 0
// when no item has that kind.
int64_t newsItemOf(standin::DemoNewsKind kind)
{
    for (const auto& item : standin::demoNewsItems()) {
        if (item.kind == kind) {
            return item.id;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Pages and the numbers of a request

TEST(DemoRequestNumbersTest, ANumberIsKeptWithinItsBoundsAndAnythingElseIsTheFallback)
{
    // Each case calls boundedNumber with fallback 5 and bounds 1 to 100. A plain decimal below 1
    // becomes 1 and one above 100 becomes 100, even past the range of int64_t:
    // "99999999999999999999" gives 100 and "-3" gives 1. Any text that is not wholly such a number
    // gives the fallback 5. That covers empty text, trailing letters, a leading space, a decimal
    // point and a plus sign.
    const struct {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"7", 7},
        {"0", 1},
        {"-3", 1},
        {"100", 100},
        {"101", 100},
        {"4611686018427387904", 100},
        {"99999999999999999999", 100},
        {"-99999999999999999999", 1},
        {"", 5},
        {"x", 5},
        {"2abc", 5},
        {" 2", 5},
        {"2.5", 5},
        {"+2", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(standin::boundedNumber(c.text, 5, 1, 100), c.expected);
    }
}

TEST(DemoRequestNumbersTest, APageIsFromOneAndItsSizeFromOneToTheCap)
{
    // The request carries only the parameters. As the {"x", "x"} case shows, the 20 passed to
    // demoPage is the size used when pageSize is no number, while the page then falls back to 1.
    const auto pageOf = [](std::vector<std::pair<std::string, std::string>> parameters) {
        standin::ServiceRequest request;
        request.parameters = std::move(parameters);
        return standin::demoPage(request, 20);
    };
    // A page or size below 1 becomes 1, text that is no number gives page 1 and size 20, and a
    // huge number is held to the caps.
    const struct {
        const char* page;
        const char* size;
        int64_t number;
        int64_t pageSize;
    } cases[] = {
        {"1", "20", 1, 20},
        {"0", "0", 1, 1},
        {"-1", "-1", 1, 1},
        {"x", "x", 1, 20},
        {"4611686018427387904", "4611686018427387904", standin::kDemoPageCap, standin::kDemoPageSizeCap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.size);
        const auto page = pageOf({{"page", c.page}, {"pageSize", c.size}});
        EXPECT_EQ(page.number, c.number);
        EXPECT_EQ(page.size, c.pageSize);
    }
    // The last page of all cuts a list of any length without overflow.
    const auto last = pageOf({{"page", "4611686018427387904"}, {"pageSize", "4611686018427387904"}});
    // first(n) is the offset where the page starts, held to the list's length n, and last(n) is
    // its end, held the same way. For the capped page, the offset is (kDemoPageCap - 1) *
    // kDemoPageSizeCap, computed in size_t. With a list of 10, both first and last are held to 10.
    EXPECT_EQ(last.first(SIZE_MAX), size_t(standin::kDemoPageCap - 1) * size_t(standin::kDemoPageSizeCap));
    EXPECT_EQ(last.first(10), 10u);
    EXPECT_EQ(last.last(10), 10u);
    // Page 2 of size 3 starts at 3 * (2 - 1) = 3. Its end, 6, is held to the list's length of 5.
    const auto second = pageOf({{"page", "2"}, {"pageSize", "3"}});
    EXPECT_EQ(second.first(5), 3u);
    EXPECT_EQ(second.last(5), 5u);
}

// The fixture runs the demo service with its handlers. It gives post, postFiles and demoToken for
// reaching it.
class StandinBoundsTest : public DemoServiceFixture {};

// Every handler that pages, with every kind of page and size: each answers a
// list no longer than the cap, and the service answers the next request.
TEST_F(StandinBoundsTest, EveryPagingHandlerAnswersAnyPageAndSize)
{
    // The reply handlers need a real topic id, so the first topic's id is taken as its JSON text.
    const Json topics = post("forum/allTypeList", {});
    ASSERT_FALSE(topics["data"].empty());
    const std::string topic = topics["data"][0]["id"].dump();
    // The comment handlers get the ids of news items of kinds that have comments, so their first
    // page has items to compare against.
    const std::string news = std::to_string(newsItemOf(standin::DemoNewsKind::SlowLife));
    const std::string impression = std::to_string(newsItemOf(standin::DemoNewsKind::Impression));
    // Each entry pairs a paging path with the fields it needs besides page and pageSize.
    const struct {
        const char* path;
        Fields fields;
    } handlers[] = {
        {"forum/allTypeList", {}},
        {"forum/recommend/withIndexImg", {{"emotionStage", "1"}}},
        {"forum/typeList", {{"forumType", "10"}}},
        {"forum/myForum", {{"pomar", "10086"}}},
        {"forumReply/detailedShow", {{"id", topic}}},
        {"forumReply/showOwner", {{"id", topic}}},
        {"friend/album/index", {{"pomar", "10086"}}},
        {"news/sd/list", {}},
        {"news/qanto/list", {}},
        {"news/n/list", {}},
        {"news/dissertation", {}},
        {"news/comment", {{"newsId", news}}},
        {"impressCommentApi/list", {{"impressEditId", impression}}},
        {"oeyApi/comment/list/9", {}},
        {"broadcast/files", {}},
        {"impressApi/news/mergeList", {{"gender", "2"}}},
        {"impressApi/i1/otherApplyUsers", {}},
        {"impressApi/i1/index", {}},
        {"pomar/user/query2", {}},
    };
    // INT64_MAX, numbers past int64_t's range, negatives, zero, and text that is no number.
    const char* const numbers[] = {"4611686018427387904", "9223372036854775807", "99999999999999999999",
                                   "-1",  "-4611686018427387904", "0", "x", "", "2abc"};
    const std::string token = demoToken();
    for (const auto& handler : handlers) {
        SCOPED_TRACE(handler.path);
        // The handler's fields are copied on each call, so page and pageSize from one request
        // never carry into the next.
        const auto sent = [&](const char* page, const char* size) {
            Fields fields = handler.fields;
            fields.emplace_back("page", page);
            fields.emplace_back("pageSize", size);
            return post(handler.path, fields, token);
        };
        // Page 1 of size 20 is the baseline that the size-20 and size-one cases are checked
        // against.
        const Json first = sent("1", "20");
        ASSERT_EQ(first["success"], 1) << first.dump();
        ASSERT_TRUE(first["data"].is_array());
        for (const char* number : numbers) {
            // A bad page with a good size, a good page with a bad size, and both bad.
            for (const auto& [page, size] : {std::pair{number, "20"}, std::pair{"1", number}, std::pair{number, number}}) {
                SCOPED_TRACE(std::string("page ") + page + ", size " + size);
                const Json reply = sent(page, size);
                ASSERT_TRUE(reply.is_object()) << "no answer";
                EXPECT_EQ(reply["success"], 1) << reply.dump();
                ASSERT_TRUE(reply["data"].is_array());
                EXPECT_LE(reply["data"].size(), size_t(standin::kDemoPageSizeCap));
                // A huge page is past the end; a page below 1 or no number is the
                // first. A size below 1 is one.
                const bool pastTheEnd = std::string(page).size() > 10 && page[0] != '-';
                // Every huge number in the list is over ten characters, and every non-negative one
                // of them is past the end. The short texts "x", "" and "2abc", and all negatives,
                // fall back to page 1. "-1" and "0" as a size become size one.
                const bool sizeOne = size[0] == '-' || std::string(size) == "0";
                // Checks that fit no branch, such as a huge size on page 1, rely only on the cap
                // check above.
                if (pastTheEnd) {
                    EXPECT_TRUE(reply["data"].empty());
                } else if (std::string(size) == "20") {
                    EXPECT_EQ(reply["data"].size(), first["data"].size());
                } else if (sizeOne) {
                    EXPECT_EQ(reply["data"].size(), std::min<size_t>(1, first["data"].size()));
                }
            }
        }
        // The service still answers after every odd page has been sent to this handler.
        EXPECT_EQ(post("forum/allTypeList", {}, token)["success"], 1) << "the next request is answered";
    }
    // How many members a batch of friends shows is bounded the same way.
    for (const char* row : numbers) {
        SCOPED_TRACE(row);
        const Json reply = post("friend/album/randFriend", {{"row", row}}, token);
        EXPECT_EQ(reply["success"], 1);
        EXPECT_LE(reply["data"].size(), size_t(standin::kDemoPageSizeCap));
    }
}

// ---------------------------------------------------------------------------
// Paths the service does not have, and the changes the client reports

TEST_F(StandinBoundsTest, APathWithNoHandlerIsNotFound)
{
    // A raw client is used here instead of post so the HTTP status can be checked along with the
    // body.
    httplib::Client client("127.0.0.1", service_->port());
    waitGenerously(client);
    // These include a nested path, a path below a real handler's prefix, and a path with "..".
    // Each is sent under /a2a/.
    for (const char* path : {"anything", "a2a/anything", "forum/push/1", "home/login/index/more", "../resources"}) {
        SCOPED_TRACE(path);
        // The body carries the sign that expectedSign gives for these fields, so the only thing
        // wrong with each request is its path.
        Fields fields = {{"ts", "1700000001"}};
        fields.emplace_back("sign", StandinService::expectedSign(fields));
        // The body is written out by hand, in the same order of fields that the sign was computed
        // over.
        auto res = client.Post((std::string("/a2a/") + path).c_str(),
                               "ts=1700000001&sign=" + fields.back().second, "application/x-www-form-urlencoded");
        ASSERT_TRUE(answered(res, path));
        EXPECT_EQ(res->status, 404);
        const Json reply = Json::parse(res->body, nullptr, false);
        EXPECT_EQ(reply["success"], 0);
        EXPECT_EQ(reply["message"], StandinService::kNotFound);
    }
    // The service still answers a known path after the unknown ones.
    EXPECT_EQ(post("forum/allTypeList", {})["success"], 1);
}

// The canned replies left are reads: every change the client sends has a handler.
TEST(StandinCannedRepliesTest, TheCannedRepliesLeftAreReads)
{
    // Only these two canned replies may exist under resources/demo. Any other JSON file found
    // there fails the test.
    const std::set<std::string> reads = {"location/query", "topic/questions"};
    const std::filesystem::path folder = std::string(LUNAVY_SOURCE_DIR) + "/resources/demo";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        // The path is taken relative to the folder, without its extension and with forward
        // slashes: "location/query.json" becomes "location/query".
        std::string path = std::filesystem::relative(entry.path(), folder).replace_extension().generic_string();
        EXPECT_TRUE(reads.count(path)) << path << " is a canned reply to a request that is no read";
    }
}

// The fixture gives a world_ and a state_ whose kept rows the test can read.
class StandinClientReportsTest : public DemoStateFixture {};

TEST_F(StandinClientReportsTest, APushBindingAndALaunchAreKeptForTheMemberOfTheToken)
{
    // Without a token, both reports are refused with the login message.
    for (const char* path : {"baiduPushInfo/add", "logs/login"}) {
        SCOPED_TRACE(path);
        const Json refused = post(path, {{"userId", "u1"}, {"channelId", "c1"}, {"deviceType", "1"}});
        EXPECT_EQ(refused["success"], 0);
        EXPECT_EQ(refused["message"], StandinService::kLoginFirst);
    }
    const Json tooLong =
        post("baiduPushInfo/add", {{"userId", std::string(standin::kDemoPushValueLimit + 1, 'u')}}, demoToken());
    // A userId one character past kDemoPushValueLimit is refused. The loop below checks that no
    // kept row holds it.
    EXPECT_EQ(tooLong["success"], 0);
    EXPECT_EQ(tooLong["message"], standin::kDemoPushValueTooLong);

    // A valid binding is answered with "code" rather than "success".
    const Json bound = post("baiduPushInfo/add", {{"userId", "u1"}, {"channelId", "c1"}, {"deviceType", "1"}},
                            demoToken());
    EXPECT_EQ(bound["code"], 1);
    EXPECT_EQ(bound["message"], "绑定成功");
    EXPECT_EQ(post("logs/login", {}, demoToken())["success"], 1);

    // Kept rows are keyed by the member that the token belongs to, so that member is needed to
    // find them.
    const std::string member = world_->memberOfToken(demoToken());
    ASSERT_FALSE(member.empty());
    bool binding = false;
    bool launch = false;
    // Each kept row is "key=value". The binding must match exactly, with its fields in the order
    // they were sent, while a launch need only start with its key.
    for (const auto& row : keptRows(state_)) {
        binding = binding || row == "pushBindings/" + member + R"(={"userId":"u1","channelId":"c1","deviceType":"1"})";
        launch = launch || row.rfind("loginReports/" + member + "=", 0) == 0;
        EXPECT_EQ(row.find(std::string(standin::kDemoPushValueLimit + 1, 'u')), std::string::npos);
    }
    EXPECT_TRUE(binding);
    EXPECT_TRUE(launch);
}

// ---------------------------------------------------------------------------
// Reads keep nothing

TEST(StandinCommentReadsTest, ReadingListsThatDoNotExistKeepsNothing)
{
    // The service reads from the demo resources. installDemoComments gives back a callable that
    // counts the comment lists the world holds.
    StandinService service(std::string(LUNAVY_SOURCE_DIR) + "/resources/demo");
    auto world = std::make_shared<standin::DemoWorld>();
    const auto lists = standin::installDemoComments(service, world);
    ASSERT_TRUE(service.start());
    const auto read = [&](const std::string& path, Fields fields = {}) {
        fields.emplace_back("page", "1");
        fields.emplace_back("pageSize", "20");
        return postToStandin(service.port(), path, fields);
    };
    // Event 9 is known to have three reviews, so a read that answers them is the baseline.
    const Json reviews = read("oeyApi/comment/list/9");
    EXPECT_EQ(reviews["success"], 1);
    EXPECT_EQ(reviews["data"].size(), 3u) << "an offline event has its reviews";
    // The count of lists after that first read is what every later read must leave unchanged.
    const size_t before = lists();
    ASSERT_GT(before, 0u);

    // Each of the events 1 to 200 answers three reviews. The final count check shows that none of
    // these reads added a list.
    for (int event = 1; event <= 200; ++event) {
        EXPECT_EQ(read("oeyApi/comment/list/" + std::to_string(event))["data"].size(), 3u);
    }
    // Ids with no list, including huge, negative and non-numeric ones, are answered with success
    // and an empty list by all three comment handlers.
    for (const char* id : {"1000", "5000", "-1", "0", "abc", "4611686018427387904", "99999999999999999999"}) {
        SCOPED_TRACE(id);
        const Json none = read(std::string("oeyApi/comment/list/") + id);
        EXPECT_EQ(none["success"], 1);
        EXPECT_TRUE(none["data"].empty());
        EXPECT_TRUE(read("news/comment", {{"newsId", id}})["data"].empty());
        EXPECT_TRUE(read("impressCommentApi/list", {{"impressEditId", id}})["data"].empty());
    }
    // Reading lists that do not exist left the count where it was.
    EXPECT_EQ(lists(), before);
    service.stop();
}

// ---------------------------------------------------------------------------
// Byte ranges of a file

class StandinRangesTest : public ::testing::Test {
protected:
    // Each test gets its own folder with a 1000-byte file, a.bin, of the letters a to z repeating,
    // so byte 26 is 'a' again. The service is rooted there.
    void SetUp() override
    {
        folder_ = testing_support::makeTempFolder("standin-ranges");
        std::filesystem::create_directories(folder_ + "/files");
        for (int i = 0; i < 1000; ++i) {
            content_ += char('a' + i % 26);
        }
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // the service starts.
        std::ofstream(folder_ + "/files/a.bin", std::ios::binary) << content_;
        service_ = std::make_unique<StandinService>(folder_);
        ASSERT_TRUE(service_->start());
    }
    void TearDown() override
    {
        service_->stop();
        std::filesystem::remove_all(folder_);
    }

    std::string folder_;
    std::string content_;
    std::unique_ptr<StandinService> service_;
};

TEST_F(StandinRangesTest, AFewRangesThatDoNotOverlapAreAnsweredAndAnythingElseIsTheWholeFileOrNotSatisfiable)
{
    // Four hundred ranges, each "0-", all covering the whole file.
    std::string overlapping = "bytes=0-";
    for (int i = 1; i < 400; ++i) {
        overlapping += ",0-";
    }
    // This makes kRangeLimit + 1 one-byte ranges that do not overlap, at 0, 10, 20 and so on. That
    // is one more than the limit, so the whole file is expected.
    std::string many = "bytes=0-0";
    for (size_t i = 1; i <= StandinService::kRangeLimit; ++i) {
        many += "," + std::to_string(i * 10) + "-" + std::to_string(i * 10);
    }
    // Some of the cases and why: "bytes=-100" is the last 100 bytes, substr(900). "900-5000" ends
    // at the last byte, 999. "-5000" is longer than the file, so it gives all of it, still with
    // 206. Overlapping or out-of-order ranges give 200 and the whole file. One unsatisfiable range
    // in a set makes the whole set 416. Two ranges apart give a multipart 206.
    const struct {
        std::string range;
        int status;
        std::string body;  // "" for a multipart answer, checked apart
    } cases[] = {
        {"bytes=100-", 206, content_.substr(100)},
        {"bytes=10-19", 206, content_.substr(10, 10)},
        {"bytes=-100", 206, content_.substr(900)},
        {"bytes=900-5000", 206, content_.substr(900)},
        {"bytes=-5000", 206, content_},
        {overlapping, 200, content_},
        {"bytes=0-99,50-149", 200, content_},
        {"bytes=100-199,0-100", 200, content_},
        {many, 200, content_},
        {"bytes=1000-", 416, ""},
        {"bytes=5000-6000", 416, ""},
        {"bytes=0-9,2000-", 416, ""},
        {"bytes=0-9,20-29", 206, ""},
    };
    httplib::Client client("127.0.0.1", service_->port());
    waitGenerously(client);
    for (const auto& c : cases) {
        // The trace is cut to 40 characters because the long headers run to thousands.
        SCOPED_TRACE(c.range.substr(0, 40));
        auto res = client.Get("/files/a.bin", httplib::Headers{{"Range", c.range}});
        ASSERT_TRUE(answered(res, "the file's ranges"));
        EXPECT_EQ(res->status, c.status);
        // A 416 names the file's length in Content-Range and carries no copy of the file.
        if (c.status == 416) {
            EXPECT_EQ(res->get_header_value("Content-Range"), "bytes */1000");
            EXPECT_LT(res->body.size(), content_.size());
        } else if (!c.body.empty()) {
            EXPECT_EQ(res->body, c.body);
        } else {
            EXPECT_NE(res->body.find(content_.substr(0, 10)), std::string::npos);
            EXPECT_NE(res->body.find(content_.substr(20, 10)), std::string::npos);
            EXPECT_LT(res->body.size(), content_.size());
        }
    }
    // With no Range header, the whole file comes back with 200.
    auto whole = client.Get("/files/a.bin");
    ASSERT_TRUE(answered(whole, "the whole file"));
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, content_);

    // A web page with many ranges is answered once.
    std::string page;
    // The page is about 1200 bytes of HTML. setPage serves it from memory at that path, and the
    // overlapping ranges must give it back once, with 200.
    for (int i = 0; i < 100; ++i) {
        page += "<p>" + std::to_string(i) + "</p>";
    }
    service_->setPage("/files/page.html", page);
    auto pageRes = client.Get("/files/page.html", httplib::Headers{{"Range", overlapping}});
    ASSERT_TRUE(answered(pageRes, "the page's ranges"));
    EXPECT_EQ(pageRes->status, 200);
    EXPECT_EQ(pageRes->body, page);
}

// The broadcast comes from the demo resources. Its whole length is fetched first, so the answer to
// the ranges can be compared with it.
TEST_F(StandinBoundsTest, FourHundredOverlappingRangesOfABroadcastAnswerItOnce)
{
    std::string ranges = "bytes=0-";
    for (int i = 1; i < 400; ++i) {
        ranges += ",0-";
    }
    httplib::Client client("127.0.0.1", service_->port());
    waitGenerously(client);
    auto whole = client.Get("/files/broadcast/3.wav");
    ASSERT_TRUE(answered(whole, "the whole broadcast"));
    ASSERT_EQ(whole->status, 200);
    auto res = client.Get("/files/broadcast/3.wav", httplib::Headers{{"Range", ranges}});
    ASSERT_TRUE(answered(res, "the broadcast's ranges"));
    EXPECT_EQ(res->status, 200);
    // The ranges answer is exactly as long as one copy of the file.
    EXPECT_EQ(res->body.size(), whole->body.size());
}

// ---------------------------------------------------------------------------
// Pictures of an upload

uint32_t crc32Of(const std::string& bytes)
{
    // zlib's crc32 seeded with 0, which is the check value that PNG chunks carry.
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string bigEndian(uint32_t value)
{
    // The most significant byte comes first, as PNG stores its lengths and sizes.
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string chunk(const std::string& type, const std::string& data)
{
    // A PNG chunk is the length of its data alone, then its type and data, then the CRC of the
    // type and data together.
    return bigEndian(uint32_t(data.size())) + type + data + bigEndian(crc32Of(type + data));
}

// A PNG whose header says `side` x `side` grey pixels and whose image data
// is a few bytes of nothing: its size reads, it does not decode.
std::string pngHeaderOf(uint32_t side)
{
    // IHDR is width, height, bit depth 8, colour type 0 (grey), then compression, filter and
    // interlace, all 0: thirteen bytes in all.
    const std::string header = bigEndian(side) + bigEndian(side) + std::string("\x08\x00\x00\x00\x00", 5);
    // After the PNG signature come the header, eight zero bytes as image data and an empty IEND.
    // Reading the header alone finds the size, but decoding fails.
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", std::string(8, '\0')) +
           chunk("IEND", "");
}

class StandinUploadTest : public DemoStateFixture {};

// A picture past its bound in pixels, or pictures past theirs together, are
// refused from their headers: none is decoded.
TEST_F(StandinUploadTest, PicturesTooLargeAreRefusedFromTheirHeadersBeforeAnyIsDecoded)
{
    // pixelSizeOf reads the size from the header alone, so a 7000 x 7000 picture is measured
    // without being decoded.
    int width = 0;
    int height = 0;
    ASSERT_TRUE(platform::Image::pixelSizeOf(pngHeaderOf(7000), width, height));
    EXPECT_EQ(width, 7000);
    EXPECT_EQ(height, 7000);

    // The hook runs on the service's side for each picture check, so its count is guarded by a
    // mutex.
    std::mutex mutex;
    int decodings = 0;
    service_->setPictureCheckHook([&] {
        std::lock_guard lock(mutex);
        ++decodings;
    });
    const std::string token = demoToken();
    using Files = std::vector<std::pair<std::string, std::string>>;
    // A full count of kUploadParts pictures each far past the bound, then two cases each just one
    // step past a bound.
    const struct {
        const char* name;
        Files files;
    } tooLarge[] = {
        {"twelve of 7000 x 7000", Files(StandinService::kUploadParts, {"imgs", pngHeaderOf(7000)})},
        // 4898 x 4898 is within a picture's bound, 4899 x 4899 just past it.
        {"one just past a picture's bound",
         {{"imgs", pngHeaderOf(100)}, {"imgs", pngHeaderOf(4898)}, {"imgs", pngHeaderOf(4899)}}},
        // Six of 4898 x 4898 and one of 2500 x 2500 are just past the request's bound.
        {"seven just past the request's bound",
         [] {
             Files files(6, {"imgs", pngHeaderOf(4898)});
             files.emplace_back("imgs", pngHeaderOf(2500));
             return files;
         }()},
    };
    // Each of these uploads is refused with the pixels message, with the valid token.
    for (const auto& c : tooLarge) {
        SCOPED_TRACE(c.name);
        const Json refused = postFiles("img/uploads", {}, c.files, token);
        EXPECT_EQ(refused["success"], 0);
        EXPECT_EQ(refused["message"], StandinService::kUploadPixelsTooMany);
    }
    {
        // The hook never ran, so the refusals came before any decoding.
        std::lock_guard lock(mutex);
        EXPECT_EQ(decodings, 0) << "refused from the headers alone";
    }
    // Within the bound, a picture that does not decode is refused by the handler.
    const Json broken = postFiles("img/uploads", {}, {{"imgs", pngHeaderOf(100)}}, token);
    EXPECT_EQ(broken["success"], 0);
    EXPECT_EQ(broken["message"], "图片格式不正确");
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(decodings, 1);
    }
    // A header the library rejects (sides of 2^31 - 1) is no picture.
    const Json huge = postFiles("img/uploads", {}, {{"imgs", pngHeaderOf(0x7FFFFFFF)}}, token);
    EXPECT_EQ(huge["success"], 0);
    EXPECT_EQ(huge["message"], "图片格式不正确");
}

// File parts are read only on a path that takes uploads, after its gate:
// three pictures sent to a path that takes none (with a token or without),
// or to a member's upload with no token she was given, are refused unread:
// none is decoded and the log keeps no file of them. A member's upload is
// read and checked as before.
TEST_F(StandinUploadTest, FilePartsAreReadOnlyOnAPathThatTakesUploadsAfterItsGate)
{
    // The same decoding counter as in the test above.
    std::mutex mutex;
    int decodings = 0;
    service_->setPictureCheckHook([&] {
        std::lock_guard lock(mutex);
        ++decodings;
    });
    const std::string token = demoToken();
    // Paths that take no uploads give the not-taken message whether or not a token is sent. Upload
    // paths sent no token, or a token the service never handed out, give the login message. Each
    // upload path is sent its own file field.
    const struct {
        const char* path;
        std::string token;
        const char* field;
        const char* message;
    } cases[] = {
        {"forum/counts", "", "imgs", StandinService::kUploadNotTaken},
        {"forum/counts", token, "imgs", StandinService::kUploadNotTaken},
        {"home/info/change/userInfo", token, "imgs", StandinService::kUploadNotTaken},
        {"not/there", "", "imgs", StandinService::kUploadNotTaken},
        {"img/uploads", "", "imgs", StandinService::kLoginFirst},
        {"img/uploads", "demo-token-10086", "imgs", StandinService::kLoginFirst},
        {"img/upload", "", "img", StandinService::kLoginFirst},
        {"home/info/change/head", "", "head", StandinService::kLoginFirst},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + ", token \"" + c.token + "\"");
        // The three 7000 x 7000 pictures would be refused for their pixels if read, so getting the
        // gate's message shows they were not read.
        const std::vector<std::pair<std::string, std::string>> three(3, {c.field, pngHeaderOf(7000)});
        const Json reply = postFiles(c.path, {}, three, c.token);
        // value with a default makes a reply missing a key fail the check rather than throw.
        EXPECT_EQ(reply.value("success", 1), 0);
        EXPECT_EQ(reply.value("message", ""), c.message);
        // The request log still records the path, but with no file parts.
        const auto logged = service_->requests();
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.back().path, c.path);
        EXPECT_TRUE(logged.back().files.empty()) << "a file part was read";
    }
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(decodings, 0);
    }
    // A real 64 x 48 PNG from Image::solid passes every gate. It is logged with its one file and
    // checked once.
    const std::string picture = platform::Image::solid(platform::Color::rgb(40, 90, 160), {64, 48}, 1)->pngData();
    const Json uploaded = postFiles("img/uploads", {}, {{"imgs", picture}}, token);
    EXPECT_EQ(uploaded.value("success", 0), 1) << uploaded.dump();
    EXPECT_EQ(service_->requests().back().files.size(), 1u);
    std::lock_guard lock(mutex);
    EXPECT_EQ(decodings, 1);
}

// While one upload's pictures are checked, another request (a change, which
// takes the lock the handlers answer under) is answered: the check waits
// for that answer before it goes on.
TEST_F(StandinUploadTest, AnotherRequestIsAnsweredWhileAnUploadIsChecked)
{
    // A PNG and a JPEG of the same 64 x 48 picture, so the check runs over two formats.
    const std::string token = demoToken();
    const auto solid = platform::Image::solid(platform::Color::rgb(40, 90, 160), {64, 48}, 1);
    const std::string png = solid->pngData();
    const std::string jpeg = solid->jpegData(0.9);
    std::mutex mutex;
    std::condition_variable changed;
    bool checking = false;
    bool otherAnswered = false;
    bool answeredDuringCheck = false;
    // The hook marks that a check has begun and wakes the main thread. It then waits up to 60
    // seconds for the other request's answer. If the service held that request until the check
    // ended, the wait would time out and answeredDuringCheck would be false.
    service_->setPictureCheckHook([&] {
        std::unique_lock lock(mutex);
        checking = true;
        changed.notify_all();
        // Bounded only so that a service that holds the other request fails instead of hanging.
        answeredDuringCheck = changed.wait_for(lock, std::chrono::seconds(60), [&] { return otherAnswered; });
    });
    Json uploaded;
    // The reply is written by the thread and read only after join.
    std::thread upload([&] { uploaded = postFiles("img/uploads", {}, {{"imgs", png}, {"imgs", jpeg}}, token); });
    {
        std::unique_lock lock(mutex);
        // The change is sent only once a check is under way.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return checking; }));
    }
    // This change takes the handlers' lock, so it is answered only if the check does not hold that
    // lock.
    const Json other = post("home/info/change/is", {{"is", "检查图片时也有回答"}}, token);
    {
        std::lock_guard lock(mutex);
        otherAnswered = true;
    }
    // The notify comes after the mutex is released. The hook then wakes, sees otherAnswered and
    // lets the upload finish.
    changed.notify_all();
    upload.join();
    ASSERT_TRUE(other.is_object()) << "the other request was not answered";
    EXPECT_EQ(other["success"], 1) << other.dump();
    EXPECT_TRUE(answeredDuringCheck);
    EXPECT_EQ(uploaded["success"], 1) << uploaded.dump();
    // On success, the message is the kept pictures' addresses, one comma between the two.
    const std::string addresses = uploaded.value("message", std::string());
    EXPECT_EQ(std::count(addresses.begin(), addresses.end(), ','), 1) << addresses;
    // The pictures kept are the ones sent, with the size their check found.
    for (const std::string& address : {addresses.substr(0, addresses.find(',')), addresses.substr(addresses.find(',') + 1)}) {
        SCOPED_TRACE(address);
        const auto kept = world_->uploadOf(world_->memberOfToken(token), address);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->width, 64);
        EXPECT_EQ(kept->height, 48);
    }
}

}  // namespace

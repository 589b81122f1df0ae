// What a request's body costs the stand-in service, and where it goes: its
// first bytes stay in memory, the rest go to a file of its own in the spool
// folder and read back as sent; the file and its share of the disk budget
// go when the request ends, however it ends; the budget refuses only a
// request that would pass it. Each beside a plain read and a login.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "platform/services/Crypto.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/RawConnection.h"
#include "tests/tools/StandinPost.h"
#include "tools/standin/DemoHandlers.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::pair<std::string, std::string>>;

constexpr size_t kKilobyte = 1024;
constexpr size_t kMegabyte = 1024 * 1024;
constexpr const char* kBoundary = "spooled";

// A part of a multipart body: a field, or a file part when it has a file name.
struct Part {
    std::string name;
    std::string value;
    std::string filename;
};

// `size` bytes of every value, different for each `seed` (no delimiter can
// be found in them).
std::string fileBytes(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return bytes;
}

// The fields of `parts` in order, then "ts" and "sign" (signed right, or not).
Fields signedFieldsOf(const std::vector<Part>& parts, bool signedRight = true)
{
    Fields fields;
    for (const auto& part : parts) {
        if (part.filename.empty()) {
            fields.emplace_back(part.name, part.value);
        }
    }
    fields = signedStandinFields(std::move(fields));
    if (!signedRight) {
        fields.back().second = "0";
    }
    return fields;
}

// `parts`, then the signature's fields, as a multipart body.
std::string multipartOf(const std::vector<Part>& parts, bool signedRight = true)
{
    std::vector<Part> all = parts;
    const Fields fields = signedFieldsOf(parts, signedRight);
    all.push_back({"ts", fields[fields.size() - 2].second, ""});
    all.push_back({"sign", fields.back().second, ""});
    std::string body;
    for (const auto& part : all) {
        body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
        if (!part.filename.empty()) {
            body += "; filename=\"" + part.filename + "\"\r\nContent-Type: application/octet-stream";
        }
        body += "\r\n\r\n" + part.value + "\r\n";
    }
    return body + "--" + kBoundary + "--\r\n";
}

std::string uploadHead(size_t length)
{
    return std::string("POST /a2a/upload HTTP/1.1\r\nHost: a\r\nContent-Type: multipart/form-data; boundary=") +
           kBoundary + "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

Json jsonOf(const Fields& fields)
{
    Json out = Json::array();
    for (const auto& [name, value] : fields) {
        out.push_back({name, value});
    }
    return out;
}

// A file part as the echo below gives it back.
Json fileEcho(const Part& part)
{
    return {part.name, part.filename, part.value.size(),
            platform::crypto::md5Hex(part.value.data(), part.value.size(), false)};
}

// The service with the demo's handlers (its world in memory) and a handler
// that echoes what a request's fields and files read back as, its spool
// folder a temporary one.
class StandinBodySpoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spool_ = testing_support::makeTempFolder("standin-spool");
        service_ = std::make_unique<StandinService>(LUNAVY_SOURCE_DIR "/resources/demo");
        world_ = installDemoHandlers(*service_);
        service_->setSpoolFolder(spool_);
        // The fields, the files (field, name, size and MD5 of their bytes)
        // and the files in the spool folder as the handler runs.
        const auto echo = [this](const standin::ServiceRequest& request, Json& reply) {
            Json files = Json::array();
            for (const auto& file : request.files) {
                const std::string bytes = file.bytes();
                files.push_back(
                    {file.name, file.filename, file.size, platform::crypto::md5Hex(bytes.data(), bytes.size(), false)});
            }
            reply = {{"success", 1},
                     {"code", 1},
                     {"message", ""},
                     {"data", {{"fields", jsonOf(request.parameters)}, {"files", files}, {"spooled", spooledFiles()}}}};
        };
        service_->setHandler("echo", echo);
        service_->setUploadHandler("upload", echo);
        ASSERT_TRUE(service_->start());
    }
    void TearDown() override
    {
        service_->stop();
        fs::remove_all(spool_);
    }

    int port() const { return service_->port(); }

    size_t spooledFiles() const
    {
        size_t files = 0;
        std::error_code error;
        for (fs::directory_iterator it(spool_, error), end; !error && it != end; it.increment(error)) {
            files += it->is_regular_file() ? 1 : 0;
        }
        return files;
    }
    // Nothing is left of the bodies: no file in the spool folder, no byte of the budget held.
    bool nothingSpooled() const { return spooledFiles() == 0 && service_->load().spooledBytes == 0; }

    Json postBody(const std::string& path, const std::string& contentType, const std::string& body)
    {
        httplib::Client client("127.0.0.1", port());
        waitGenerously(client);
        return standinReply(client.Post(("/a2a/" + path).c_str(), body, contentType.c_str()), "POST /a2a/" + path);
    }
    Json upload(const std::vector<Part>& parts, bool signedRight = true)
    {
        return postBody("upload", std::string("multipart/form-data; boundary=") + kBoundary,
                        multipartOf(parts, signedRight));
    }
    // An upload of a file of `size` bytes sent but its last kilobyte (and
    // the fields after it, in `rest`), on a connection of its own; once the
    // service has spooled what came.
    std::unique_ptr<RawConnection> heldUpload(size_t size, std::string& rest)
    {
        const std::string body = multipartOf({{"img", fileBytes(size, 7), "held.bin"}});
        // Up to a kilobyte before the end of the file's bytes.
        const size_t sent = body.find(std::string("\r\n--") + kBoundary + "\r\n", 1) - kKilobyte;
        const uint64_t before = service_->load().spooledBytes;
        auto connection = std::make_unique<RawConnection>(port());
        EXPECT_TRUE(connection->connected() && connection->send(uploadHead(body.size()) + body.substr(0, sent)));
        rest = body.substr(sent);
        EXPECT_TRUE(standinEventually([&] {
            return service_->load().spooledBytes >= before + size - StandinService::kBodyBuffer - kKilobyte;
        })) << "the service spooled "
            << service_->load().spooledBytes - before << " bytes of the held upload";
        return connection;
    }

    bool plainReadAnswered() { return postToStandin(port(), "forum/counts", {}).value("success", 0) == 1; }
    bool loginAnswered()
    {
        const Json reply =
            postToStandin(port(), "home/login/index",
                          {{"staffCode", "13800138000"}, {"password", platform::crypto::md5Hex("123456", 6, true)}});
        return reply.value("success", 0) == 1 && !reply.value("message", "").empty();
    }

    std::string spool_;
    std::unique_ptr<StandinService> service_;
    std::shared_ptr<standin::DemoWorld> world_;
};

// Fields and file parts read back as they were sent, whether the body
// stayed within the buffer in memory or went to a file of its own (there
// while its handler runs, gone once it is answered): files around the
// buffer's size between fields, the characters a form escapes, a line break
// and what looks like a delimiter in a field, a form on either side of the
// buffer.
TEST_F(StandinBodySpoolTest, ABodyReadsBackAsSentFromMemoryOrFromAFileOfItsOwn)
{
    const size_t buffer = StandinService::kBodyBuffer;
    std::string tricky = "a&b=c%d+e%26 f\r\n--spoole not the end ";
    tricky += '\0';
    tricky += "名";
    const std::vector<Part> fieldsAlone = {{"a", tricky, ""}, {"b=&%+", "", ""}, {"名", "值", ""}};
    const std::vector<Part> filesBetweenFields = {
        {"before", tricky, ""},
        {"empty", "", "empty.bin"},
        {"one", fileBytes(1, 1), "one.bin"},
        {"between", "值", ""},
        {"under", fileBytes(buffer - 1, 2), "under.bin"},
        {"over", fileBytes(buffer + 1, 3), "over.bin"},
        {"large", fileBytes(3 * kMegabyte, 4), "large.bin"},
        {"after", tricky, ""},
    };
    const std::vector<Part> longField = {{"long", std::string(300 * kKilobyte, '&') + tricky, ""}};
    const Fields smallForm = {{"a", tricky}, {"名", "值"}};
    const Fields longForm = {{"long", std::string(300 * kKilobyte, '+') + tricky}};
    struct Case {
        const char* name;
        const char* path;
        std::string contentType;
        std::string body;
        Json fields;
        Json files;
        size_t spooled;  // files in the spool folder as the handler runs
    };
    std::vector<Case> cases;
    const std::string multipart = std::string("multipart/form-data; boundary=") + kBoundary;
    for (const auto& [name, parts, spooled] : {std::tuple{"fields alone", &fieldsAlone, 0},
                                               std::tuple{"files of every size between fields", &filesBetweenFields, 1},
                                               std::tuple{"a field past the buffer", &longField, 1}}) {
        Json files = Json::array();
        for (const auto& part : *parts) {
            if (!part.filename.empty()) {
                files.push_back(fileEcho(part));
            }
        }
        cases.push_back(
            {name, "upload", multipart, multipartOf(*parts), jsonOf(signedFieldsOf(*parts)), files, size_t(spooled)});
    }
    for (const auto& [name, fields, spooled] :
         {std::tuple{"a form within the buffer", &smallForm, 0}, std::tuple{"a form past the buffer", &longForm, 1}}) {
        const Fields all = signedStandinFields(*fields);
        const std::string body = standinFormOf(all);
        cases.push_back(
            {name, "echo", "application/x-www-form-urlencoded", body, jsonOf(all), Json::array(), size_t(spooled)});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json reply = postBody(c.path, c.contentType, c.body);
        ASSERT_EQ(reply.value("success", 0), 1) << reply.dump().substr(0, 300);
        EXPECT_EQ(reply["data"]["fields"], c.fields);
        EXPECT_EQ(reply["data"]["files"], c.files);
        EXPECT_EQ(reply["data"]["spooled"], c.spooled);
        EXPECT_TRUE(nothingSpooled()) << "a body's file outlived its answer";
    }
    EXPECT_TRUE(plainReadAnswered());
    EXPECT_TRUE(loginAnswered());
}

// A request's file goes, and its share of the disk budget comes back, when
// it ends however it ends: answered, refused once whole, refused as it
// streams in, its connection closed or reset in the middle of its body, the
// service stopped under it. Each body takes most of a small budget, so a
// share kept would refuse the next; an upload that fits only in the whole
// budget is answered at the end.
TEST_F(StandinBodySpoolTest, ABodysFileAndShareGoWhenItsRequestEndsHoweverItEnds)
{
    service_->setSpoolBudget(3 * kMegabyte);
    const Part file{"img", fileBytes(2 * kMegabyte, 5), "two.bin"};
    const auto dropped = [&](bool reset) {
        std::string rest;
        auto held = heldUpload(2 * kMegabyte, rest);
        ASSERT_EQ(spooledFiles(), 1u);
        if (reset) {
            held->reset();
        }
    };
    const struct {
        const char* name;
        std::function<void()> end;
    } endings[] = {
        {"answered", [&] { EXPECT_EQ(upload({file}).value("success", 0), 1); }},
        {"refused once whole", [&] { EXPECT_EQ(upload({file}, false).value("message", ""), "签名错误"); }},
        {"refused as it streams in",
         [&] {
             const Part longField{"long", std::string(StandinService::kFormLimit, 'x'), ""};
             EXPECT_EQ(upload({{"img", fileBytes(kMegabyte, 6), "one.bin"}, longField}).value("message", ""),
                       StandinService::kFormTooLong);
         }},
        {"closed in the middle", [&] { dropped(false); }},
        {"reset in the middle", [&] { dropped(true); }},
        {"the service stopped under it",
         [&] {
             std::string rest;
             auto held = heldUpload(2 * kMegabyte, rest);
             service_->stop();
             EXPECT_TRUE(nothingSpooled());
             ASSERT_TRUE(service_->start());
         }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        ending.end();
        EXPECT_TRUE(standinEventually([&] { return nothingSpooled(); }))
            << spooledFiles() << " files and " << service_->load().spooledBytes << " bytes held after it ended";
    }
    const Part fitsTheBudget{"img", fileBytes(3 * kMegabyte - 64 * kKilobyte, 8), "fits.bin"};
    const Json reply = upload({fitsTheBudget});
    ASSERT_EQ(reply.value("success", 0), 1) << reply.dump().substr(0, 300);
    EXPECT_EQ(reply["data"]["files"], Json::array({fileEcho(fitsTheBudget)}));
    EXPECT_TRUE(plainReadAnswered());
    EXPECT_TRUE(loginAnswered());
}

// The disk budget refuses only the request whose bytes would pass it, and
// at once: beside an upload held open that takes most of it, a larger one is
// refused (its file gone at once), a smaller one that fits is answered, and
// the one held is answered in full when it ends; the larger one is answered
// once there is room for it. A plain read and a login are answered meanwhile.
TEST_F(StandinBodySpoolTest, TheDiskBudgetRefusesOnlyARequestThatWouldPassIt)
{
    service_->setSpoolBudget(4 * kMegabyte);
    std::string rest;
    auto held = heldUpload(3 * kMegabyte, rest);
    const uint64_t heldBytes = service_->load().spooledBytes;
    const Part larger{"img", fileBytes(2 * kMegabyte, 9), "larger.bin"};
    EXPECT_EQ(upload({larger}).value("message", ""), StandinService::kServiceBusy);
    EXPECT_EQ(spooledFiles(), 1u) << "the refused upload's file stayed";
    EXPECT_EQ(service_->load().spooledBytes, heldBytes);
    const Part smaller{"img", fileBytes(512 * kKilobyte, 10), "smaller.bin"};
    EXPECT_EQ(upload({smaller})["data"]["files"], Json::array({fileEcho(smaller)}));
    EXPECT_TRUE(plainReadAnswered());
    EXPECT_TRUE(loginAnswered());
    ASSERT_TRUE(held->send(rest));
    const Json answer =
        Json::parse(RawConnection::bodyOf(held->read(std::chrono::seconds(kStandinReplySeconds))), nullptr, false);
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer["data"]["files"], Json::array({fileEcho({"img", fileBytes(3 * kMegabyte, 7), "held.bin"})}));
    EXPECT_TRUE(standinEventually([&] { return nothingSpooled(); }));
    EXPECT_EQ(upload({larger})["data"]["files"], Json::array({fileEcho(larger)}));
}

// The spool folder swapped for a link to a folder elsewhere while the
// service runs leads no body there: a body held open, one answered and one
// cut off each have their file in the folder taken into use at the start,
// and remove it from there; the link's target stays as it was.
TEST_F(StandinBodySpoolTest, ASpoolSwappedForALinkWhileTheServiceRunsLeadsNoBodyOut)
{
    const std::string outside = testing_support::makeTempFolder("standin-spool-outside");
    std::ofstream(outside + "/notes.txt") << "kept";
    const auto outsideFiles = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(outside)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    };
    const std::string taken = spool_ + "-taken";
    fs::rename(spool_, taken);
    fs::create_directory_symlink(outside, spool_);
    const auto takenFiles = [&] { return std::distance(fs::directory_iterator(taken), fs::directory_iterator()); };

    std::string rest;
    auto held = heldUpload(2 * kMegabyte, rest);
    EXPECT_EQ(takenFiles(), 1);
    EXPECT_EQ(outsideFiles(), std::vector<std::string>{"notes.txt"});
    const Part file{"img", fileBytes(kMegabyte, 11), "answered.bin"};
    const Json reply = upload({file});
    EXPECT_EQ(reply["data"]["files"], Json::array({fileEcho(file)})) << reply.dump().substr(0, 300);
    EXPECT_EQ(outsideFiles(), std::vector<std::string>{"notes.txt"});
    held->reset();
    EXPECT_TRUE(standinEventually([&] { return takenFiles() == 0 && service_->load().spooledBytes == 0; }));
    EXPECT_EQ(outsideFiles(), std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(plainReadAnswered());
    fs::remove(spool_);
    fs::rename(taken, spool_);
    fs::remove_all(outside);
}

// A form declared longer than a form may be is refused from its head,
// none of it kept: under a spool budget smaller than a form's bound, it is
// refused for its length where one that fits the bound is refused for the
// budget; one sent in chunks is refused where it passes the bound. Nothing
// of them is left in the spool.
TEST_F(StandinBodySpoolTest, AFormDeclaredPastItsBoundIsRefusedFromItsHeadNoneOfItKept)
{
    const size_t beside = standinFormOf(signedStandinFields({{"pad", ""}})).size();
    const auto formOfSize = [&](size_t size) {
        return standinFormOf(signedStandinFields({{"pad", std::string(size - beside, 'p')}}));
    };
    const std::string form = "application/x-www-form-urlencoded";
    service_->setSpoolBudget(StandinService::kFormLimit / 2);
    EXPECT_EQ(postBody("echo", form, formOfSize(StandinService::kFormLimit + 1)).value("message", ""),
              StandinService::kFormTooLong);
    EXPECT_EQ(postBody("echo", form, formOfSize(StandinService::kFormLimit)).value("message", ""),
              StandinService::kServiceBusy);
    EXPECT_TRUE(nothingSpooled());
    service_->setSpoolBudget(StandinService::kSpoolBudget);
    EXPECT_EQ(postBody("echo", form, formOfSize(StandinService::kFormLimit)).value("success", 0), 1);

    RawConnection chunked(port());
    ASSERT_TRUE(chunked.connected());
    ASSERT_TRUE(chunked.send("POST /a2a/echo HTTP/1.1\r\nHost: a\r\nContent-Type: " + form +
                             "\r\nTransfer-Encoding: chunked\r\n\r\n"));
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'c') + "\r\n";
    for (size_t sent = 0; sent <= StandinService::kFormLimit; sent += 0x10000) {
        ASSERT_TRUE(chunked.send(chunk));
    }
    ASSERT_TRUE(chunked.send("0\r\n\r\n"));
    const std::string refusal = chunked.read(std::chrono::seconds(kStandinReplySeconds));
    EXPECT_EQ(Json::parse(RawConnection::bodyOf(refusal), nullptr, false).value("message", ""),
              StandinService::kFormTooLong)
        << refusal.substr(0, 200);
    EXPECT_TRUE(nothingSpooled());
    EXPECT_TRUE(plainReadAnswered());
    EXPECT_TRUE(loginAnswered());
}

// Without a spool folder, or with one that cannot be made, the service
// spools in a folder of its own in the system's temporary folder, named
// after its process, and removes it as it stops; such a folder whose process
// is gone (a run killed) is removed as the service starts, one of a process
// that runs is left.
TEST(StandinOwnSpoolTest, WithoutAFolderBodiesGoToOneOfTheServicesOwnRemovedAsItStops)
{
    const fs::path temporary = fs::temp_directory_path();
    pid_t pidMax = 0;
    std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
    ASSERT_GT(pidMax, 0);
    const std::string ours = "lunavy-standin-" + std::to_string(getpid()) + "-";
    const fs::path orphaned = temporary / ("lunavy-standin-" + std::to_string(pidMax + 1) + "-killed");
    const fs::path living = temporary / (ours + "living");
    const fs::path notAFolder = temporary / (ours + "file");
    std::ofstream(notAFolder) << "a file";
    const struct {
        const char* name;
        std::string folder;  // the spool folder set, "" for none
    } cases[] = {{"no folder set", ""}, {"a folder that cannot be made", (notAFolder / "spool").string()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& folder : {orphaned, living}) {
            fs::create_directories(folder);
            std::ofstream(folder / "body-Left01") << "left";
        }
        StandinService service(LUNAVY_SOURCE_DIR "/resources/demo");
        service.setSpoolFolder(c.folder);
        service.setUploadHandler("upload", [](const standin::ServiceRequest&, Json& reply) {
            reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", nullptr}};
        });
        ASSERT_TRUE(service.start());
        const fs::path folder = service.spoolFolder();
        EXPECT_EQ(folder.parent_path(), temporary);
        EXPECT_EQ(folder.filename().string().rfind(ours, 0), 0u);
        EXPECT_FALSE(fs::exists(orphaned));
        EXPECT_TRUE(fs::exists(living / "body-Left01"));
        fs::remove_all(living);

        RawConnection held(service.port());
        const std::string body = multipartOf({{"img", fileBytes(kMegabyte, 11), "held.bin"}});
        ASSERT_TRUE(held.connected() && held.send(uploadHead(body.size()) + body.substr(0, body.size() / 2)));
        EXPECT_TRUE(standinEventually([&] { return !fs::is_empty(folder); }));
        service.stop();
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_EQ(service.load().spooledBytes, 0u);
    }
    fs::remove(notAFolder);
}

}  // namespace

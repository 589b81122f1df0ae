/*
 * Tests for the certification screen pushed over the older Me screen. Opening it sends the state
 * read "authentication/self", whose reply sets each card's title, picture address and
 * interactivity, the kept addresses and whether save is enabled. Picking a library picture for a
 * card uploads it to "img/upload" and keeps the returned address. Save sends
 * "home/info/change/authentication" with both addresses, or shows an alert or hint instead. Each
 * test registers its canned replies before it opens the screen, because the push sends the read at
 * once. The fixture's card helper reads a card back as a comparable Card value.
 */
#include "foundation/requests/TvHttpTool.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "profile/certification/AuthenticationModel.h"
#include "profile/certification/CertificationViewController.h"
#include "tests/profile/older/OlderMeTest.h"

namespace older_testing {
namespace {

using platform::Json;
using testing_support::CannedReply;
using Texts = std::vector<std::string>;

// Picture addresses the state read reports as on record for the identity and work cards; a waiting
// or passed card shows its address as the picture URL.
const std::string kIdUrl = "http://api.lunavy.app/pictures/certification/id-on-record.png";
const std::string kJobUrl = "http://api.lunavy.app/pictures/certification/job-on-record.png";
// Address the upload reply carries in its "message"; after a successful upload the screen keeps it
// as that card's address.
const std::string kUploaded = "http://api.lunavy.app/uploads/certification/card-1.jpg";

// Wraps data in the envelope of an accepted read, with success and code both 1; with null, a list
// or a number as data the screen shows the built cards.
Json stateReply(Json data)
{
    return {{"success", 1}, {"code", 1}, {"message", "查询成功"}, {"data", std::move(data)}};
}

// One state record: the status and picture address of each card, with the other fields fixed. Per
// the cases below, "1" reads as passed and "0" with an address reads as waiting.
Json state(const std::string& realName, const std::string& realNameUrl, const std::string& job,
           const std::string& jobUrl)
{
    return {{"autID", "9"},      {"status", "1"},          {"remark", ""},  {"pomar", kOwnPomar},
            {"realName", realName}, {"realNameUrl", realNameUrl}, {"job", job}, {"jobUrl", jobUrl}};
}

// One card as the screen shows it.
struct Card {
    // The card button's current title.
    std::string title;
    std::string pictureURL;  // "" while the picture is a placeholder or a picked one
    // Mirrors the button's user-interaction flag; a passed card is inert and ignores taps.
    bool active = true;
    // Defaulted equality so EXPECT_EQ can compare whole cards.
    bool operator==(const Card&) const = default;
};
// Printer so a failed comparison shows the card's fields rather than raw bytes.
std::ostream& operator<<(std::ostream& out, const Card& card)
{
    return out << "{" << card.title << ", " << card.pictureURL << ", " << (card.active ? "active" : "inert") << "}";
}

// Fixture that opens the certification screen over the older Me screen and keeps both, so tests
// can check which one ends up on top.
class CertificationTest : public OlderMeTest {
protected:
    // The screen pushed over the older Me screen, its state read answered with `reply`.
    CertificationViewController& openCertification(CannedReply reply)
    {
        // The read is answered by whatever reply is registered when the push sends it, so the
        // reply has to be set first.
        this->reply("authentication/self", std::move(reply));
        // Kept so tests can check that a pop returns to the Me screen.
        mine = openMine();
        screen = std::make_shared<CertificationViewController>();
        screen->setTitle("个人认证");
        mine->navigationController()->pushViewController(screen, false);
        // Lets the state read answer and the screen apply it before the caller looks at the cards.
        finish();
        return *screen;
    }
    CertificationViewController& openWith(const Json& data)
    {
        return openCertification(CannedReply::json(stateReply(data).dump()));
    }
    // Type 0 is the identity card and 1 the work card; every card helper picks its button and
    // picture view the same way.
    Card card(int type) const
    {
        auto& button = type == 0 ? *screen->idcard : *screen->workcard;
        auto& picture = type == 0 ? *screen->idcardimage : *screen->workcardimage;
        return {button.currentTitle(), picture.imageURL(), button.isUserInteractionEnabled()};
    }
    bool saveEnabled() const { return screen->savecertification->isEnabled(); }
    ui::Button& cardButton(int type) const { return type == 0 ? *screen->idcard : *screen->workcard; }
    ui::ImageView& cardPicture(int type) const { return type == 0 ? *screen->idcardimage : *screen->workcardimage; }
    // Picks the library's picture for a card (no camera).
    void pick(int type)
    {
        // Tapping the card opens the source sheet; finish lets it appear before the next tap.
        driver.tap(cardButton(type));
        finish();
        // Choosing the library opens the picker, and confirming its picture starts the upload,
        // which finish waits for.
        tapAndFinish("从相册选择");
        tapAndFinish("选取");
    }
    // The two addresses the index-th application sent. With no such request it records a failure
    // and returns an empty list, so the caller's comparison fails instead of reading past the end.
    std::vector<std::pair<std::string, std::string>> applicationSent(size_t index)
    {
        auto sent = requestsTo("home/info/change/authentication");
        if (index >= sent.size()) {
            ADD_FAILURE() << "no application " << index;
            return {};
        }
        return {{"realNameUrl", sent[index].parameter("realNameUrl")}, {"jobUrl", sent[index].parameter("jobUrl")}};
    }

    std::shared_ptr<MineViewController> mine;
    std::shared_ptr<CertificationViewController> screen;
};

// The cards as the screen builds them before any state applies: placeholder title, no URL, active.
// A refused, failed or unusable read leaves them like this.
const Card kIdBuilt{"上传身份证照片", "", true};
const Card kJobBuilt{"上传工作证照片", "", true};

// Each case opens a fresh screen on its own reply and compares both cards, save, the kept
// addresses and the hints.
TEST_F(CertificationTest, TheStateReadShowsEachCombinationOnTheCards)
{
    struct Case {
        const char* name;
        CannedReply reply;
        Card id;
        Card job;
        bool save;
        std::string realNameimgString;
        std::string jobimgString;
        const char* hint;
    };
    // Wraps data in an accepted envelope, so each case only varies the record.
    auto json = [](const Json& data) { return CannedReply::json(stateReply(data).dump()); };
    const Card idWaiting{"已上传，等待审核中", kIdUrl, true};
    const Card jobWaiting{"已上传，等待审核中", kJobUrl, true};
    const Card idPassed{"您已通过身份认证", kIdUrl, false};
    const Card jobPassed{"您已通过工作认证", kJobUrl, false};
    // An unknown identity state resets the work card too, while an unknown job state resets only
    // the work card. A passed identity with no address shows the passed title with an empty URL.
    const Case cases[] = {
        {"nothing applied", json(state("0", "", "0", "")), kIdBuilt, kJobBuilt, true, "", "", nullptr},
        {"both waiting", json(state("0", kIdUrl, "0", kJobUrl)), idWaiting, jobWaiting, true, kIdUrl, kJobUrl, nullptr},
        {"identity passed, job not applied", json(state("1", kIdUrl, "0", "")), idPassed, kJobBuilt, true, kIdUrl, "",
         nullptr},
        {"identity passed without a picture", json(state("1", "", "0", kJobUrl)),
         Card{"您已通过身份认证", "", false}, jobWaiting, true, "", kJobUrl, nullptr},
        {"identity waiting, job passed", json(state("0", kIdUrl, "1", kJobUrl)), idWaiting, jobPassed, true, kIdUrl,
         kJobUrl, nullptr},
        {"both passed", json(state("1", kIdUrl, "1", kJobUrl)), idPassed, jobPassed, false, kIdUrl, kJobUrl, nullptr},
        {"an unknown identity state leaves the work card too", json(state("2", kIdUrl, "1", kJobUrl)), kIdBuilt,
         kJobBuilt, true, "", "", nullptr},
        {"an unknown job state", json(state("0", kIdUrl, "9", kJobUrl)), idWaiting, kJobBuilt, true, kIdUrl, "",
         nullptr},
        {"refused", CannedReply::json(Json{{"success", 0}, {"message", "未登录"}, {"data", state("1", kIdUrl, "1", kJobUrl)}}.dump()),
         kIdBuilt, kJobBuilt, true, "", "", nullptr},
        {"network failure", CannedReply::dropped(), kIdBuilt, kJobBuilt, true, "", "", "网络错误,请检查您的网络是否正常"},
        {"data null", json(nullptr), kIdBuilt, kJobBuilt, true, "", "", nullptr},
        {"data a list", json(Json::array({state("1", kIdUrl, "1", kJobUrl)})), kIdBuilt, kJobBuilt, true, "", "",
         nullptr},
        {"data a number", json(5), kIdBuilt, kJobBuilt, true, "", "", nullptr},
        // Numbers where texts belong read as their decimal texts.
        {"states as numbers", json(Json{{"realName", 1}, {"realNameUrl", kIdUrl}, {"job", 0}, {"jobUrl", 7}}),
         idPassed, Card{"已上传，等待审核中", "7", true}, true, kIdUrl, "7", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so the hint check sees only this case's hints.
        clearHints();
        openCertification(c.reply);
        EXPECT_EQ(card(0), c.id);
        EXPECT_EQ(card(1), c.job);
        EXPECT_EQ(saveEnabled(), c.save);
        EXPECT_EQ(screen->realNameimgString, c.realNameimgString);
        EXPECT_EQ(screen->jobimgString, c.jobimgString);
        // No picture was uploaded in any case, so the flag an upload sets stays off.
        EXPECT_FALSE(screen->isApplyOne);
        if (c.hint) {
            EXPECT_EQ(driver.hints(), (Texts{c.hint}));
        } else {
            EXPECT_TRUE(driver.hints().empty()) << testing::PrintToString(driver.hints());
        }
        // The read sends an empty realNameUrl parameter whatever the case; requests are cleared
        // after the check so back() is always this case's read.
        auto reads = requestsTo("authentication/self");
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.back().parameter("realNameUrl"), "");
        server().clearRequests();
    }
}

TEST_F(CertificationTest, APassedCardDoesNotReactAndBothPassedDisableSave)
{
    // Both passed: tryTap returns false on the inert cards, so no sheet appears; save is disabled
    // and no application is sent.
    auto& certification = openWith(state("1", kIdUrl, "1", kJobUrl));
    EXPECT_FALSE(driver.tryTap(*certification.idcard));
    EXPECT_FALSE(driver.tryTap(*certification.workcard));
    finish();
    EXPECT_FALSE(driver.findOf<ui::ActionSheet>());
    EXPECT_FALSE(driver.tryTap("保存"));
    finish();
    EXPECT_TRUE(requestsTo("home/info/change/authentication").empty());
}

// With nothing uploaded this visit, save needs an address for both cards. A missing one gives an
// alert naming what is missing; if both are known and at least one is waiting, a hint says review
// is pending and nothing is sent.
TEST_F(CertificationTest, WithoutAnUploadTheApplicationNeedsBothAddressesAndNoneWaiting)
{
    struct Case {
        const char* name;
        Json data;
        const char* alert;  // null: the application that waits, not sent again
    };
    const Case cases[] = {
        {"none known", state("0", "", "0", ""), "请您上传身份证或者工作证"},
        {"identity missing", state("0", "", "0", kJobUrl), "请上传身份证"},
        {"work missing", state("1", kIdUrl, "0", ""), "请上传工作证"},
        {"no state read", nullptr, "请您上传身份证或者工作证"},
        {"both waiting", state("0", kIdUrl, "0", kJobUrl), nullptr},
        {"the identity passed, the work card waiting", state("1", kIdUrl, "0", kJobUrl), nullptr},
        {"the identity waiting, the work card passed", state("0", kIdUrl, "1", kJobUrl), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared first so the "nothing sent" checks cover only this case.
        server().clearRequests();
        openWith(c.data);
        tapAndFinish("保存");
        if (c.alert) {
            // Alerts read as title, message and button joined by "|".
            EXPECT_EQ(alerts(), (Texts{std::string("提示|") + c.alert + "|确定"}));
            EXPECT_TRUE(requestsTo("home/info/change/authentication").empty());
            // Dismissing the alert leaves save enabled for another try.
            tapAndFinish("确定");
            EXPECT_TRUE(alerts().empty());
            EXPECT_TRUE(saveEnabled());
        } else {
            EXPECT_TRUE(alerts().empty());
            EXPECT_TRUE(hintShown("您的认证申请正在审核中，请耐心等待"));
            EXPECT_TRUE(requestsTo("home/info/change/authentication").empty());
            EXPECT_TRUE(saveEnabled());
            clearHints();
        }
    }
}

// An application waiting for review is not sent a second time: not when the
// screen opens on it, not after this visit's application was taken; a new
// card picture makes a new application.
TEST_F(CertificationTest, ASecondSaveOfAWaitingApplicationSendsNothingUntilANewPicture)
{
    // Both replies are registered up front, so anything sent would be accepted and counted.
    replyJson("home/info/change/authentication", R"({"success": 1, "code": 1, "message": "申请成功"})");
    replyJson("img/upload", Json{{"success", 1}, {"code", 1}, {"message", kUploaded}}.dump());
    // Identity passed and work waiting: each save only hints that review is pending, with no HUD
    // and no pop.
    auto& certification = openWith(state("1", kIdUrl, "0", kJobUrl));
    for (int time = 0; time < 2; ++time) {
        tapAndFinish("保存");
        EXPECT_TRUE(hintShown("您的认证申请正在审核中，请耐心等待"));
        EXPECT_FALSE(hintShown("申请成功，管理员审核中....."));
        EXPECT_FALSE(hudShowing(certification));
        EXPECT_EQ(top(), &certification);
        clearHints();
    }
    EXPECT_TRUE(requestsTo("home/info/change/authentication").empty());

    // A new work card picture: a new application, sent once.
    pick(1);
    // Drops the upload's success hint so the checks below see only the save's hints.
    clearHints();
    tapAndFinish("保存");
    // The application pairs the identity address on record with the newly uploaded work address.
    EXPECT_EQ(applicationSent(0), (std::vector<std::pair<std::string, std::string>>{{"realNameUrl", kIdUrl},
                                                                                   {"jobUrl", kUploaded}}));
    EXPECT_TRUE(hintShown("申请成功，管理员审核中....."));
    // Taken: a second save, had the button still taken it, sends nothing either.
    EXPECT_FALSE(saveEnabled());
    // Calls the save handler directly, past the disabled button, to show that the handler itself
    // refuses a second send.
    certification.getSaveCertification();
    finish();
    // Only the application sent after the pick reached the server.
    EXPECT_EQ(requestsTo("home/info/change/authentication").size(), 1u);
}

// A second tap while the application is on its way sends nothing more.
TEST_F(CertificationTest, ASecondSaveWhileTheApplicationIsOnItsWaySendsNothing)
{
    replyJson("home/info/change/authentication", R"({"success": 1, "code": 1, "message": "申请成功"})");
    replyJson("img/upload", Json{{"success", 1}, {"code", 1}, {"message", kUploaded}}.dump());
    auto& certification = openWith(state("1", kIdUrl, "0", ""));
    pick(1);
    // Both taps before the loop runs again: the first reply cannot have come yet.
    certification.getSaveCertification();
    // The second call runs before finish lets the first reply arrive, so the guard has to hold
    // while the request is still in flight.
    certification.getSaveCertification();
    finish();
    EXPECT_EQ(requestsTo("home/info/change/authentication").size(), 1u);
}

TEST_F(CertificationTest, AnAcceptedApplicationDisablesSaveAndPopsASecondLater)
{
    // Identity passed and no work address; picking a work picture makes the application complete.
    replyJson("home/info/change/authentication", R"({"success": 1, "code": 1, "message": "申请成功"})");
    replyJson("img/upload", Json{{"success", 1}, {"code", 1}, {"message", kUploaded}}.dump());
    auto& certification = openWith(state("1", kIdUrl, "0", ""));
    pick(1);
    tapAndFinish("保存");
    EXPECT_TRUE(hintShown("申请成功，管理员审核中....."));
    EXPECT_FALSE(hudShowing(certification));
    // Save is disabled as soon as the application is accepted, while the screen stays on top.
    EXPECT_FALSE(saveEnabled());
    EXPECT_EQ(top(), &certification);
    // One second on the clock fires the delayed pop; finish runs it, leaving the Me screen on top.
    driver.advance(1);
    finish();
    EXPECT_EQ(top(), mine.get());
}

TEST_F(CertificationTest, ARefusedOrFailedApplicationKeepsTheScreen)
{
    struct Case {
        const char* name;
        CannedReply reply;
        const char* hint;
    };
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"success": 0, "code": 0, "message": "证件照片不清晰"})"), "证件照片不清晰"},
        {"network failure", CannedReply::dropped(), "网络错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearHints();
        // Registered per case, replacing the previous case's reply for the same path.
        reply("home/info/change/authentication", c.reply);
        replyJson("img/upload", Json{{"success", 1}, {"code", 1}, {"message", kUploaded}}.dump());
        auto& certification = openWith(state("1", kIdUrl, "0", ""));
        pick(1);
        clearHints();
        tapAndFinish("保存");
        // A refusal shows the server's message; a dropped connection shows the generic network
        // hint.
        EXPECT_EQ(driver.hints(), (Texts{c.hint}));
        EXPECT_FALSE(hudShowing(certification));
        EXPECT_TRUE(saveEnabled());
        // Two seconds pass with no pop, longer than the one-second pop after an accepted
        // application.
        driver.advance(2);
        finish();
        EXPECT_EQ(top(), &certification);
    }
}

TEST_F(CertificationTest, ASuccessfulUploadOfEitherCardKeepsItsAddressForTheApplication)
{
    for (int type : {0, 1}) {
        SCOPED_TRACE(type == 0 ? "identity card" : "work card");
        // Cleared per card so the upload count below is this card's alone.
        server().clearRequests();
        clearHints();
        replyJson("img/upload", Json{{"success", 1}, {"code", 1}, {"message", kUploaded}}.dump());
        replyJson("home/info/change/authentication", R"({"success": 1, "code": 1, "message": "ok"})");
        auto& certification = openWith(state("0", "", "0", ""));
        pick(type);

        auto uploads = requestsTo("img/upload");
        ASSERT_EQ(uploads.size(), 1u);
        Texts pictures;
        // Only parts with a file name carry a picture; the upload must send exactly one, named
        // "img".
        for (const auto& part : uploads[0].parts) {
            if (!part.fileName.empty()) {
                pictures.push_back(part.name);
            }
        }
        EXPECT_EQ(pictures, (Texts{"img"}));
        EXPECT_TRUE(hintShown("上传成功"));
        EXPECT_FALSE(hudShowing(certification));
        EXPECT_TRUE(certification.isApplyOne);
        // The uploaded card shows the waiting title with no URL, because the picked picture is set
        // as an image, as the next check shows.
        EXPECT_EQ(card(type), (Card{"已上传，等待审核中", "", true}));
        EXPECT_TRUE(cardPicture(type).image());
        EXPECT_EQ(card(1 - type), type == 0 ? kJobBuilt : kIdBuilt);
        // The address goes only to the picked card's string; the other card's stays empty.
        EXPECT_EQ(type == 0 ? certification.realNameimgString : certification.jobimgString, kUploaded);
        EXPECT_EQ(type == 0 ? certification.jobimgString : certification.realNameimgString, "");

        // The application goes at once, "" for the card without an address.
        tapAndFinish("保存");
        EXPECT_TRUE(alerts().empty());
        // With an upload this visit, save sends at once without the both-addresses alert, and
        // sends "" for the card with no address.
        EXPECT_EQ(applicationSent(0),
                  (std::vector<std::pair<std::string, std::string>>{{"realNameUrl", type == 0 ? kUploaded : ""},
                                                                   {"jobUrl", type == 0 ? "" : kUploaded}}));
    }
}

TEST_F(CertificationTest, BothCardsUploadedGoIntoOneApplication)
{
    replyJson("home/info/change/authentication", R"({"success": 1, "code": 1, "message": "ok"})");
    openWith(state("0", "", "0", ""));
    // Each pick uses the upload reply registered just before it, so each card keeps its own
    // address.
    replyJson("img/upload", R"({"success": 1, "code": 1, "message": "http://a/id.jpg"})");
    pick(0);
    replyJson("img/upload", R"({"success": 1, "code": 1, "message": "http://a/job.jpg"})");
    pick(1);
    tapAndFinish("保存");
    EXPECT_EQ(applicationSent(0), (std::vector<std::pair<std::string, std::string>>{{"realNameUrl", "http://a/id.jpg"},
                                                                                   {"jobUrl", "http://a/job.jpg"}}));
}

TEST_F(CertificationTest, AFailedUploadPutsTheCardBackAsItWasBeforeThePick)
{
    struct Case {
        const char* name;
        CannedReply reply;
        const char* hint;
    };
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"success": 0, "code": 0, "message": "图片审核未通过"})"), "图片审核未通过"},
        {"refused without a message", CannedReply::json(R"({"success": 0})"), nullptr},
        {"network failure", CannedReply::dropped(), "网络错误"},
        {"a reply that is no JSON", CannedReply::malformedJson(), "网络错误"},
    };
    struct Before {
        const char* name;
        Json data;
    };
    const Before befores[] = {
        {"nothing on record", state("0", "", "0", "")},
        {"pictures on record", state("0", kIdUrl, "0", kJobUrl)},
    };
    for (const auto& before : befores) {
        for (int type : {0, 1}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(before.name) + ", card " + std::to_string(type) + ", " + c.name);
                clearHints();
                reply("img/upload", c.reply);
                auto& certification = openWith(before.data);
                // Snapshot taken before the pick so the failed upload can be compared with it.
                const Card shown = card(type);
                const auto picture = cardPicture(type).image();
                const std::string addresses = certification.realNameimgString + "|" + certification.jobimgString;
                pick(type);
                EXPECT_EQ(requestsTo("img/upload").size(), 1u);
                // Cleared so the next run's upload count starts at zero.
                server().clearRequests();
                EXPECT_EQ(card(type), shown);
                EXPECT_EQ(cardPicture(type).image(), picture);
                EXPECT_FALSE(hudShowing(certification));
                EXPECT_FALSE(certification.isApplyOne);
                EXPECT_EQ(certification.realNameimgString + "|" + certification.jobimgString, addresses);
                // A refusal without a message shows no hint at all.
                if (c.hint) {
                    EXPECT_EQ(driver.hints(), (Texts{c.hint}));
                } else {
                    EXPECT_TRUE(driver.hints().empty()) << testing::PrintToString(driver.hints());
                }
            }
        }
    }
}

TEST_F(CertificationTest, AnOversizedPictureIsNotSentAndTheCardComesBack)
{
    // Encoding at quality 1.0 returns exactly kUploadLimit bytes and any other quality 1000; the
    // test expects no upload, so a picture that encodes to the limit at full quality is refused
    // before anything is sent.
    TvHttpTool::setJpegEncoder([](const platform::Image&, double quality) {
        return std::string(quality == 1.0 ? TvHttpTool::kUploadLimit : 1000, 'J');
    });
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        clearHints();
        openWith(state("1", kIdUrl, "1", kJobUrl));
        // Both passed: "保存" is disabled and the cards inert; an oversized
        // picture of another screen enables "保存" again, as the handler does.
        EXPECT_FALSE(saveEnabled());
        // The notification an oversized picture on another screen posts re-enables save, even with
        // both cards passed; the cards stay inert.
        platform::NotificationCenter::defaultCenter().post("IMG_SIZE_8");
        finish();
        EXPECT_TRUE(saveEnabled());
        EXPECT_EQ(card(0), (Card{"您已通过身份认证", kIdUrl, false}));

        // A fresh screen with nothing on record, so the card can be picked.
        openWith(state("0", "", "0", ""));
        const auto picture = cardPicture(type).image();
        clearHints();
        pick(type);
        EXPECT_TRUE(requestsTo("img/upload").empty());
        EXPECT_EQ(driver.hints(), (Texts{"单张上传图片不能超过8M"}));
        EXPECT_FALSE(hudShowing(*screen));
        // Save stays enabled and the card keeps its built state and picture, as if nothing had
        // been picked.
        EXPECT_TRUE(saveEnabled());
        EXPECT_EQ(card(type), type == 0 ? kIdBuilt : kJobBuilt);
        EXPECT_EQ(cardPicture(type).image(), picture);
        EXPECT_FALSE(screen->isApplyOne);
    }
}

TEST_F(CertificationTest, TheSheetOffersTheCameraOnlyWhenThereIsOne)
{
    struct Case {
        const char* name;
        bool camera;
        Texts buttons;
        const char* choice;
        ui::ImagePickerSourceType source;
    };
    const Case cases[] = {
        {"no camera", false, {"从相册选择", "取消"}, "从相册选择", ui::ImagePickerSourceType::SavedPhotosAlbum},
        {"camera, library", true, {"拍照", "从相册选择", "取消"}, "从相册选择", ui::ImagePickerSourceType::PhotoLibrary},
        {"camera, camera", true, {"拍照", "从相册选择", "取消"}, "拍照", ui::ImagePickerSourceType::Camera},
    };
    for (const auto& c : cases) {
        for (int type : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + ", card " + std::to_string(type));
            // Set before the screen opens, so the sheet is built with the right buttons.
            ui::ImagePickerEnvironment::shared().setCameraAvailable(c.camera);
            auto& certification = openWith(state("0", "", "0", ""));
            driver.tap(cardButton(type));
            finish();
            auto sheet = driver.findOf<ui::ActionSheet>();
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->title(), "选择图像");
            // The sheet's tag tells the two cards apart.
            EXPECT_EQ(sheet->tag(), type == 0 ? 550 : 551);
            Texts buttons;
            // Collects, in the expected order, only the expected buttons that are found, so a
            // missing one shows up in the comparison.
            for (const auto& text : c.buttons) {
                if (driver.find(text)) {
                    buttons.push_back(text);
                }
            }
            EXPECT_EQ(buttons, c.buttons);
            if (!c.camera) {
                EXPECT_FALSE(driver.find("拍照"));
            }
            tapAndFinish(c.choice);
            auto chosen = picker();
            ASSERT_TRUE(chosen);
            EXPECT_EQ(chosen->sourceType(), c.source);
            EXPECT_TRUE(chosen->allowsEditing());
            // The picker is kept in the tapped card's field; the other card's stays empty.
            EXPECT_EQ(chosen, type == 0 ? certification.idcardPick : certification.workcardPick);
            EXPECT_FALSE(type == 0 ? certification.workcardPick : certification.idcardPick);

            // A cancelled picker changes nothing.
            tapAndFinish("取消");
            // Cancelling dismisses the picker without uploading or changing the card.
            EXPECT_FALSE(picker());
            EXPECT_EQ(card(type), type == 0 ? kIdBuilt : kJobBuilt);
            EXPECT_TRUE(requestsTo("img/upload").empty());

            // "取消" on the sheet does nothing either.
            driver.tap(cardButton(type));
            // Lets the sheet appear before "取消" is tapped on it.
            finish();
            tapAndFinish("取消");
            EXPECT_FALSE(picker());
            EXPECT_FALSE(driver.findOf<ui::ActionSheet>());
        }
    }
}

TEST_F(CertificationTest, TheEnvelopeReadsItsListOfRecords)
{
    // "width" given as a text reads as the number 4. List entries that are not objects (7 and
    // null) are dropped, leaving two records in order.
    auto model = AuthenticationModel::fromJson(
        Json{{"code", 1}, {"success", true}, {"message", "ok"}, {"height", 3}, {"width", "4"},
             {"data", Json::array({state("1", kIdUrl, "0", ""), 7, nullptr, state("0", "", "1", kJobUrl)})}});
    ASSERT_TRUE(model);
    EXPECT_EQ(model->code, 1);
    EXPECT_TRUE(model->success);
    EXPECT_EQ(model->height, 3);
    EXPECT_EQ(model->width, 4);
    ASSERT_EQ(model->data.size(), 2u);
    EXPECT_EQ(model->data[0]->realNameUrl, kIdUrl);
    EXPECT_EQ(model->data[1]->job, "1");
    // A bare list has no envelope and yields no model.
    EXPECT_FALSE(AuthenticationModel::fromJson(Json::array()));
}

}  // namespace
}  // namespace older_testing

/*
 * Supports the resume questionnaire tests. It serves canned region lists built from small fixed
 * tables, stores and reads saved answers in UserDefaults, and drives the ResumeViewController one
 * step at a time. SetUp installs the server replies and the picker's library pictures, which must
 * exist before openResume pushes the screen. The answer helpers and tapNext assume openResume has
 * set screen. walkToPhotos chains them through every step before the photos.
 */
#include "tests/impressions/questionnaire/ResumeTestSupport.h"

#include <fstream>
#include <sstream>

#include "foundation/alerts/KTActionSheet.h"
#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/MultiPhotoPicker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

namespace resume_testing {

using platform::Json;
using testing_support::CannedReply;
using testing_support::RecordedRequest;

namespace {

// Wraps data in the success shape the app expects: success 1, code 1, an empty message, then data.
std::string envelope(Json data)
{
    return Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", std::move(data)}}.dump();
}

// The tables are indexed [province][city][district], and the ids below are derived from these same
// indexes.
const char* const kProvinces[] = {"浙江省", "广东省"};
const char* const kCities[2][2] = {{"杭州市", "宁波市"}, {"广州市", "深圳市"}};
const char* const kDistricts[2][2][2] = {{{"西湖区", "上城区"}, {"海曙区", "江北区"}},
                                         {{"天河区", "越秀区"}, {"南山区", "福田区"}}};

}  // namespace

// Province ids are "p1" and "p2", one-based, so row 0 of the sheet is "p1".
std::string provincesReply()
{
    Json data = Json::array();
    for (int p = 0; p < 2; ++p) {
        data.push_back({{"provinceId", "p" + std::to_string(p + 1)}, {"provinceName", kProvinces[p]}});
    }
    return envelope(std::move(data));
}

// For example, "p2" gives c21 广州市 and c22 深圳市. An unknown id gives an empty data list, not a
// failure.
std::string citiesReply(const std::string& provinceId)
{
    Json data = Json::array();
    for (int p = 0; p < 2; ++p) {
        if (provinceId != "p" + std::to_string(p + 1)) {
            continue;
        }
        for (int c = 0; c < 2; ++c) {
            data.push_back({{"cityId", "c" + std::to_string(p + 1) + std::to_string(c + 1)},
                            {"cityName", kCities[p][c]},
                            {"provinceId", provinceId}});
        }
    }
    return envelope(std::move(data));
}

// For example, "c12" gives d121 海曙区 and d122 江北区. Any other id gives an empty list.
std::string districtsReply(const std::string& cityId)
{
    Json data = Json::array();
    for (int p = 0; p < 2; ++p) {
        for (int c = 0; c < 2; ++c) {
            const std::string id = "c" + std::to_string(p + 1) + std::to_string(c + 1);
            if (cityId != id) {
                continue;
            }
            for (int d = 0; d < 2; ++d) {
                data.push_back(
                    {{"districtId", "d" + std::to_string(p + 1) + std::to_string(c + 1) + std::to_string(d + 1)},
                     {"districtName", kDistricts[p][c][d]},
                     {"cityId", id}});
            }
        }
    }
    return envelope(std::move(data));
}

// The base setup runs first, so these replies are installed on its server. City and district
// replies are computed per request from the posted parent id, so any chosen province leads to
// matching cities.
void ResumeTest::SetUp()
{
    StepTest::SetUp();
    replyJson("impressApi/getProvince", provincesReply());
    server().handle("POST", "/a2a/impressApi/getCity", [](const RecordedRequest& request) {
        return CannedReply::json(citiesReply(request.parameter("provinceId")));
    });
    server().handle("POST", "/a2a/impressApi/getDistrict", [](const RecordedRequest& request) {
        return CannedReply::json(districtsReply(request.parameter("cityId")));
    });
    replyJson("impressApi/dynamicParamQuery", step_testing::membersReply(1, 3));
    std::vector<platform::ImagePtr> library;
    for (int i = 0; i < 6; ++i) {
        // Six distinct solid pictures, 60 by 40, whose red channel steps by 40 from 0 to 200, so
        // each picked picture can be told apart.
        library.push_back(platform::Image::solid(platform::Color::rgb(40 * i, 120, 200), {60, 40}, 1));
    }
    ui::ImagePickerEnvironment::shared().setLibraryPictures(library);
}

void ResumeTest::TearDown()
{
    // The screen is released before the picker environment and the JPEG encoder are reset, and
    // before the base teardown.
    screen.reset();
    ui::ImagePickerEnvironment::shared().reset();
    TvHttpTool::setJpegEncoder(nullptr);
    StepTest::TearDown();
}

// Both keys are written and synchronized before the screen opens, so the stored answers and step
// are there when it is created.
void ResumeTest::seed(const Json& answers, int64_t step)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(ResumeViewController::answerKey(), answers);
    defaults.setInteger(ResumeViewController::stepKey(), step);
    defaults.synchronize();
}

// Returns the raw bytes of the stored defaults file, so tests can inspect exactly what was
// persisted.
std::string ResumeTest::defaultsFile() const
{
    std::ifstream in(platform::Sandbox::preferences() + "/defaults.json", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Reloads before reading so the result reflects what the app stored, not an earlier value.
Json ResumeTest::savedAnswers()
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.reload();
    return defaults.objectForKey(ResumeViewController::answerKey());
}

int64_t ResumeTest::savedStep()
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.reload();
    return defaults.integerForKey(ResumeViewController::stepKey());
}

// Pushes without animation, settles, then finishes the requests the screen starts on opening, so
// it is ready for input.
std::shared_ptr<ResumeViewController> ResumeTest::openResume()
{
    screen = std::make_shared<ResumeViewController>();
    root->navigationController()->pushViewController(screen, false);
    driver.settle();
    finishRequests();
    return screen;
}

void ResumeTest::putKeyboardAway()
{
    // As a touch outside the fields does.
    screen->view()->endEditing(true);
    driver.settle();
}

void ResumeTest::answerName(const std::string& name)
{
    // The name field is found by its placeholder text.
    driver.type("请输入你的名字", name);
    putKeyboardAway();
}

void ResumeTest::answerBirthDate(const std::string& date)
{
    // The picker's wheels are the birth-date step's own business: its choice arrives as the picker reports it.
    auto step = screen->yearView();
    // The date is handed to the step as if the picker chose it. finishRequests() then lets any
    // request this starts complete.
    step->getSelectDate(date, 0);
    finishRequests();
}

void ResumeTest::answerRegion(AddressView& step, int province, int city, int district)
{
    // Each level's button is paired with the sheet row to choose. The levels run in order, with
    // finishRequests() after each choice, so the next list is loaded from the id just chosen
    // before its button is tapped.
    const std::pair<const std::shared_ptr<ui::Button>*, int> levels[] = {
        {&step.shenBtn(), province}, {&step.shiBtn(), city}, {&step.quBtn(), district}};
    for (const auto& [button, row] : levels) {
        driver.tap(**button);
        auto sheet = step.sheet();
        ASSERT_TRUE(sheet);
        driver.selectRow(row, 0, sheet->sheetView()->tableView().get());
        finishRequests();
    }
}

void ResumeTest::answerQuestion(const std::string& text)
{
    driver.type(*screen->gXProblemView()->textView(), text);
    putKeyboardAway();
}

void ResumeTest::answerHeightWeight(const std::string& height, const std::string& weight)
{
    driver.type("请输入身高", height);
    driver.type("请输入体重", weight);
    putKeyboardAway();
}

// Indexes should be distinct, since toggling the same asset twice unselects it and the wait for
// the list to grow would then fail.
void ResumeTest::pickPictures(const std::vector<size_t>& indexes)
{
    tapAddCard(*screen->selectPhotoView());
    driver.settle();
    auto picker = shownPicker();
    ASSERT_TRUE(picker);
    for (size_t index : indexes) {
        picker->toggleAsset(index);
    }
    const size_t before = screen->selectPhotoView()->imageList().size();
    picker->finishPicking();
    // Picking finishes asynchronously, so the wait holds until the image list has grown by exactly
    // the number of indexes picked.
    ASSERT_TRUE(waitFor([&] { return screen->selectPhotoView()->imageList().size() == before + indexes.size(); }));
    driver.settle();
}

namespace {

// Searches depth-first, the presented controller before child controllers, and returns the first
// MultiPhotoPicker as its shared pointer.
std::shared_ptr<ui::MultiPhotoPicker> pickerBelow(ui::ViewController* screen)
{
    if (!screen) {
        return nullptr;
    }
    if (auto* picker = dynamic_cast<ui::MultiPhotoPicker*>(screen)) {
        return std::static_pointer_cast<ui::MultiPhotoPicker>(picker->sharedController());
    }
    if (auto found = pickerBelow(screen->presentedViewController())) {
        return found;
    }
    for (const auto& child : screen->childViewControllers()) {
        if (auto found = pickerBelow(child.get())) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

void ResumeTest::tapAddCard(PhotoView& view)
{
    // The member scrolls the card list down to the add card first.
    auto& list = *view.photoScrollView();
    // The offset puts the list's bottom in view. For example, content 900 tall in a 300 frame
    // gives 600. Content shorter than the frame gives 0.
    const double bottom = std::max(0.0, list.contentSize().height - list.frame().height());
    list.setContentOffset({0, bottom});
    driver.settle();
    // The add card is taken to be the first subview of the list's last subview.
    driver.tap(*list.subviews().back()->subviews().front());
    driver.settle();
}

std::shared_ptr<ui::MultiPhotoPicker> ResumeTest::shownPicker() const
{
    return pickerBelow(window->rootViewController());
}

void ResumeTest::tapNext()
{
    // The request started by moving on is finished here, so the next step is ready when this
    // returns.
    driver.tap(*screen->nextBtn());
    finishRequests();
}

void ResumeTest::tapLast()
{
    driver.tap(*screen->lastBtn());
    finishRequests();
}

// With these indexes, the current region is 浙江省, 杭州市, 西湖区 and the home region is 广东省, 深圳市, 南山区.
// Question steps 8 to 12 get the answers 回答8 to 回答12.
void ResumeTest::walkToPhotos()
{
    answerName("林小月");
    driver.tap("开始填写");
    finishRequests();
    answerBirthDate("1993-05-20");
    tapNext();
    answerRegion(*screen->addressView(), 0, 0, 0);
    tapNext();
    answerQuestion("设计师");
    tapNext();
    answerRegion(*screen->homeTownView(), 1, 1, 0);
    tapNext();
    answerHeightWeight("165", "50");
    tapNext();
    for (int step = 8; step <= 12; ++step) {
        answerQuestion("回答" + std::to_string(step));
        tapNext();
    }
}

// Gives an empty string while the page counter is hidden, so tests can check that it is absent.
std::string ResumeTest::counter() const
{
    const auto& label = screen->currnPageLable();
    return driver.isVisible(*label) ? label->text() : std::string();
}

}  // namespace resume_testing

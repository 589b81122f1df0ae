// The album post publisher driven headless: the photo sheet, the pickers, the
// grid by photo count, the preview's hand-back, the text rules and the two
// publishing requests against the loopback server.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <thread>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/MultiPhotoPicker.h"
#include "platform/ui/TextUtil.h"
#include "profile/album/PostsViewController.h"
#include "tests/profile/album/AlbumScreenTest.h"

using namespace album_testing;
using Names = std::vector<std::string>;

namespace {

using PhotoList = std::vector<PostPhotoPtr>;

// The preview as the photo-preview route opens it: it keeps what it was
// given and hands its list back each time it goes away.
class PreviewStandIn : public ui::ViewController, public routes::ImageDetailViewController {
public:
    std::string className() const override { return "PreviewStandIn"; }
    // Holds whatever list the publisher hands over. Tests overwrite it before leaving the preview
    // to act out deletions, because this field is what goes back through the callback.
    PhotoList photos;
    // Stays at -1 until the publisher calls setIndex, so a tapped photo's position can be checked
    // against it.
    int64_t index = -1;
    // The publisher's delete callback, stored as given and called only from viewWillDisappear.
    std::function<void(const PhotoList&)> block;

    void setArray_photos(const PhotoList& list) override { photos = list; }
    void setIndex(int64_t value) override { index = value; }
    void setDeletePhotoBlock(std::function<void(const PhotoList&)> callback) override { block = std::move(callback); }
    // Calls the base first, then hands back the current list on every disappearance, not only
    // after a deletion, so a preview left without edits still reports every photo.
    void viewWillDisappear(bool animated) override
    {
        ui::ViewController::viewWillDisappear(animated);
        if (block) {
            block(photos);
        }
    }
};

// Library pictures "L0".."L9" and camera pictures "C0".."C9", told apart by colour.
platform::Color colourOf(const std::string& name)
{
    // The second character is read as a digit k from 0 to 9, so the red channel runs from 20 (k =
    // 0) to 227 (k = 9) in steps of 23. Green and blue tell a library picture (200, 40) from a
    // camera picture (40, 200).
    const int k = name[1] - '0';
    return name[0] == 'L' ? platform::Color::rgb(20 + 23 * k, 200, 40) : platform::Color::rgb(20 + 23 * k, 40, 200);
}

// Maps a sampled colour back to the picture name whose colour is nearest by the summed channel
// differences.
std::string nameOfColour(const platform::Color& c)
{
    std::string best = "?";
    // Only a match whose summed difference is under 0.05 counts. A pixel that is near no picture
    // stays "?", so a lost or wrong image shows up as "?" in the compared lists.
    double bestDistance = 0.05;
    for (char kind : {'L', 'C'}) {
        for (char k = '0'; k <= '9'; ++k) {
            const std::string name{kind, k};
            const auto p = colourOf(name);
            const double d = std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b);
            // The comparison is strict, so on a tie the earlier name keeps the place.
            if (d < bestDistance) {
                bestDistance = d;
                best = name;
            }
        }
    }
    return best;
}

std::string nameOf(const platform::ImagePtr& image)
{
    // A null image or one with no pixels gives "?" without sampling.
    if (!image || image->pixelWidth() == 0) {
        return "?";
    }
    // Samples the centre pixel, away from the edges where scaling or JPEG coding would blur a
    // solid colour the most.
    return nameOfColour(image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() / 2));
}

platform::ImagePtr picture(const std::string& name)
{
    // A solid 60 x 40 picture at scale 1. It is not square, which is how the camera's edited
    // square result (40 x 40) can be told apart in the order test.
    return platform::Image::solid(colourOf(name), {60, 40}, 1);
}

class PostsViewControllerTest : public AlbumScreenTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the screen size and the window frame below override
        // its layout.
        AlbumScreenTest::SetUp();
        // 360 x 640: half the design, so every design unit is half a point.
        ui::Screen::setBounds({0, 0, 360, 640});
        window->setFrame(ui::Screen::bounds());
        auto& environment = ui::ImagePickerEnvironment::shared();
        // Reset before the settings below, so no camera state or library pictures carry over from
        // an earlier test.
        environment.reset();
        environment.setCameraAvailable(true);
        std::vector<platform::ImagePtr> library;
        // Library index i holds picture "Li", so toggling index 2 in the picker yields "L2" in the
        // grid.
        for (int i = 0; i < 10; ++i) {
            library.push_back(picture("L" + std::to_string(i)));
        }
        environment.setLibraryPictures(library);
        // Every preview the photo-preview route makes is a PreviewStandIn, and it is also kept in
        // previews so the test can edit its list before leaving it.
        routes::fill<routes::ImageDetailViewController>([this] {
            auto preview = std::make_shared<PreviewStandIn>();
            previews.push_back(preview);
            return routes::made<routes::ImageDetailViewController>(preview);
        });
    }
    void TearDown() override
    {
        TvHttpTool::setJpegEncoder(nullptr);
        // A sheet left open (a failed step) must not cover the next test's screens.
        if (publisher && publisher->photoSheet() && publisher->photoSheet()->isShow()) {
            publisher->photoSheet()->dismiss();
            driver.settle();
        }
        // Routes are reset after the sheet is dismissed and before the screens are released, so
        // the preview factory, which captures this, is dropped along with the fixture's state.
        routes::resetAll();
        ui::ImagePickerEnvironment::shared().reset();
        // The publisher and its opener are released before the base teardown.
        publisher.reset();
        opener.reset();
        AlbumScreenTest::TearDown();
    }

    std::shared_ptr<PostsViewController> open()
    {
        // An empty screen becomes the root of a navigation controller, so the publisher is pushed
        // onto a stack and popping it returns to the opener.
        opener = std::make_shared<ui::ViewController>();
        window->makeKeyAndVisible();
        window->setRootViewController(NqNavigationController::create(opener));
        driver.settle();
        publisher = std::make_shared<PostsViewController>();
        // Records each value the publisher's completion block receives. The success test expects
        // one true, and the failure test expects none at all.
        publisher->setBlock([this](bool done) { blockCalls.push_back(done); });
        // Pushed animated and then settled, so the returned publisher is on screen with its view
        // loaded.
        opener->navigationController()->pushViewController(publisher, true);
        driver.settle();
        return publisher;
    }

    // The add button is always the last image view. Photo views come before it, which is why grid
    // stops one short of the end.
    ui::ImageView& addButton() { return *publisher->array_imvs.back(); }
    ui::ViewController* presented() const
    {
        // Follows presented screens from the root to the deepest one. Returns nullptr when nothing
        // is presented at all, not the root.
        ui::ViewController* top = window->rootViewController();
        ui::ViewController* shown = nullptr;
        while (top && top->presentedViewController()) {
            shown = top = top->presentedViewController();
        }
        return shown;
    }
    // Taps the add button and a row of the photo sheet.
    void chooseSource(const std::string& row)
    {
        driver.tap(addButton());
        driver.settle();
        // A failed ASSERT here only leaves this helper, and the dump shows what was on screen
        // instead of the sheet.
        ASSERT_TRUE(publisher->photoSheet() && publisher->photoSheet()->isShow()) << driver.dump();
        driver.tap(row);
        driver.settle();
    }
    std::shared_ptr<ui::MultiPhotoPicker> openLibrary()
    {
        // The first row of the sheet opens the library picker.
        chooseSource("从相册选取");
        auto* picker = dynamic_cast<ui::MultiPhotoPicker*>(presented());
        // Yields nullptr when the top presented screen is not a MultiPhotoPicker, so callers can
        // ASSERT on the result.
        return picker ? std::static_pointer_cast<ui::MultiPhotoPicker>(picker->sharedController()) : nullptr;
    }
    void pickFromLibrary(const std::vector<size_t>& indexes)
    {
        auto picker = openLibrary();
        ASSERT_TRUE(picker) << driver.dump();
        for (size_t index : indexes) {
            // Assets are toggled in the order given, and that order carries into the publisher:
            // {2, 0} adds "L2" before "L0".
            picker->toggleAsset(index);
        }
        driver.tap("完成");
        driver.settle();
        // Library photos are decoded off the main loop, so the grid only holds them once
        // photosInFlight has dropped to zero.
        waitUntil([&] { return publisher->photosInFlight() == 0; });
        driver.settle();
    }
    void takePhoto(const std::string& name)
    {
        // Sets the picture the camera will return before the sheet opens it.
        ui::ImagePickerEnvironment::shared().setPicture(picture(name));
        chooseSource("拍照");
        ASSERT_TRUE(dynamic_cast<ui::ImagePickerController*>(presented())) << driver.dump();
        // This "拍照" is the camera screen's shutter, not the sheet row of the same title tapped in
        // chooseSource.
        driver.tap("拍照");
        driver.settle();
        // After the shot no screen may stay presented; the camera has closed by itself.
        ASSERT_EQ(presented(), nullptr);
    }
    // Photos on `count` camera shots (direct, for the grid's table).
    void holdPhotos(size_t count)
    {
        // Starts from the current photo count, so calling it with a rising count only tops up.
        // Photo i is always "Ci", whatever earlier calls added.
        for (size_t i = publisher->array_img.size(); i < count; ++i) {
            publisher->addImage(picture("C" + std::to_string(i)));
        }
    }
    static Names namesOf(const PhotoList& photos)
    {
        Names out;
        for (const auto& photo : photos) {
            // Names come from each photo's thumbnail, image_thum.
            out.push_back(nameOf(photo->image_thum));
        }
        return out;
    }
    Names grid() const
    {
        Names out;
        // Skips the trailing add button and any photo view kept hidden for reuse, so only visible
        // photos are listed, in view order.
        for (size_t i = 0; i + 1 < publisher->array_imvs.size(); ++i) {
            if (!publisher->array_imvs[i]->isHidden()) {
                out.push_back(nameOf(publisher->array_imvs[i]->image()));
            }
        }
        return out;
    }
    // The pictures an upload sent, in part order, and the parts' names.
    std::pair<Names, Names> uploaded(size_t request = 0)
    {
        Names pictures, names;
        auto uploads = requestsTo("img/uploads");
        // When the upload is missing, the EXPECT records a failure and the helper returns two
        // empty lists, so the caller's comparison fails too instead of crashing.
        EXPECT_GT(uploads.size(), request);
        if (uploads.size() <= request) {
            return {};
        }
        for (const auto& part : uploads[request].parts) {
            // Parts without a file name are plain form fields, not pictures.
            if (part.fileName.empty()) {
                continue;
            }
            names.push_back(part.name);
            // Each picture part is decoded again and named by its centre colour, so the order of
            // parts can be compared with the grid.
            pictures.push_back(nameOf(platform::Image::fromData(part.data)));
        }
        return {pictures, names};
    }
    bool canPublish() const { return publisher->postItem->isEnabled(); }
    std::string hudText() const
    {
        auto hud = HUD(*publisher);
        // Empty when there is no HUD or when it is no longer showing.
        return hud && hud->isShowing() ? hud->labelText() : "";
    }
    void tapPublish()
    {
        driver.tap("发表");
        // Settles with 0, so checks made right after the tap still see the "正在上传" HUD and the
        // disabled post item.
        driver.settle(0);
    }
    // The upload's reply starts the post from the main loop, so a moment with
    // nothing in flight comes between the two: wait out both steps.
    void finishPublishing()
    {
        // Each round waits for the open transfers to end and then runs the main loop, so the post
        // that the upload's reply starts gets a round of its own.
        for (int step = 0; step < 3; ++step) {
            // The ASSERT only leaves this helper; the test goes on to its later checks with what
            // it has.
            ASSERT_TRUE(waitForTransfers());
            driver.settle(0);
        }
    }

    // The screen the publisher is pushed from. The success test expects it back on top after the
    // delay.
    std::shared_ptr<ui::ViewController> opener;
    std::shared_ptr<PostsViewController> publisher;
    // Every preview the route has made, in order, so back() is the one opened last.
    std::vector<std::shared_ptr<PreviewStandIn>> previews;
    // One entry per call of the publisher's block.
    std::vector<bool> blockCalls;
};

TEST_F(PostsViewControllerTest, OpensWithThePlaceholderTheCounterAndTheAddButtonAlone)
{
    open();
    EXPECT_EQ(publisher->title(), "发表动态");
    EXPECT_EQ(publisher->postItem->title(), "发表");
    // The post item starts enabled even with no photos; the empty case is refused only when
    // tapped.
    EXPECT_TRUE(canPublish());
    EXPECT_EQ(publisher->view()->backgroundColor(), platform::Color::rgb(220, 224, 227));
    EXPECT_EQ(publisher->textView_content->text(), "输入内容...");
    EXPECT_EQ(publisher->label_num->text(), "0/200");
    EXPECT_TRUE(driver.hasText("最多只能上传9张"));
    // Text area 309 design units high, photo area 20 below it.
    EXPECT_DOUBLE_EQ(publisher->view_top_bg->height(), 154.5);
    EXPECT_DOUBLE_EQ(publisher->textView_content->height(), 117);
    EXPECT_EQ(publisher->label_num->frame(), ui::Rect(275, 125, 85, 24.5));
    // 164.5 is the text area's 154.5 plus the 10 points that the 20-unit gap makes.
    EXPECT_DOUBLE_EQ(publisher->view_bottom_bg->y(), 164.5);
    EXPECT_EQ(addButton().frame(), ui::Rect(15, 15, 70, 70));
    // With no photos, the add button is the only image view.
    EXPECT_EQ(publisher->array_imvs.size(), 1u);
    EXPECT_EQ(addButton().image()->name(), "status_btn_add_normal");
    // The image picker is made before any source is chosen.
    EXPECT_TRUE(publisher->imagePicker);
}

TEST_F(PostsViewControllerTest, TheGridFollowsThePhotoCount)
{
    open();
    // Columns 86.25 apart from 15; rows at 15, 103.75 and 192.5; photo views 78.75 square.
    const double x[] = {15, 101.25, 187.5, 273.75};
    struct Row {
        size_t n;
        double addX, addY;
        bool addHidden;
        double area, strip;
    };
    // The add button takes the slot after the last photo: with 4 photos it wraps to column 0 of
    // row 2 (x 15, y 103.75). With 9 it keeps the next slot's place but is hidden. Heights grow
    // with the number of rows filled.
    const Row rows[] = {
        {0, x[0], 15, false, 131, 93},           {1, x[1], 15, false, 142.75, 99.75},
        {2, x[2], 15, false, 142.75, 99.75},     {3, x[3], 15, false, 142.75, 99.75},
        {4, x[0], 103.75, false, 222.75, 184.75}, {5, x[1], 103.75, false, 231.5, 188.5},
        {6, x[2], 103.75, false, 231.5, 188.5},  {7, x[3], 103.75, false, 231.5, 188.5},
        {8, x[0], 192.5, false, 310.25, 267.25}, {9, x[1], 192.5, true, 320.25, 287.25},
    };
    const ui::Rect frames[] = {{x[0], 15, 78.75, 78.75},     {x[1], 15, 78.75, 78.75},     {x[2], 15, 78.75, 78.75},
                               {x[3], 15, 78.75, 78.75},     {x[0], 103.75, 78.75, 78.75}, {x[1], 103.75, 78.75, 78.75},
                               {x[2], 103.75, 78.75, 78.75}, {x[3], 103.75, 78.75, 78.75}, {x[0], 192.5, 78.75, 78.75}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.n);
        // Photos build up over the rows, so each row adds only the photos missing since the
        // previous one before the layout is rebuilt.
        holdPhotos(row.n);
        publisher->updateImage();
        // One photo view per photo plus the add button.
        ASSERT_EQ(publisher->array_imvs.size(), std::max<size_t>(row.n, 0) + 1);
        for (size_t i = 0; i < row.n; ++i) {
            EXPECT_EQ(publisher->array_imvs[i]->frame(), frames[i]) << i;
            EXPECT_FALSE(publisher->array_imvs[i]->isHidden());
        }
        EXPECT_NEAR(addButton().x(), row.addX, 1e-9);
        EXPECT_NEAR(addButton().y(), row.addY, 1e-9);
        EXPECT_EQ(addButton().size(), ui::Size(70, 70));
        EXPECT_EQ(addButton().isHidden(), row.addHidden);
        EXPECT_NEAR(publisher->view_bottom_bg->height(), row.area, 1e-9);
        EXPECT_NEAR(publisher->scv_imvs->height(), row.strip, 1e-9);
        EXPECT_NEAR(publisher->line->y(), row.strip, 1e-9);
        if (row.addHidden) {
            // Nothing opens: the add button cannot be hit.
            EXPECT_FALSE(driver.tryTap(addButton()));
            driver.settle();
            EXPECT_FALSE(publisher->photoSheet()->isShow());
            EXPECT_EQ(presented(), nullptr);
            continue;
        }
        auto picker = openLibrary();
        ASSERT_TRUE(picker);
        // The picker may select only what is left of nine: with 3 photos held, 6.
        EXPECT_EQ(picker->maximumNumberOfSelection, int(9 - row.n));
        EXPECT_EQ(picker->assetsFilter, ui::AssetsFilter::AllPhotos);
        EXPECT_FALSE(picker->showEmptyGroups);
        // The picker is cancelled, so the next row starts with nothing presented.
        driver.tap("取消");
        driver.settle();
    }
    // After the last row, nine camera photos fill the grid in the order they were added.
    EXPECT_EQ(grid(), (Names{"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"}));
}

TEST_F(PostsViewControllerTest, ThePhotoSheetLooksAsAskedAndItsRowsSetTheSource)
{
    open();
    driver.tap(addButton());
    driver.settle();
    auto sheet = publisher->photoSheet();
    ASSERT_TRUE(sheet && sheet->isShow());
    EXPECT_EQ(sheet->titleLabel()->text(), "选择图像");
    EXPECT_EQ(sheet->titleLabel()->textColor(), platform::Color::rgb(0, 122, 255));
    EXPECT_EQ(sheet->titleLabel()->font().size, 20);
    ASSERT_EQ(sheet->buttons().size(), 3u);
    EXPECT_EQ(sheet->buttons()[0]->currentTitle(), "从相册选取");
    EXPECT_EQ(sheet->buttons()[1]->currentTitle(), "拍照");
    // The third button is the sheet's cancel button itself, not just a row with the same title.
    EXPECT_EQ(sheet->buttons()[2], sheet->cancelButton());
    for (const auto& button : sheet->buttons()) {
        const bool cancel = button == sheet->cancelButton();
        EXPECT_EQ(button->currentTitleColor(), cancel ? platform::Color::red() : platform::Color::black());
        EXPECT_EQ(button->backgroundColor(), platform::Color::white());
        EXPECT_EQ(button->titleLabel()->font().size, 17);
    }
    EXPECT_EQ(sheet->cancelButton()->currentTitle(), "取消");

    // "取消" changes nothing.
    driver.tap("取消");
    driver.settle();
    // Cancelling the sheet leaves photoSourceType at its starting value, 0.
    EXPECT_EQ(publisher->photoSourceType, 0u);
    EXPECT_EQ(presented(), nullptr);

    // A cancelled picker keeps only the source.
    auto picker = openLibrary();
    ASSERT_TRUE(picker);
    driver.tap("取消");
    driver.settle();
    // Choosing the library row leaves photoSourceType at 4 even though the picker was cancelled.
    EXPECT_EQ(publisher->photoSourceType, 4u);
    chooseSource("拍照");
    auto* camera = dynamic_cast<ui::ImagePickerController*>(presented());
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->sourceType(), ui::ImagePickerSourceType::Camera);
    EXPECT_TRUE(camera->allowsEditing());
    // The camera shown is the publisher's own imagePicker, the one made at opening.
    EXPECT_EQ(camera, publisher->imagePicker.get());
    driver.tap("取消");
    driver.settle();
    // The camera row leaves 2, and cancelling the camera adds no photo.
    EXPECT_EQ(publisher->photoSourceType, 2u);
    EXPECT_TRUE(publisher->array_img.empty());

    // Without a camera the row only remembers the source.
    ui::ImagePickerEnvironment::shared().setCameraAvailable(false);
    picker = openLibrary();
    driver.tap("取消");
    driver.settle();
    chooseSource("拍照");
    // Without a camera the row still leaves 2, but nothing is presented and no hint appears.
    EXPECT_EQ(publisher->photoSourceType, 2u);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_TRUE(hints().empty());
}

TEST_F(PostsViewControllerTest, PhotosKeepTheOrderTheyWereAddedInOverBothSourcesInTheGridAndThePost)
{
    // Both replies are canned before the screen opens, so the final publish needs no further
    // setup.
    replyJson("img/uploads", R"({"success": 1, "message": "http://api.lunavy.app/uploads/a.jpg"})");
    replyJson("friend/album/add", R"({"success": 1, "message": "发表成功"})");
    open();
    // Library, camera, library, camera: each photo joins at the end.
    pickFromLibrary({2, 0});
    takePhoto("C0");
    EXPECT_EQ(namesOf(publisher->array_img), (Names{"L2", "L0", "C0"}));
    EXPECT_EQ(grid(), (Names{"L2", "L0", "C0"}));
    // The camera's edited (square) picture is both the thumbnail and the uploaded image.
    EXPECT_EQ(publisher->array_photoFromCamera[0]->image_thum->size(), ui::Size(40, 40));
    EXPECT_EQ(publisher->array_photoFromCamera[0]->image_thum, publisher->array_photoFromCamera[0]->image_ratioThum);
    pickFromLibrary({5});
    EXPECT_EQ(grid(), (Names{"L2", "L0", "C0", "L5"}));
    // The chosen-photos list and array_img are the same object, so changing one changes the other.
    EXPECT_EQ(&publisher->array_choosedPhotos, &publisher->array_img);
    takePhoto("C1");
    const Names added{"L2", "L0", "C0", "L5", "C1"};
    EXPECT_EQ(grid(), added);
    // The source lists keep their own order, while array_img interleaves both sources in the order
    // the photos were added.
    EXPECT_EQ(namesOf(publisher->array_photoFromAlbum), (Names{"L2", "L0", "L5"}));
    EXPECT_EQ(namesOf(publisher->array_photoFromCamera), (Names{"C0", "C1"}));

    // A photo deleted in the preview leaves the others in their order.
    driver.tap(*publisher->array_imvs[1]);
    driver.settle();
    ASSERT_FALSE(previews.empty());
    PhotoList kept = publisher->array_img;
    // Removing index 1 (L0) from a copy and putting it in the preview acts out a deletion there.
    // Leaving the preview hands that list back through viewWillDisappear.
    kept.erase(kept.begin() + 1);
    previews.back()->photos = kept;
    driver.pressBack();
    driver.settle();
    const Names afterDelete{"L2", "C0", "L5", "C1"};
    EXPECT_EQ(grid(), afterDelete);

    // The post sends them in the same order.
    tapPublish();
    finishPublishing();
    // Uploads follow the grid left after the deletion, not the order of the source lists.
    EXPECT_EQ(uploaded().first, afterDelete);
}

TEST_F(PostsViewControllerTest, ThePreviewHandsBackWhatRemains)
{
    open();
    takePhoto("C0");
    pickFromLibrary({0, 1});
    takePhoto("C1");
    // The order mixes the two sources: camera, library, library, camera.
    ASSERT_EQ(grid(), (Names{"C0", "L0", "L1", "C1"}));
    const PhotoList all = publisher->array_img;

    struct Case {
        const char* name;
        size_t tapped;
        // Indexes into the full list from before the cases. The cases run one after another on
        // what the previous one left: "some deleted" taps photo 1 of four, and "all deleted" taps
        // photo 0 of the remaining two.
        std::vector<size_t> kept;  // indexes into `all`
        Names grid;
    };
    const Case cases[] = {
        {"none deleted", 2, {0, 1, 2, 3}, {"C0", "L0", "L1", "C1"}},
        {"some deleted", 1, {0, 3}, {"C0", "C1"}},
        {"all deleted", 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver.tap(*publisher->array_imvs[c.tapped]);
        driver.settle();
        ASSERT_FALSE(previews.empty());
        auto preview = previews.back();
        ASSERT_EQ(driver.topScreen(), preview.get());
        // The preview gets the tapped position and the publisher's whole current list.
        EXPECT_EQ(preview->index, int64_t(c.tapped));
        EXPECT_EQ(preview->photos, publisher->array_img);
        PhotoList kept;
        for (size_t k : c.kept) {
            kept.push_back(all[k]);
        }
        preview->photos = kept;
        driver.pressBack();
        driver.settle();
        EXPECT_EQ(grid(), c.grid);
        // The library and camera lists together shrink to what the preview kept, so a deletion
        // removes the photo from its source list as well.
        EXPECT_EQ(publisher->array_photoFromAlbum.size() + publisher->array_photoFromCamera.size(), c.kept.size());
    }
    // Every photo gone: the add button alone in row 1, column 1, the heights of no photos.
    EXPECT_EQ(addButton().frame(), ui::Rect(15, 15, 70, 70));
    EXPECT_FALSE(addButton().isHidden());
    EXPECT_DOUBLE_EQ(publisher->view_bottom_bg->height(), 131);
    EXPECT_DOUBLE_EQ(publisher->scv_imvs->height(), 93);
    // Photo views are kept, hidden, and reused.
    EXPECT_EQ(publisher->array_imvs.size(), 5u);
    auto firstView = publisher->array_imvs[0];
    pickFromLibrary({7});
    // The new photo reuses the first hidden view instead of a new one.
    EXPECT_EQ(publisher->array_imvs[0], firstView);
    EXPECT_EQ(grid(), Names{"L7"});
    EXPECT_EQ(publisher->array_imvs.size(), 5u);

    // The preview's callback does not keep the screen.
    driver.tap(*publisher->array_imvs[0]);
    driver.settle();
    std::weak_ptr<PostsViewController> weak = publisher;
    // The callback is copied out of the preview before the screens are dropped.
    auto block = previews.back()->block;
    publisher.reset();
    window->setRootViewController(nullptr);
    driver.settle();
    // If the callback held the publisher strongly, the weak pointer would still be alive here.
    EXPECT_TRUE(weak.expired());
    // Calling the copied callback after the publisher is gone must not reach a released screen.
    block({});
}

TEST_F(PostsViewControllerTest, TheTextTakesTwoHundredCharactersAndAlwaysLetsGo)
{
    open();
    auto& text = *publisher->textView_content;
    // Typing nothing only focuses the text view, which brings the keyboard up.
    driver.type(text, "");
    EXPECT_EQ(text.text(), "");
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());

    struct Case {
        const char* name;
        std::string before;
        std::string typed;  // "\b" deletes backward
        bool taken;         // all of it
        std::string after;
        std::string counter;
    };
    const std::string x199(199, 'x');
    const std::string x200(200, 'x');
    const Case cases[] = {
        {"typing up to the limit", x199, "y", true, x199 + "y", "200/200"},
        {"typing at the limit", x200, "y", false, x200, "200/200"},
        {"deleting at the limit", x200, "\b", true, x199, "199/200"},
        {"a paste over the limit keeps the characters that fit", std::string(150, 'x'), std::string(51, 'p'), false,
         std::string(150, 'x') + std::string(50, 'p'), "200/200"},
        {"a paste up to the limit", std::string(150, 'x'), std::string(50, 'p'), true,
         std::string(150, 'x') + std::string(50, 'p'), "200/200"},
        {"an emoji counts one character", x199, "😀", true, x199 + "😀", "200/200"},
        {"an emoji at the limit is refused", x200, "😀", false, x200, "200/200"},
        {"a Chinese character counts one", x199, "中", true, x199 + "中", "200/200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text.setText(c.before);
        // Calling the change handler by hand after setText brings the counter up to date with the
        // starting text, since setText alone is not relied on to update it.
        publisher->textViewDidChange(text);
        // insertText reports whether all of the text was taken; deleteBackward reports whether the
        // deletion was accepted.
        const bool taken = c.typed == "\b" ? text.deleteBackward() : text.insertText(c.typed);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(text.text(), c.after);
        EXPECT_EQ(publisher->label_num->text(), c.counter);
    }
    // A text that somehow holds more: the keyboard goes down, the counter stops at 200.
    text.setText(std::string(230, 'z'));
    publisher->textViewDidChange(text);
    // The counter never shows more than 200, even when the text itself is longer.
    EXPECT_EQ(publisher->label_num->text(), "200/200");
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    // Deleting is still accepted on an over-long text.
    EXPECT_TRUE(text.deleteBackward());

    // Emptied and left, the placeholder comes back; edited again, it goes.
    text.setText("短");
    driver.type(text, "");
    // Emptying the text and then leaving it brings the placeholder back as the view's text.
    driver.clearText(text);
    text.resignFirstResponder();
    EXPECT_EQ(text.text(), "输入内容...");
    driver.type(text, "湖边");
    // Typing into the placeholder replaces it, so the counter reads 2 and not the placeholder's
    // length.
    EXPECT_EQ(text.text(), "湖边");
    EXPECT_EQ(publisher->label_num->text(), "2/200");
    text.resignFirstResponder();
    // A non-empty text is kept when the view is left.
    EXPECT_EQ(text.text(), "湖边");
}

TEST_F(PostsViewControllerTest, WithoutPhotosNothingIsSent)
{
    open();
    tapPublish();
    // The empty post is refused with a hint alone: the item stays enabled, no HUD shows and
    // neither request is sent.
    EXPECT_EQ(hints(), Names{"不能发表没图片的动态"});
    EXPECT_TRUE(canPublish());
    EXPECT_EQ(hudText(), "");
    EXPECT_TRUE(requestsTo("img/uploads").empty());
    EXPECT_TRUE(requestsTo("friend/album/add").empty());
}

TEST_F(PostsViewControllerTest, PhotosGoUpInOrderThenThePostAndTheOpenerHearsASecondLater)
{
    struct Case {
        const char* name;
        size_t photos;
        std::string typed;  // "" leaves the placeholder
        std::string content;
    };
    const Case cases[] = {
        {"one photo, the placeholder", 1, "", ""},
        {"nine photos with a text", 9, "周末去湖边😀", "周末去湖边😀"},
    };
    // The upload's reply message is a comma-joined list of addresses, and the post is expected to
    // pass it on unchanged as its imgs parameter.
    const std::string addresses = "http://api.lunavy.app/uploads/a.jpg,http://api.lunavy.app/uploads/b.jpg";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        blockCalls.clear();
        replyJson("img/uploads", platform::Json{{"success", 1}, {"message", addresses}}.dump());
        replyJson("friend/album/add", R"({"success": 1, "message": "发表成功"})");
        // Each case opens a fresh publisher and opener, after clearing the requests, the block
        // calls and the canned replies.
        open();
        if (!c.typed.empty()) {
            driver.type(*publisher->textView_content, c.typed);
        }
        takePhoto("C0");
        std::vector<size_t> picks;
        for (size_t i = 1; i < c.photos; ++i) {
            // For i from 1 to 8 this picks library indexes 8 down to 1, so nine photos are C0
            // followed by L8 to L1.
            picks.push_back(9 - i);
        }
        if (!picks.empty()) {
            pickFromLibrary(picks);
        }
        const Names order = namesOf(publisher->array_img);
        ASSERT_EQ(order.size(), c.photos);
        tapPublish();
        // The post item is disabled as soon as publishing starts, so a second tap cannot send
        // twice.
        EXPECT_FALSE(canPublish());
        ASSERT_TRUE(HUD(*publisher));
        EXPECT_EQ(HUD(*publisher)->labelText(), "正在上传");
        finishPublishing();

        const auto [pictures, partNames] = uploaded();
        EXPECT_EQ(pictures, order);
        // Every picture goes up as a part named "imgs", one per photo, in grid order.
        EXPECT_EQ(partNames, Names(c.photos, "imgs"));
        EXPECT_TRUE(sent(requestsTo("img/uploads").at(0)).empty()) << "only the signature goes with the pictures";
        auto posts = requestsTo("friend/album/add");
        ASSERT_EQ(posts.size(), 1u);
        // With the placeholder left, the post's content is empty rather than the placeholder's
        // text.
        EXPECT_EQ(posts[0].parameter("content"), c.content);
        EXPECT_EQ(posts[0].parameter("imgs"), addresses);
        EXPECT_EQ(publisher->textView_content->text(), c.typed);
        EXPECT_EQ(hints(), Names{"发表成功"});
        EXPECT_EQ(hudText(), "");
        // After a success the post item stays disabled until the screen closes.
        EXPECT_FALSE(canPublish());

        // At 0.9 seconds after the success the block has not run yet and the publisher is still on
        // top. By 1.1 seconds it has run once with true and the stack has popped back to the
        // opener.
        driver.advance(0.9);
        EXPECT_TRUE(blockCalls.empty());
        EXPECT_EQ(driver.topScreen(), publisher.get());
        driver.advance(0.2);
        driver.settle();
        EXPECT_EQ(blockCalls, std::vector<bool>{true});
        EXPECT_EQ(driver.topScreen(), opener.get());
        EXPECT_FALSE(canPublish());
        clearHints();
    }
}

TEST_F(PostsViewControllerTest, EveryFailureKeepsThePostAndANewTapUploadsAgain)
{
    struct Case {
        const char* name;
        testing_support::CannedReply upload;
        testing_support::CannedReply post;
        std::string hint;
        size_t posts;
    };
    using testing_support::CannedReply;
    const CannedReply stored = CannedReply::json(R"({"success": 1, "message": "http://api.lunavy.app/uploads/a.jpg"})");
    const CannedReply accepted = CannedReply::json(R"({"success": 1, "message": "发表成功"})");
    // Upload failures end with no post sent. A refused upload or post shows the server's message,
    // and a reply without usable addresses shows the generic upload hint.
    const Case cases[] = {
        {"upload refused", CannedReply::json(R"({"success": 0, "message": "图片格式不对"})"), accepted, "图片格式不对", 0},
        {"upload network failure", CannedReply::dropped(), accepted, "网络错误", 0},
        {"upload reply not JSON", CannedReply::text("<html>502</html>", "text/html"), accepted, "图片上传失败", 0},
        {"upload reply without addresses", CannedReply::json(R"({"success": 1})"), accepted, "图片上传失败", 0},
        {"upload addresses not a text", CannedReply::json(R"({"success": 1, "message": null})"), accepted,
         "图片上传失败", 0},
        {"post refused", stored, CannedReply::json(R"({"success": 0, "message": "动态含有违规内容"})"),
         "动态含有违规内容", 1},
        {"post network failure", stored, CannedReply::dropped(), "网路错误", 1},
    };
    // One publisher serves every case, so each case also checks that a failure leaves the text,
    // the photo and the enabled post item as they were for the next tap.
    open();
    driver.type(*publisher->textView_content, "广告");
    pickFromLibrary({3});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        replyJson("img/uploads", c.upload);
        replyJson("friend/album/add", c.post);
        tapPublish();
        finishPublishing();
        // After clearRequests each tap sends a new upload, so a failure is never retried from
        // stored upload results.
        EXPECT_EQ(requestsTo("img/uploads").size(), 1u);
        EXPECT_EQ(requestsTo("friend/album/add").size(), c.posts);
        EXPECT_EQ(hints(), Names{c.hint});
        EXPECT_TRUE(canPublish());
        EXPECT_EQ(hudText(), "");
        EXPECT_EQ(publisher->textView_content->text(), "广告");
        EXPECT_EQ(grid(), Names{"L3"});
        EXPECT_EQ(driver.topScreen(), publisher.get());
        clearHints();
    }
    // No failure calls the block.
    EXPECT_TRUE(blockCalls.empty());
}

TEST_F(PostsViewControllerTest, AnOversizedPhotoStopsTheUploadBeforeAnythingIsSent)
{
    open();
    pickFromLibrary({0, 1});
    TvHttpTool::setJpegEncoder([](const platform::Image&, double quality) {
        return quality >= 1.0 ? std::string(TvHttpTool::kUploadLimit, 'j') : std::string("small");
    });
    tapPublish();
    finishPublishing();
    EXPECT_TRUE(requestsTo("img/uploads").empty());
    EXPECT_TRUE(requestsTo("friend/album/add").empty());
    // The hint comes without a request, and the photos stay in the grid for another try.
    EXPECT_EQ(hints(), Names{"单张上传图片不能超过8M"});
    EXPECT_TRUE(canPublish());
    EXPECT_EQ(hudText(), "");
    EXPECT_EQ(grid(), (Names{"L0", "L1"}));
}

TEST_F(PostsViewControllerTest, LibraryPhotosAreMadeOffTheMainLoopAndNeverPassNine)
{
    open();
    // The first photo's file is a pipe: its decoding waits until the test writes the picture.
    const std::string gate = home() + "/gate.jpg";
    // Opening a FIFO for reading blocks until a writer opens it, so decoding of the first asset
    // stays in flight until the writer thread starts.
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    auto first = std::make_shared<ui::PhotoAsset>();
    first->path = gate;
    auto second = std::make_shared<ui::PhotoAsset>();
    second->image = picture("L1");
    auto picker = std::make_shared<ui::MultiPhotoPicker>();
    // Handing assets to the picker delegate directly skips the picker screen. Both assets count as
    // in flight at once, including the one already held in memory.
    publisher->assetPickerController(*picker, {first, second});
    EXPECT_EQ(publisher->photosInFlight(), 2u);

    // The main loop runs on: timers fire, the screen answers, the add button waits.
    bool fired = false;
    platform::RunLoop::main().postDelayed(0.5, [&] { fired = true; });
    // The delayed task runs while the decoding is blocked, which shows that the main loop is not
    // waiting on it.
    driver.advance(1);
    driver.settle(0);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(publisher->array_img.empty());
    driver.tap(addButton());
    driver.settle();
    // With photos in flight, tapping the add button creates no sheet at all.
    EXPECT_FALSE(publisher->photoSheet());
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(publisher->photosInFlight(), 2u);

    // A second pick handed over meanwhile (a picker opened before) takes only what is left of nine.
    std::vector<ui::PhotoAssetPtr> more;
    for (int i = 0; i < 9; ++i) {
        auto asset = std::make_shared<ui::PhotoAsset>();
        asset->image = picture("C" + std::to_string(i));
        more.push_back(asset);
    }
    // With 2 in flight, only 7 of these 9 can be added, and the earlier pick's photos keep their
    // places.
    publisher->assetPickerController(*picker, more);

    std::thread writer([gate] {
        std::ofstream out(gate, std::ios::binary);
        // The picture is written at full quality; closing the stream at the end of the lambda ends
        // the FIFO's data for the reader.
        out << picture("L0")->jpegData(1.0);
    });
    waitUntil([&] { return publisher->photosInFlight() == 0; });
    // Joined only after the wait, since the writer ends on its own once it has written and closed
    // the FIFO.
    writer.join();
    driver.settle();
    EXPECT_EQ(publisher->array_img.size(), 9u);
    EXPECT_EQ(grid().size(), 9u);
    EXPECT_TRUE(addButton().isHidden());
    const Names names = namesOf(publisher->array_img);
    // Both photos from the first hand-over survive; the cap of nine cuts from the later batch.
    EXPECT_EQ(std::count(names.begin(), names.end(), "L0"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "L1"), 1);
}

TEST_F(PostsViewControllerTest, APhotoFileThatDoesNotDecodeIsLeftOutWithAHint)
{
    open();
    const std::string broken = home() + "/broken.jpg";
    // A file that is present but is not a picture, next to a path where no file exists at all.
    std::ofstream(broken) << "not a picture";
    auto bad = std::make_shared<ui::PhotoAsset>();
    bad->path = broken;
    auto missing = std::make_shared<ui::PhotoAsset>();
    missing->path = home() + "/gone.jpg";
    auto good = std::make_shared<ui::PhotoAsset>();
    good->image = picture("L2");
    auto picker = std::make_shared<ui::MultiPhotoPicker>();
    publisher->assetPickerController(*picker, {bad, good, missing});
    waitUntil([&] { return publisher->photosInFlight() == 0; });
    driver.settle();
    EXPECT_EQ(grid(), Names{"L2"});
    // The bad file and the missing file produce a single hint together, and the good photo is
    // still added.
    EXPECT_EQ(hints(), Names{"有照片无法读取"});
    // With one photo held, the add button stays available.
    EXPECT_FALSE(addButton().isHidden());
}

TEST_F(PostsViewControllerTest, TheOwnAlbumOpensThePublisherAndReloadsItsFirstPageAfterAPost)
{
    replyJson("friend/album/index", simplePage(1, 3));
    auto page = openAlbum(kOwnPomar, "我的相册");
    replyJson("img/uploads", R"({"success": 1, "message": "http://api.lunavy.app/uploads/a.jpg"})");
    replyJson("friend/album/add", R"({"success": 1, "message": "发表成功"})");
    auto item = page->navigationItem().rightBarButtonItem();
    // The album's right bar item carries a Button as its custom view, and tapping it pushes the
    // publisher.
    auto button = item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
    ASSERT_TRUE(button);
    driver.tap(*button);
    driver.settle();
    auto* shown = dynamic_cast<PostsViewController*>(driver.topScreen());
    ASSERT_TRUE(shown) << driver.dump();
    // The publisher the album pushed is taken over by the fixture, so the helpers and TearDown act
    // on it.
    publisher = std::static_pointer_cast<PostsViewController>(shown->sharedController());
    pickFromLibrary({4});
    // Requests are cleared after the pick, so only the publish and the reload that follows are
    // counted.
    server().clearRequests();
    tapPublish();
    finishPublishing();
    // 1.1 seconds passes the one-second delay after the success, so the publisher closes and the
    // album gets its callback.
    driver.advance(1.1);
    driver.settle();
    finishRequests();
    EXPECT_EQ(driver.topScreen(), page.get());
    auto loads = requestsTo("friend/album/index");
    ASSERT_EQ(loads.size(), 1u);
    // The reload asks for page 1 only once, and the page is left marked as refreshing.
    EXPECT_EQ(loads[0].parameter("page"), "1");
    EXPECT_TRUE(page->isRefrsh);
}

}  // namespace

/*
 * Tests the chat input panels: the emoji grid's layout at two phone widths and its taps reaching a
 * delegate, the "more" panel's button spacing, height and actions, and the voice overlay's level
 * pictures and its response to the meter and to finger moves. Two small delegate classes record
 * each callback as a string, so a test compares the order of events with one vector. The overlay
 * test replaces the shared microphone and must reset the shared recorder, session and device
 * manager before it records and again when done.
 */
#include <gtest/gtest.h>

#include "chat/device/EMCDDeviceManager.h"
#include "chat/views/DXChatInputPanels.h"
#include "foundation/input/DXFaceView.h"
#include "platform/core/DispatchQueue.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/AudioSession.h"
#include "platform/media/Microphone.h"
#include "tests/platform/ui/UiTest.h"

namespace {

// Records each emoji panel callback as "face:", "delete:" or "send", with "none" when no face is
// passed.
class FaceOwner : public DXFaceDelegate {
public:
    void selectedFacialView(const std::string* face, bool isDelete) override
    {
        events.push_back((isDelete ? "delete:" : "face:") + (face ? *face : std::string("none")));
    }
    void sendFace() override { events.push_back("send"); }
    std::vector<std::string> events;
};

// Records the "more" panel's four button actions by name, in the order they arrive.
class MoreOwner : public DXChatBarMoreViewDelegate {
public:
    void moreViewTakePicAction(DXChatBarMoreView&) override { events.push_back("takePic"); }
    void moreViewPhotoAction(DXChatBarMoreView&) override { events.push_back("photo"); }
    void moreViewTopicAction(DXChatBarMoreView&) override { events.push_back("topic"); }
    void moreViewGameAction(DXChatBarMoreView&) override { events.push_back("game"); }
    std::vector<std::string> events;
};

class ChatPanelsTest : public ui_test::UiTest {};

TEST_F(ChatPanelsTest, FaceGridGeometryAtBothWidths)
{
    for (double width : {320.0, 375.0}) {
        auto panel = std::make_shared<DXFaceView>(ui::Rect(0, 46, width, 200));
        // Eight columns share the width less a 5-point margin on each side; at 320 that gives w =
        // 310 / 8 = 38.75.
        const double w = (width - 10) / 8, h = 38;
        EXPECT_EQ(panel->facialView()->frame(), ui::Rect(5, 5, width - 10, 190));
        ASSERT_EQ(panel->faces().size(), 35u);
        // The 35 faces fill eight per row, so index 34 sits at column 2 of row 4, the last row.
        for (size_t k : {0u, 11u, 31u, 32u, 34u}) {
            auto b = panel->faceButton(k);
            EXPECT_EQ(b->frame(), ui::Rect((k % 8) * w, (k / 8) * h, w, h)) << k;
            EXPECT_EQ(b->tag(), int(k));
            EXPECT_EQ(b->currentTitle(), panel->faces()[k]);
        }
        EXPECT_EQ(panel->deleteButton()->frame(), ui::Rect(7 * w, 4 * h, w, h));
        EXPECT_EQ(panel->deleteButton()->tag(), 10000);
        // The send button takes the cell left of delete, widened by 10 and inset by 5 above and
        // below.
        EXPECT_EQ(panel->sendButton()->frame(), ui::Rect(6 * w - 10, 4 * h + 5, w + 10, h - 10));
        EXPECT_EQ(panel->sendButton()->currentTitle(), "发送");
    }
    // The sizes a 320-point phone gives.
    DXFaceView phone(ui::Rect(0, 0, 320, 200));
    // Worked at 320: 7 × 38.75 = 271.25 and 4 × 38 = 152; send is 6 × 38.75 − 10 = 222.5 across,
    // 152 + 5 = 157 down, 48.75 wide and 28 high.
    EXPECT_EQ(phone.deleteButton()->frame(), ui::Rect(271.25, 152, 38.75, 38));
    EXPECT_EQ(phone.sendButton()->frame(), ui::Rect(222.5, 157, 48.75, 28));
}

TEST_F(ChatPanelsTest, FaceTapsDeleteAndSendReachTheOwner)
{
    auto panel = std::make_shared<DXFaceView>(ui::Rect(0, 0, 320, 200));
    // The owner does not exist yet, so this tap cannot show up in its events.
    panel->faceButton(11)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);  // no owner: nothing
    auto owner = std::make_shared<FaceOwner>();
    panel->setDelegate(owner);
    panel->faceButton(11)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    panel->deleteButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    panel->sendButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(owner->events, (std::vector<std::string>{"face:🙄", "delete:none", "send"}));
    // Only the single "😷" counts as a face here; the empty string and a doubled face do not.
    const std::vector<std::pair<std::string, bool>> faces = {{"😷", true}, {"😀", false}, {"", false}, {"😷😷", false}};
    for (const auto& [text, isFace] : faces) {
        EXPECT_EQ(panel->stringIsFace(text), isFace) << text;
    }
}

TEST_F(ChatPanelsTest, MorePanelGapsHeightAndActions)
{
    struct Case {
        double width;
        int type;
        double createdHeight, height;
    };
    // Types 0 and 1 resize the panel to 122 whatever height it was made with; type 2 keeps its 80.
    for (const Case& c : std::vector<Case>{{320, 0, 80, 122}, {375, 1, 300, 122}, {320, 2, 80, 80}}) {
        DXChatBarMoreView panel(ui::Rect(0, 46, c.width, c.createdHeight), c.type);
        // Four 50-point buttons leave five equal gaps: at 320, g = 120 / 5 = 24; at 375, g = 35.
        const double g = (c.width - 200) / 5;
        EXPECT_EQ(panel.frame(), ui::Rect(0, 46, c.width, c.height));
        EXPECT_EQ(panel.topicButton->frame(), ui::Rect(g, 25, 50, 50));
        EXPECT_EQ(panel.gameButton->frame(), ui::Rect(2 * g + 50, 25, 50, 50));
        EXPECT_EQ(panel.photoButton->frame(), ui::Rect(3 * g + 100, 25, 50, 50));
        EXPECT_EQ(panel.takePicButton->frame(), ui::Rect(4 * g + 150, 25, 50, 50));
        EXPECT_EQ(panel.locationButton, nullptr);
    }
    auto panel = std::make_shared<DXChatBarMoreView>(ui::Rect(0, 0, 320, 80), 1);
    // At 320, 2 × 24 + 50 = 98.
    EXPECT_EQ(panel->gameButton->x(), 98);
    auto screen = std::make_shared<ui::ViewController>();
    show(screen);
    panel->setY(300);
    screen->view()->addSubview(panel);
    // This tap comes before any owner is set, so the events below hold only the four button taps.
    driver.tap("话题");  // the label under a button takes no tap of its own
    auto owner = std::make_shared<MoreOwner>();
    panel->setDelegate(owner);
    for (auto& b : {panel->topicButton, panel->gameButton, panel->photoButton, panel->takePicButton}) {
        driver.tap(*b);
    }
    EXPECT_EQ(owner->events, (std::vector<std::string>{"topic", "game", "photo", "takePic"}));
}

TEST_F(ChatPanelsTest, LevelPicturesAtTheBounds)
{
    const std::vector<std::pair<double, int>> cases = {
        {0, 1},     {-0.1, 1},  {0.01, 2},   {0.05, 2},  {0.051, 3}, {0.1, 3},
        {0.15, 4},  {0.151, 5}, {0.5, 11},   {0.9, 19},  {0.91, 20}, {0.95, 20}, {1.0, 20},
    };
    for (const auto& [level, number] : cases) {
        EXPECT_EQ(DXRecordView::voiceImageNumberForLevel(level), number) << level;
    }
    // The number is padded to three digits.
    EXPECT_EQ(DXRecordView::voiceImageName(7), "VoiceSearchFeedback007");
}

TEST_F(ChatPanelsTest, OverlayFollowsTheMeterWhileHeld)
{
    auto overlay = std::make_shared<DXRecordView>(ui::Rect(90, 130, 140, 140));
    EXPECT_EQ(overlay->recordAnimationView()->frame(), ui::Rect(10, 0, 120, 130));
    EXPECT_EQ(overlay->textLabel()->frame(), ui::Rect(5, 110, 130, 25));
    EXPECT_EQ(overlay->voiceImageName(), "VoiceSearchFeedback001");

    // Silence first, then full scale, so an early meter reading stays low and a later one reaches
    // the top picture.
    std::vector<int16_t> heard(4000, 0);
    heard.insert(heard.end(), 8000, 32767);
    // Shared recording state is reset so nothing left by an earlier test moves the meter.
    platform::AudioRecorder::reset();
    platform::AudioSession::shared().reset();
    platform::Microphone::setShared(std::make_shared<platform::SampleMicrophone>(heard));
    auto& manager = EMCDDeviceManager::sharedInstance();
    manager.resetForTesting();
    manager.asyncStartRecordingWithFileName("level", nullptr);
    overlay->recordButtonTouchDown();
    EXPECT_TRUE(overlay->isTiming());
    advance(0.3);
    EXPECT_EQ(overlay->voiceImageName(), "VoiceSearchFeedback002") << "silence peaks near zero";
    advance(0.6);
    EXPECT_EQ(overlay->voiceImageName(), "VoiceSearchFeedback020");
    overlay->recordButtonDragOutside();
    EXPECT_EQ(overlay->textLabel()->text(), "松开手指，取消发送");
    EXPECT_EQ(overlay->textLabel()->backgroundColor(), platform::Color::red());
    overlay->recordButtonDragInside();
    EXPECT_EQ(overlay->textLabel()->text(), "手指上滑，取消发送");
    overlay->recordButtonTouchUpInside();
    EXPECT_FALSE(overlay->isTiming());
    // With the recording cancelled, the next touch down has no meter to follow, so the picture
    // stays at 001.
    manager.cancelCurrentRecording();
    overlay->recordButtonTouchDown();
    advance(0.1);
    EXPECT_EQ(overlay->voiceImageName(), "VoiceSearchFeedback001") << "nothing records";
    overlay->recordButtonTouchUpOutside();
    EXPECT_FALSE(overlay->isTiming());
    manager.resetForTesting();
    // Background recorder work is let finish before the shared microphone is cleared.
    platform::DispatchQueue::global().waitUntilIdle();
    platform::Microphone::setShared(nullptr);
}

}  // namespace

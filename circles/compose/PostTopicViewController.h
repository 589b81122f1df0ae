#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/compose/PostPhotoCollection.h"
#include "circles/compose/QSEmojiChangeView.h"
#include "circles/compose/QSEmojiToolBar.h"
#include "foundation/screens/BaseViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

// The measures of the composer's photo grid for a screen W by H points.
namespace topic_grid {
// Side of a thumbnail and of the add tile.
double tileSide(double W);
// Where photo `k` (from 0) stands.
ui::Rect photoFrame(size_t k, double W, double H);
struct Layout {
    ui::Rect addTile;
    bool addTileHidden = false;
    double photoAreaHeight = 0;
    double gridHeight = 0;
};
// The add tile and the heights with `n` photos chosen of at most `most`.
Layout layoutFor(size_t n, int64_t most, double W, double H);
}  // namespace topic_grid

namespace topic_text {
constexpr size_t kTitleLimit = 30;
constexpr size_t kContentLimit = 1000;
// Both inputs count whole characters (limitTyping): the title to 30, the
// text to 1000.
// The counter under the text view, for a text of `count` characters.
std::string counterText(size_t count);
}  // namespace topic_text

// The composer of a new topic: a title, a text with faces, photos, the
// anonymity switch and, when presented from the forum tab, the section.
// Publishing uploads the photos ("img/uploads"), then sends the topic
// ("forum/publish"); success shows "发表成功", calls `block` with YES and
// closes one second later.
class PostTopicViewController : public BaseViewController,
                                public PostPhotoCollection,
                                public ui::TextFieldDelegate,
                                public ui::TextViewDelegate,
                                public QSEmojiToolBarDelegate,
                                public QSEmojiChangeViewDelegate {
public:
    static constexpr const char* kPlaceholderText = QSEmojiToolBar::kPlaceholderText;

    std::string className() const override { return "PostTopicViewController"; }

    // 0: presented in its own container with the section row (closes by dismissing); 1: pushed (closes by popping).
    uint64_t postViewVC = 0;
    int64_t forumType = 0;
    int64_t mostImgsCount = 0;
    std::vector<std::string> menuTitleArr;
    // Called with YES after a successful publish, just before the composer closes.
    std::function<void(bool)> block;

    std::shared_ptr<ui::TextField> titleField;
    std::shared_ptr<ui::TextView> textView_content;
    std::shared_ptr<ui::Label> label_num;
    std::shared_ptr<ui::View> view_top_bg;
    std::shared_ptr<ui::View> view_bottom_bg;
    std::shared_ptr<ui::ScrollView> scv_imvs;
    std::vector<std::shared_ptr<ui::ImageView>> array_imvs;
    std::shared_ptr<ui::View> anonymousView;
    std::shared_ptr<ui::Switch> isAnonymous;
    std::shared_ptr<ui::Button> sectionName;
    std::shared_ptr<ui::View> line;
    std::shared_ptr<ui::Label> label_limit;
    std::shared_ptr<ui::BarButtonItem> postItem;

    // The bar above the keyboard of both inputs (made on first use).
    const std::shared_ptr<QSEmojiToolBar>& emojiToolBar();
    // A second panel that nothing shows (made on first use).
    const std::shared_ptr<QSEmojiChangeView>& qsEmojiChangeView();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // Actions.
    void postTopic();
    void addMorePhotos();
    void clickOnImageView(const ui::View& tile);
    void setSectionName();
    void dismissVc();
    void dismissForHandpickAndAllAndForumVC();
    // Closes in the mode the composer was opened in.
    void close();
    void updateImage() override;

    // Re-checks the publish button.
    void textChanged();
    void qsTextFieldDidChange(ui::View& input) override;
    void didEmojiButtonSelected(bool selected) override {}

    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                       const std::string& replacement) override;
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

protected:
    ui::ViewController* owningScreen() const override { return const_cast<PostTopicViewController*>(this); }
    std::shared_ptr<PostPhotoCollection> collectionSelf() override;
    bool marksCameraPhotosSelected() const override { return true; }

private:
    void setupView();
    void makeNavigationItems();
    void buildHeader();
    void buildContent();
    void buildPhotoArea();
    std::shared_ptr<PostTopicViewController> self();
    // The upload refused a picture of 8 MiB or more.
    void showSelectImageSize();
    void uploadFailed(const std::string& hint);
    void postMineActivity(const std::string& imgs);
    void backToForumListVc();
    bool canPublish() const;

    std::shared_ptr<QSEmojiToolBar> emojiToolBar_;
    std::shared_ptr<QSEmojiChangeView> qsEmojiChangeView_;
    platform::ObserverToken sizeObserver_;
    // True only while this screen's own upload starts (the refusal is posted then).
    bool startingUpload_ = false;
};

#pragma once

#include <memory>
#include <string>

#include "foundation/account/FriendData.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The header of a member's profile page: the background picture, the round
// avatar (a tap shows it full-screen), the name with the gender picture, the
// member's follow count (a tap lists whom the member follows), a back control
// and the report button with blacklisting and reporting.
class OtherPeopleHeadView : public ui::View {
public:
    static constexpr double kHeight = 242;
    static constexpr const char* kBlockTitle = "黑名单该人";
    static constexpr const char* kClaimTitle = "举报该人";
    static constexpr const char* kBlockAlertTitle = "拉黑说明";
    static constexpr const char* kBlockAlertMessage = "拉黑对方后，你们将看不到对方发送给你的消息，也无法查看对方的资料";

    // The frame asked for is not applied: the header is always the screen's
    // width and 242 points high, as it was drawn.
    explicit OtherPeopleHeadView(ui::Rect frame = ui::Rect());
    static std::shared_ptr<OtherPeopleHeadView> create(ui::Rect frame = ui::Rect());

    std::string className() const override { return "OtherPeopleHeadView"; }

    FriendDataPtr data;
    std::shared_ptr<ui::ImageView> backImageView;
    std::shared_ptr<ui::ImageView> userImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::ImageView> genderImageView;
    std::shared_ptr<ui::Label> attentionLabel;
    std::shared_ptr<ui::Label> attentionBtn;
    std::shared_ptr<ui::View> backClaimView;
    std::shared_ptr<ui::Button> claimBtn;
    std::shared_ptr<ui::Button> backBtn;

    // Shows the record; the record already held changes nothing.
    void setData(const FriendDataPtr& record);

    // The back control: pops the owning screen.
    void backToPresent(ui::Button& button);
    // The report button: the sheet of blacklisting and reporting.
    void claimBtnClick(ui::Button& button);
    // The picture full-screen over the owning screen's navigation controller.
    void showBigImageWithImage(const platform::ImagePtr& image);
    // The members the member shown follows.
    void checkAttentionList();

    // The blacklist overlay, created on first use for the record held then.
    routes::Opening<routes::PromptBlackListView>& blockView();

private:
    void setUp();
    void placeNameAndGender();
    void confirmBlock();
    routes::Opening<routes::PromptBlackListView> blockView_;
};

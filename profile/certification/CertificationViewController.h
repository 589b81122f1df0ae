#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "profile/certification/AuthenticationDataModel.h"

namespace ui {
class ActionSheet;
class AlertView;
}

// The real-name and job certification, opened by the my-data editor: the
// state read from the service ("authentication/self") shown on one button
// per card, a card picture uploaded ("img/upload") as soon as it is picked,
// and the application ("home/info/change/authentication") with both
// pictures' addresses, which an administrator then reviews. A passed card's
// button no longer reacts; with both passed "保存" is disabled.
//
// An upload that does not succeed (a refusal, a reply that is no JSON, a
// failed connection, a picture of 8 MB or more) puts the card's title and
// picture back to what they showed before the pick, so the screen never
// claims a picture is waiting for review that the service did not take.
//
// An application is sent once: while one waits for review (a card on record
// waits, or this visit's application was taken) "保存" sends nothing and says
// so, until a new card picture is uploaded; nor does a second tap while the
// application is on its way.
class CertificationViewController : public ui::ViewController, public ui::ImagePickerControllerDelegate {
public:
    static constexpr const char* kStatePath = "authentication/self";
    static constexpr const char* kUploadPath = "img/upload";
    static constexpr const char* kApplyPath = "home/info/change/authentication";
    static constexpr int kIdcardSheetTag = 550;
    static constexpr int kWorkcardSheetTag = 551;

    CertificationViewController() { setHidesBottomBarWhenPushed(true); }
    ~CertificationViewController() override;
    std::string className() const override { return "CertificationViewController"; }

    std::string realNameimgString;
    std::string jobimgString;
    bool isApplyOne = false;
    std::shared_ptr<ui::Button> idcard;
    std::shared_ptr<ui::Button> workcard;
    std::shared_ptr<ui::ImageView> idcardimage;
    std::shared_ptr<ui::ImageView> workcardimage;
    std::shared_ptr<ui::ImagePickerController> idcardPick;
    std::shared_ptr<ui::ImagePickerController> workcardPick;
    std::shared_ptr<ui::BarButtonItem> savecertification;

    void viewDidLoad() override;

    void ReadPeopleAuthentication();
    // Shows a state read's record (null: nothing changes).
    void showAuthentication(const AuthenticationDataModelPtr& record);
    void postIdcard();
    void postWorkcard();
    // Type 0 the identity card, any other the work card.
    void getImgString(const platform::ImagePtr& image, int type);
    void getSaveCertification();
    void showSelectImageSize();

    void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerMedia& media) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

private:
    // What a card showed before its picked picture, while that picture uploads.
    struct PendingUpload {
        int type = 0;
        std::string title;
        platform::ImagePtr image;
        std::string imageURL;
    };

    void makeViews();
    std::shared_ptr<ui::Button> makeCardButton(double y, const std::string& title, const std::string& picture,
                                               std::shared_ptr<ui::ImageView>& pictureView, void (CertificationViewController::*action)());
    void chooseCard(int tag);
    void openPicker(int tag, ui::ImagePickerSourceType source);
    void uploadReplied(const std::string& bytes);
    void uploadFailed(const std::string& hint);
    void applyReplied(const platform::Json& reply);
    ui::Button& cardButton(int type) const;
    ui::ImageView& cardPicture(int type) const;

    std::optional<PendingUpload> pending_;
    // A card on record waits for review, or this visit's application was taken.
    bool applicationWaits_ = false;
    // The application is on its way.
    bool applying_ = false;
    std::shared_ptr<ui::ActionSheet> sheet_;
    std::shared_ptr<ui::AlertView> alert_;
    platform::ObserverToken sizeObserver_;
};

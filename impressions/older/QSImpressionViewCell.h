#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/routes/ScreenRoutes.h"
#include "impressions/records/QSFriendInfoModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// The card of one applicant in the older impression home's strip (110 by 160
// points): the impression's picture, the member's name and age, and a small
// picture that opens the chat with a buddy or asks anyone else to become a
// friend. Built from its layout by loadFromNib.
class QSImpressionViewCell : public ui::CollectionViewCell, public ChatViewControllerDelegate {
public:
    static constexpr const char* kIdentifier = "QSImpressionViewCell";
    static constexpr double kWidth = 110;
    static constexpr double kHeight = 160;

    explicit QSImpressionViewCell(ui::Rect frame = ui::Rect(0, 0, kWidth, kHeight));
    std::string className() const override { return "QSImpressionViewCell"; }

    // Builds a card from its layout and runs awakeFromNib, as loading it does.
    static std::shared_ptr<QSImpressionViewCell> loadFromNib();
    void awakeFromNib();

    void updateImpressionCellWithFriendInfoModel(const QSFriendInfoModelPtr& record);
    void addTapClick();

    // The chat screen asks for the profile of an account.
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    std::shared_ptr<ui::View> bgView;
    std::shared_ptr<ui::ImageView> photoImgView;
    std::shared_ptr<ui::Label> lblName;
    std::shared_ptr<ui::Label> lblAge;
    std::shared_ptr<ui::ImageView> addImgView;
    QSFriendInfoModelPtr model;
};

using QSImpressionViewCellPtr = std::shared_ptr<QSImpressionViewCell>;

// "%@岁" of an age; an absent age shows nothing rather than a bare "岁".
std::string impressionAgeText(const std::string& userAge);

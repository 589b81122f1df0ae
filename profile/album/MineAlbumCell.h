#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/input/MyTextView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "profile/album/dataModel.h"

// One album post on the album page: its text, up to nine pictures in three
// columns (a tap opens them full-screen), its time, the like and comment
// counts, on the own album a delete button, the comments with the names that
// open the commenter's album, and an input that publishes a comment on the
// send key. Laid out in proportion to a 720 × 1280 design. The cell sends the
// like, delete and comment requests itself and tells the page through its
// three callbacks; it is built once, for one post.
class MineAlbumCell : public ui::TableViewCell, public ui::TextViewDelegate, public ui::AlertViewDelegate {
public:
    static constexpr int kPictureTagBase = 9999;
    static constexpr int kCommentLabelTagBase = 3000;
    static constexpr int kNameButtonTagBase = 3200;
    static constexpr int kDeleteButtonTag = 3300;

    using CommentBlock = std::function<void(int64_t row, const commentDataModelPtr& comment)>;
    using RowBlock = std::function<void(int64_t row)>;

    MineAlbumCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "MineAlbumCell"; }

    dataModelPtr model;
    FriendDataPtr friendData;
    int64_t row = 0;
    CommentBlock block;
    RowBlock deleBlock;
    RowBlock starBlock;
    std::vector<std::string> imgsArr;
    std::vector<commentDataModelPtr> commentArr;
    std::vector<platform::ImagePtr> imagesArr;

    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Button> starBtn;
    std::shared_ptr<ui::Button> replyBtn;
    std::shared_ptr<ui::View> commentBackView;
    std::shared_ptr<MyTextView> textView;
    std::shared_ptr<ui::Button> deleteBtn;

    // Keeps the post and builds every subview; called once, right after creation.
    void setModel(const dataModelPtr& post, bool isMine);
    void setFriendData(const FriendDataPtr& record) { friendData = record; }
    void setRow(int64_t value) { row = value; }
    void setBlock(CommentBlock callback) { block = std::move(callback); }
    void setDeleBlock(RowBlock callback) { deleBlock = std::move(callback); }
    void setStarBlock(RowBlock callback) { starBlock = std::move(callback); }

    // The picture views in grid order.
    std::vector<std::shared_ptr<ui::ImageView>> pictureViews() const;

    void starBtnClick();
    void deleteMineAlbum();
    void nameBtnClick(ui::Button& sender);
    void clickOnImageView(ui::GestureRecognizer& tap);

    // The comment input: the send key publishes.
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    // The delete confirmation.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    void touchesEnded(const std::vector<ui::Touch>& touches, const ui::Event& event) override;
    void layoutSubviews() override;

private:
    std::shared_ptr<MineAlbumCell> self();
    void publishComment(const std::string& text);
    // The post's pictures (the first nine), each loading its address.
    void addPictures(const dataModel& post);
    // A line for each comment, with its writer's name as a button.
    void addCommentLines();
    void pictureLoaded(size_t index, const platform::ImagePtr& image);

    bool built_ = false;
    bool isMine_ = false;
    std::vector<std::shared_ptr<ui::ImageView>> pictures_;
    std::vector<std::shared_ptr<ui::Label>> commentLabels_;
};

using MineAlbumCellPtr = std::shared_ptr<MineAlbumCell>;

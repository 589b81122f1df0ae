#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The older editor of the own data, opened by the older Me screen's header
// row: the avatar (uploaded at once, written alone as "img" into the stored
// record, then the own profile fetched again), the nickname and gender
// editors, the member number (shown only), the one-line introduction editor
// and the entry to certification. `ContentArr` holds the stored record's
// "img", "userName", "gender", "pomar", "workDescript" and "tel", a missing
// one as the empty text; it is rebuilt on every appearance and after an
// avatar upload.
class MineDataTableViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::ImagePickerControllerDelegate {
public:
    static constexpr double kAvatarRowHeight = 100;
    static constexpr double kSynopsisRowHeight = 50;
    static constexpr double kRowHeight = 45;
    static constexpr const char* kExample = "例如: 程序员/产品设计师/宠物爱好者";
    // The keys of `ContentArr`, in its order.
    static const std::vector<std::string>& contentKeys();
    // The values of a stored record in that order (a record that is not a dictionary gives empty texts).
    static std::vector<std::string> contentOf(const platform::Json& record);

    MineDataTableViewController() { setHidesBottomBarWhenPushed(true); }
    std::string className() const override { return "MineDataTableViewController"; }

    std::weak_ptr<ui::TableView> myprofile;
    std::vector<std::string> editordataArray;
    std::vector<std::string> editordataArray2;
    std::vector<std::string> ContentArr;
    std::string genderlabel;
    std::shared_ptr<ui::ImageView> personIconImage;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // "IMG_SIZE_8": the upload ends with the hint, the avatar stays.
    void showSelectImageSize();

    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 2; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerMedia& media) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

private:
    void rebuildContent();
    void reload();
    std::string content(size_t index) const;
    void openEditor(const std::string& row);
    void avatarReplied(const std::string& bytes);

    bool uploading_ = false;
    platform::ObserverToken sizeObserver_;
};

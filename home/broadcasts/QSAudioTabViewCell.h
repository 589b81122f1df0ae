#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "home/QvRecordDownLoadView.h"
#include "home/records/QSAudioModel.h"
#include "platform/ui/TableViewCell.h"

// One row of the list of past broadcasts: the broadcast's download-or-listen
// view and, while the broadcast has a player in use, its player view over it.
// The row follows the item it was last bound to: a row handed out again for
// another item stops reporting for the one before.
class QSAudioTabViewCell : public ui::TableViewCell,
                           public QSAudioModelDelegate,
                           public QvRecordDownLoadViewDelegate {
public:
    static constexpr const char* kIdentifier = "QSAudioTabViewCell";
    static constexpr double kRowHeight = 230;

    explicit QSAudioTabViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                const std::string& reuseIdentifier = kIdentifier);
    std::string className() const override { return "QSAudioTabViewCell"; }

    // Made on first access, the width of the screen and as high as the row.
    const std::shared_ptr<QvRecordDownLoadView>& downLoadView();
    QSAudioModelPtr model;
    // Called when the row's item starts playing after its download completed.
    std::function<void(const std::shared_ptr<QSAudioTabViewCell>& cell)> playBlock;
    // Called after the user started the row's download.
    std::function<void(const std::shared_ptr<QSAudioTabViewCell>& cell)> downLoadBlock;
    void setPlayBlock(std::function<void(const std::shared_ptr<QSAudioTabViewCell>&)> block) { playBlock = std::move(block); }
    void setDownLoadBlock(std::function<void(const std::shared_ptr<QSAudioTabViewCell>&)> block)
    {
        downLoadBlock = std::move(block);
    }

    // Binds the row to an item (null only unbinds the earlier one).
    void updateCellWithQSAudioModel(const QSAudioModelPtr& item);

    // QSAudioModelDelegate
    void audioDownLoadStateChange(int64_t state) override;
    void audioDownLoadCurrentProgress(double current, double total) override;
    void continueToPlay(const QSAudioModelPtr& item) override;

    // QvRecordDownLoadViewDelegate
    void startDownLoad() override;
    void startPlay() override {}

    // Whether a player view lies in the row now.
    bool showsPlayView() const;

private:
    std::shared_ptr<QSAudioTabViewCell> self();
    void removePlayViews();
    void addPlayView(const QSAudioModelPtr& item);

    std::shared_ptr<QvRecordDownLoadView> downLoadView_;
};

using QSAudioTabViewCellPtr = std::shared_ptr<QSAudioTabViewCell>;

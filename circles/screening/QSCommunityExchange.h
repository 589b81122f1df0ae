#pragma once

#include <memory>
#include <string>
#include <vector>

#include "circles/screening/QSCommunityExchangeButton.h"
#include "circles/screening/QSCommunityExchangeModel.h"
#include "platform/ui/View.h"

// Hears which section the user switched to.
class QSCommunityExchangeDelegate {
public:
    virtual ~QSCommunityExchangeDelegate() = default;
    virtual void didSelectButton(const std::shared_ptr<QSCommunityExchangeButton>& button) {}
};

// The panel of the section switcher; it clips its buttons to its height.
class QSCommunityExchangeBackView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "QSCommunityExchangeBackView"; }
};

// The section switcher: a dimmed overlay whose panel drops down from its top
// edge, with "全部" across the top and the nine older sections three by
// three below. The host gives it its frame and places it; closed, it is
// fully transparent and lets touches through.
class QSCommunityExchange : public ui::View {
public:
    static constexpr double kRowHeight = 44.5;
    static constexpr double kOpenHeight = 4 * kRowHeight + 1.5;
    static constexpr double kAnimation = 0.5;

    explicit QSCommunityExchange(ui::Rect frame = ui::Rect());

    std::string className() const override { return "QSCommunityExchange"; }

    const std::shared_ptr<QSCommunityExchangeBackView>& backView() const { return backView_; }
    std::vector<QSCommunityExchangeModelPtr> dataArray;
    std::vector<std::shared_ptr<QSCommunityExchangeButton>> buttons;
    std::shared_ptr<QSCommunityExchangeButton> oldButton;

    void setDelegate(std::weak_ptr<QSCommunityExchangeDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<QSCommunityExchangeDelegate> delegate() const { return delegate_.lock(); }

    void loadData();
    void setUpUIWithDataArray(const std::vector<QSCommunityExchangeModelPtr>& entries);
    void setFirstButtonWithQSCommunityExchangeModel(const QSCommunityExchangeModelPtr& entry);
    void show();
    void dismiss();
    void dismissNoAnimation();

    void btnCommunityExchangePressed(const std::shared_ptr<QSCommunityExchangeButton>& button);

    void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event) override;

private:
    std::shared_ptr<QSCommunityExchangeButton> makeButton(const QSCommunityExchangeModelPtr& entry, ui::Rect frame);

    std::shared_ptr<QSCommunityExchangeBackView> backView_;
    std::weak_ptr<QSCommunityExchangeDelegate> delegate_;
};

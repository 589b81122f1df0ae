#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// What the face grid reports to the panel holding it (every one optional).
class FacialViewDelegate {
public:
    virtual ~FacialViewDelegate() = default;
    virtual void selectedFacialView(const std::string& face) {}
    // The delete key; always given no text.
    virtual void deleteSelected(const std::string* text) {}
    virtual void sendFace() {}
};

// What the face panel reports: a face (isDelete false), the delete key
// (no face, isDelete true) and the send button.
class DXFaceDelegate {
public:
    virtual ~DXFaceDelegate() = default;
    virtual void selectedFacialView(const std::string* face, bool isDelete) = 0;
    virtual void sendFace() = 0;
};

// The face grid: 8 columns by 5 rows of its own size. Faces fill the cells
// in table order (tag = index); the delete key (tag 10000) takes the last
// cell and the send key reaches from 10 points left of column 6 to it.
class FacialView : public ui::View {
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 5;
    static constexpr int kDeleteTag = 10000;

    explicit FacialView(ui::Rect frame);
    std::string className() const override { return "FacialView"; }

    const std::vector<std::string>& faces() const { return faces_; }
    // Builds the keys from the grid's own size; the arguments are not used.
    void loadFacialView(int page, ui::Size size);

    // Not owned: the panel that holds the grid (it clears itself when it goes).
    void setDelegate(FacialViewDelegate* delegate) { delegate_ = delegate; }
    FacialViewDelegate* delegate() const { return delegate_; }

    void selected(ui::Button& button);
    void sendAction(ui::Button& button);

    std::shared_ptr<ui::Button> faceButton(size_t index) const;
    const std::shared_ptr<ui::Button>& deleteButton() const { return delete_; }
    const std::shared_ptr<ui::Button>& sendButton() const { return send_; }

private:
    std::vector<std::string> faces_;
    std::vector<std::shared_ptr<ui::Button>> faceButtons_;
    std::shared_ptr<ui::Button> delete_;
    std::shared_ptr<ui::Button> send_;
    FacialViewDelegate* delegate_ = nullptr;
};

// The emoji panel: the face grid inset 5 points on every side, passing its
// taps on to the owner.
class DXFaceView : public ui::View, public FacialViewDelegate {
public:
    static constexpr int kColumns = FacialView::kColumns;
    static constexpr int kRows = FacialView::kRows;

    explicit DXFaceView(ui::Rect frame);
    ~DXFaceView() override;
    std::string className() const override { return "DXFaceView"; }

    // Held weakly; nothing is reported without one.
    void setDelegate(std::weak_ptr<DXFaceDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<DXFaceDelegate> delegate() const { return delegate_.lock(); }

    // Whether the text is exactly one of the panel's faces.
    bool stringIsFace(const std::string& text) const;

    const std::vector<std::string>& faces() const { return facialView_->faces(); }
    const std::shared_ptr<FacialView>& facialView() const { return facialView_; }
    std::shared_ptr<ui::Button> faceButton(size_t index) const { return facialView_->faceButton(index); }
    const std::shared_ptr<ui::Button>& deleteButton() const { return facialView_->deleteButton(); }
    const std::shared_ptr<ui::Button>& sendButton() const { return facialView_->sendButton(); }

    // The grid's reports.
    void selectedFacialView(const std::string& face) override;
    void deleteSelected(const std::string* text) override;
    void sendFace() override;

private:
    std::shared_ptr<FacialView> facialView_;
    std::weak_ptr<DXFaceDelegate> delegate_;
};

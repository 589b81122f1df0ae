#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// What the face panel reports: a face (isDelete false), the delete key
// (no face, isDelete true) and the send button.
class DXFaceDelegate {
public:
    virtual ~DXFaceDelegate() = default;
    virtual void selectedFacialView(const std::string* face, bool isDelete) = 0;
    virtual void sendFace() = 0;
};

// The emoji panel: a grid of 8 columns by 5 rows inset 5 points, holding the
// 35 faces in table order, the localized "send" button and the delete key
// ("faceDelete") in the last cell.
class DXFaceView : public ui::View {
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 5;

    explicit DXFaceView(ui::Rect frame);
    std::string className() const override { return "DXFaceView"; }

    // Held weakly; nothing is reported without one.
    void setDelegate(std::weak_ptr<DXFaceDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<DXFaceDelegate> delegate() const { return delegate_.lock(); }

    // Whether the text is exactly one of the panel's faces.
    bool stringIsFace(const std::string& text) const;

    const std::vector<std::string>& faces() const { return faces_; }
    std::shared_ptr<ui::Button> faceButton(size_t index) const;
    const std::shared_ptr<ui::Button>& deleteButton() const { return delete_; }
    const std::shared_ptr<ui::Button>& sendButton() const { return send_; }

private:
    std::vector<std::string> faces_;
    std::shared_ptr<ui::View> grid_;
    std::vector<std::shared_ptr<ui::Button>> faceButtons_;
    std::shared_ptr<ui::Button> delete_;
    std::shared_ptr<ui::Button> send_;
    std::weak_ptr<DXFaceDelegate> delegate_;
};

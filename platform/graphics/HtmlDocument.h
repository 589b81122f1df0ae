#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Geometry.h"

namespace platform {

class Canvas;

// A web page laid out and drawn by the HTML engine (litehtml), with our text
// (Pango), drawing (Cairo) and pictures (the remote image loader) behind it.
// Lengths are points: one CSS pixel is one point. Main thread only.
class HtmlDocument {
public:
    // Parses `html`; `baseUrl` resolves the page's relative addresses.
    HtmlDocument(const std::string& html, const std::string& baseUrl);
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    // Lays the page out for a viewport; answers the page's height.
    double layout(double width, double viewportHeight);
    double width() const;
    double height() const;

    // Draws the page with its top left corner at `origin` (canvas points);
    // only what meets `visible` (page points) is drawn.
    void draw(Canvas& canvas, Point origin, const Rect& visible);

    // The page's <title>.
    const std::string& title() const;
    // The readable text of the page: one line per block, in reading order.
    std::string text() const;

    // The address (resolved against the page) of the link at a page point,
    // or empty text when there is none.
    std::string linkAt(Point pagePoint);

    // Runs when a picture of the page has arrived: lay out and draw again.
    void setPicturesChanged(std::function<void()> handler);
    // Pictures asked for and not yet arrived (or failed).
    int picturesPending() const;

    // An address resolved against a base (libcurl's URL parser); the
    // address itself when it cannot be resolved.
    static std::string resolveUrl(const std::string& base, const std::string& address);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform

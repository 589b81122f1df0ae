/*
 * Renders an HTML page with litehtml, answering the library's container calls with Pango for fonts
 * and text and Cairo for drawing. HtmlDocument owns a shared State that is both the container and
 * the keeper of page state: viewport size, clip stack, pictures by resolved address, pending
 * loads, the clicked link and the title. A caller lays the page out at a width, then draws it into
 * a canvas. Pictures arrive later from RemoteImageLoader and are announced through the
 * picturesChanged handler. linkAt reuses the parsed document, faking a click and reading back the
 * address litehtml reports.
 */
#include "platform/graphics/HtmlDocument.h"

#include <cairo.h>
#include <curl/curl.h>
#include <litehtml/litehtml.h>
#include <litehtml/el_space.h>
#include <litehtml/el_text.h>
#include <pango/pangocairo.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageSurface.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/graphics/TextEngine.h"

namespace platform {

namespace {

// What every page starts from before its own styles: block elements, the
// usual margins and sizes of headings, paragraphs and lists, links in blue.
const char* const kDefaultStyles = R"css(
html, address, blockquote, body, center, dd, div, dl, dt, fieldset, form, frameset, h1, h2, h3, h4, h5, h6,
header, footer, main, nav, section, article, aside, figure, figcaption, hr, menu, noframes, ol, p, pre, ul {
    display: block;
}
head, title, script, style, meta, link, base, template, noscript { display: none; }
body { margin: 8px; line-height: 1.4; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { margin: 1.33em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }
p, blockquote, dl, figure, pre, ul, ol { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
a[href] { color: #0b62c4; text-decoration: underline; cursor: pointer; }
ul, ol, menu { padding-left: 40px; }
ul, menu { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul { list-style-type: circle; }
li { display: list-item; }
pre { white-space: pre; }
hr { border-top: 1px solid #c8c8c8; margin: 0.5em 0; }
img { display: inline-block; }
center { text-align: center; }
small { font-size: 0.83em; }
big { font-size: 1.2em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
table { display: table; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; }
caption { display: table-caption; text-align: center; }
)css";

// Used both for fonts litehtml asks for without a size and as the size reported as the default.
constexpr int kDefaultFontSize = 16;

// A font as handed to litehtml: created with new in create_font, passed around as an opaque
// integer and freed in delete_font. It owns its Pango description.
struct HtmlFont {
    PangoFontDescription* description = nullptr;
    unsigned decoration = 0;
    double ascent = 0;
    double descent = 0;
    double size = 0;

    ~HtmlFont()
    {
        if (description) {
            pango_font_description_free(description);
        }
    }
};

void setColor(cairo_t* cr, const litehtml::web_color& color)
{
    // litehtml colour channels run from 0 to 255; Cairo wants 0 to 1.
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

void roundedPath(cairo_t* cr, const litehtml::position& box, const litehtml::border_radiuses& r)
{
    double x = box.x, y = box.y, w = box.width, h = box.height;
    // Only the horizontal radii are used, each clamped to half the box's smaller side: a 40 by 20
    // box with radius 15 gets corners of 10.
    double tl = std::min<double>(r.top_left_x, std::min(w, h) / 2);
    double tr = std::min<double>(r.top_right_x, std::min(w, h) / 2);
    double br = std::min<double>(r.bottom_right_x, std::min(w, h) / 2);
    double bl = std::min<double>(r.bottom_left_x, std::min(w, h) / 2);
    if (tl <= 0 && tr <= 0 && br <= 0 && bl <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    // The four arcs go clockwise from the top-right corner, and Cairo joins each to the last with
    // a straight edge.
    cairo_arc(cr, x + w - tr, y + tr, tr, -M_PI / 2, 0);
    cairo_arc(cr, x + w - br, y + h - br, br, 0, M_PI / 2);
    cairo_arc(cr, x + bl, y + h - bl, bl, M_PI / 2, M_PI);
    cairo_arc(cr, x + tl, y + tl, tl, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

bool isBlock(litehtml::style_display display)
{
    // The displays that collectText treats as starting and ending a line of text.
    switch (display) {
    case litehtml::display_block:
    case litehtml::display_list_item:
    case litehtml::display_table:
    case litehtml::display_table_caption:
    case litehtml::display_table_row:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The document container: litehtml asks it for fonts, text widths and every
// drawing; it answers with Pango and Cairo.
struct HtmlDocument::State : public litehtml::document_container, public std::enable_shared_from_this<State> {
    litehtml::context context;
    // The other methods check this for null before using it.
    litehtml::document::ptr document;
    std::string baseUrl;
    std::string title;
    double viewportWidth = 0;
    double viewportHeight = 0;
    // Clip rectangles from litehtml, kept as a stack: set_clip pushes, del_clip pops, and draw
    // empties it before each pass.
    std::vector<litehtml::position> clips;
    std::map<std::string, ImagePtr> pictures;
    // Loads in flight by resolved address. The task is null from the moment a load begins until
    // load returns it.
    std::map<std::string, RemoteImageTaskPtr> loads;
    std::function<void()> picturesChanged;
    std::string clickedLink;
    // Made on the first split_text and reused afterwards; null while ICU cannot build it.
    std::unique_ptr<icu::BreakIterator> lineBreaks;

    ~State()
    {
        // Cancels the loads still in flight. Their callbacks hold only a weak pointer, so one that
        // still runs finds the State gone and returns.
        for (auto& [url, task] : loads) {
            if (task) {
                task->cancel();
            }
        }
    }

    // The opaque font handle is the HtmlFont pointer that create_font returned.
    HtmlFont* fontOf(litehtml::uint_ptr font) const { return reinterpret_cast<HtmlFont*>(font); }

    PangoLayout* layoutFor(const char* text, const HtmlFont& font) const
    {
        // The caller owns the new layout and must unref it.
        PangoLayout* layout = pango_layout_new(text_engine::threadContext());
        pango_layout_set_font_description(layout, font.description);
        pango_layout_set_text(layout, text, -1);
        return layout;
    }

    // Applies the clips litehtml set (in page coordinates) to a drawing.
    void applyClips(cairo_t* cr) const
    {
        // Each clip is intersected with the current one, so a drawing lands only where every clip
        // overlaps.
        for (const auto& clip : clips) {
            cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
            cairo_clip(cr);
        }
    }

    // --- fonts and text --------------------------------------------------------------

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override
    {
        // A missing face falls back to the system font, and a size of zero or less falls back to
        // 16. A weight of 600 or more makes the font bold even when its name does not.
        Font base = Font::named(faceName ? faceName : "System", size > 0 ? size : kDefaultFontSize);
        base.bold = base.bold || weight >= 600;
        auto* font = new HtmlFont;
        // Copied so the HtmlFont owns, and frees, its own description.
        font->description = pango_font_description_copy(text_engine::describe(base));
        if (italic == litehtml::fontStyleItalic) {
            pango_font_description_set_style(font->description, PANGO_STYLE_ITALIC);
        }
        font->decoration = decoration;
        font->size = base.size;
        font->ascent = base.ascender();
        font->descent = base.descender();
        if (fm) {
            // Rounded to whole points, since litehtml takes integers. draw_text rounds the ascent
            // the same way, so the text sits on the baseline litehtml laid out.
            fm->ascent = static_cast<int>(std::lround(font->ascent));
            fm->descent = static_cast<int>(std::lround(font->descent));
            fm->height = fm->ascent + fm->descent;
            // The x-height is taken as half the size.
            fm->x_height = static_cast<int>(std::lround(base.size * 0.5));
            // Asks litehtml to draw the spaces of italic or decorated text too.
            fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
        }
        return reinterpret_cast<litehtml::uint_ptr>(font);
    }

    void delete_font(litehtml::uint_ptr font) override { delete fontOf(font); }

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override
    {
        HtmlFont* f = fontOf(font);
        // A null font, null text or empty text measures 0.
        if (!f || !text || !*text) {
            return 0;
        }
        PangoLayout* layout = layoutFor(text, *f);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        g_object_unref(layout);
        // Rounded up, so the width litehtml reserves never falls short of the drawn text.
        return static_cast<int>(std::ceil(pango_units_to_double(logical.width)));
    }

    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override
    {
        HtmlFont* f = fontOf(font);
        if (!f || !text || !*text) {
            return;
        }
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cr);
        applyClips(cr);
        setColor(cr, color);
        PangoLayout* layout = layoutFor(text, *f);
        // pos is the top of the text box; the baseline lies one rounded ascent below it, matching
        // the ascent given to litehtml.
        double baseline = pos.y + std::lround(f->ascent);
        if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0)) {
            cairo_move_to(cr, pos.x, baseline);
            pango_cairo_show_layout_line(cr, line);
        }
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        double width = pango_units_to_double(logical.width);
        g_object_unref(layout);
        // Decoration lines scale with the size and are never thinner than 1: a size of 32 gives 2.
        double thickness = std::max(1.0, f->size / 16);
        cairo_set_line_width(cr, thickness);
        auto line = [&](double y) {
            cairo_move_to(cr, pos.x, y);
            cairo_line_to(cr, pos.x + width, y);
            cairo_stroke(cr);
        };
        // Placement of the decoration lines: the underline sits a third of the descent below the
        // baseline (at least 1.5), line-through sits 0.3 of the size above it, and the overline
        // lies on the ascent line.
        if (f->decoration & litehtml::font_decoration_underline) {
            line(baseline + std::max(1.5, f->descent / 3));
        }
        if (f->decoration & litehtml::font_decoration_linethrough) {
            line(baseline - f->size * 0.3);
        }
        if (f->decoration & litehtml::font_decoration_overline) {
            line(baseline - f->ascent);
        }
        cairo_restore(cr);
    }

    // Points and pixels are taken as the same unit.
    int pt_to_px(int pt) const override { return pt; }
    int get_default_font_size() const override { return kDefaultFontSize; }
    const litehtml::tchar_t* get_default_font_name() const override { return "System"; }

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override
    {
        icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
        if (tt == litehtml::text_transform_uppercase) {
            u.toUpper();
        } else if (tt == litehtml::text_transform_lowercase) {
            u.toLower();
        } else if (tt == litehtml::text_transform_capitalize && !u.isEmpty()) {
            // Capitalize upper-cases just the first UTF-16 unit of the text it is given.
            u.replace(0, 1, icu::UnicodeString(u, 0, 1).toUpper());
        }
        // toUTF8String appends, so the text is cleared first to replace it in place.
        text.clear();
        u.toUTF8String(text);
    }

    // Words end where a line may break (ICU's line rules), so Chinese text
    // wraps between characters and punctuation stays with its word.
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override
    {
        icu::UnicodeString u = icu::UnicodeString::fromUTF8(text ? text : "");
        if (!lineBreaks) {
            UErrorCode status = U_ZERO_ERROR;
            // On failure the iterator is reset to null and creation is tried again on the next
            // call.
            lineBreaks.reset(icu::BreakIterator::createLineInstance(icu::Locale("zh"), status));
            if (U_FAILURE(status)) {
                lineBreaks.reset();
            }
        }
        // Only these five ASCII whitespace characters split a segment; a no-break space stays part
        // of its word.
        auto isSpace = [](UChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
        auto emitSegment = [&](int32_t start, int32_t end) {
            // A segment is a word followed by its spaces; each space is its own piece.
            int32_t wordEnd = start;
            // Example: the segment 'ab  ' gives on_word('ab'), then on_space(' ') twice.
            for (int32_t i = start; i < end; ++i) {
                if (isSpace(u[i])) {
                    if (wordEnd < i) {
                        std::string word;
                        icu::UnicodeString(u, wordEnd, i - wordEnd).toUTF8String(word);
                        on_word(word.c_str());
                    }
                    std::string space;
                    icu::UnicodeString(u, i, 1).toUTF8String(space);
                    on_space(space.c_str());
                    wordEnd = i + 1;
                }
            }
            if (wordEnd < end) {
                std::string word;
                icu::UnicodeString(u, wordEnd, end - wordEnd).toUTF8String(word);
                on_word(word.c_str());
            }
        };
        // Without line rules the whole text is one segment, split only at spaces.
        if (!lineBreaks) {
            emitSegment(0, u.length());
            return;
        }
        lineBreaks->setText(u);
        int32_t start = lineBreaks->first();
        // Each pair of neighbouring boundaries is one segment: 'ab cd' has boundaries 0, 3, 5,
        // giving 'ab ' and 'cd'.
        for (int32_t end = lineBreaks->next(); end != icu::BreakIterator::DONE; start = end, end = lineBreaks->next()) {
            emitSegment(start, end);
        }
    }

    // --- boxes -----------------------------------------------------------------------

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cr);
        applyClips(cr);
        setColor(cr, marker.color);
        const auto& p = marker.pos;
        // The marker is nine tenths of the marker box's smaller side, at least 3.
        double size = std::max(3.0, std::min(p.width, p.height) * 0.9);
        double cx = p.x + p.width / 2.0, cy = p.y + p.height / 2.0;
        switch (marker.marker_type) {
        case litehtml::list_style_type_circle:
            cairo_set_line_width(cr, 1);
            cairo_arc(cr, cx, cy, size / 2 - 0.5, 0, 2 * M_PI);
            cairo_stroke(cr);
            break;
        case litehtml::list_style_type_square:
            cairo_rectangle(cr, cx - size / 2, cy - size / 2, size, size);
            cairo_fill(cr);
            break;
        case litehtml::list_style_type_none:
            break;
        case litehtml::list_style_type_decimal:
        case litehtml::list_style_type_decimal_leading_zero:
            if (HtmlFont* f = fontOf(marker.font)) {
                std::string number = std::to_string(marker.index) + ".";
                PangoLayout* layout = layoutFor(number.c_str(), *f);
                PangoRectangle logical;
                pango_layout_get_extents(layout, nullptr, &logical);
                double width = pango_units_to_double(logical.width);
                if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0)) {
                    // The number and dot end at the box's right edge; the baseline sits below the
                    // centre by the ascent divided by 2.6.
                    cairo_move_to(cr, p.x + p.width - width, cy + f->ascent / 2.6);
                    pango_cairo_show_layout_line(cr, line);
                }
                g_object_unref(layout);
                break;
            }
            // A decimal marker without a font is drawn as a filled disc, like disc and the other
            // unlisted types.
            [[fallthrough]];
        default:
            cairo_arc(cr, cx, cy, size / 2, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        }
        cairo_restore(cr);
    }

    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override
    {
        // The element's base address wins over the page's. An empty result means there is nothing
        // to load, and an address already loaded or loading is not requested twice.
        std::string url = resolveUrl(baseurl && *baseurl ? baseurl : baseUrl, src ? src : "");
        if (url.empty() || pictures.count(url) || loads.count(url)) {
            return;
        }
        std::weak_ptr<State> weak = weak_from_this();
        // A placeholder marks the load as pending before load is called, since the callback may
        // run, and erase the entry, before load returns.
        loads[url] = nullptr;
        auto task = RemoteImageLoader::shared().load(
            url, [weak](const ImagePtr& image, const std::optional<ImageLoadError>& error, ImageCacheType,
                        const std::string& address) {
                auto state = weak.lock();
                if (!state) {
                    return;
                }
                // The load stops being pending whether it succeeded or failed. A failure is only
                // logged, and the picture stays absent.
                state->loads.erase(address);
                if (!image) {
                    debugLog(LogLevel::Warning, "page picture %s did not load: %s", address.c_str(),
                             error ? error->description.c_str() : "");
                    return;
                }
                state->pictures[address] = image;
                if (state->picturesChanged) {
                    state->picturesChanged();
                }
            });
        // A picture from the memory cache has already arrived.
        if (loads.count(url)) {
            // Only a load that is still pending keeps its task; one already finished was erased by
            // its callback and is not put back.
            loads[url] = task;
        }
    }

    ImagePtr pictureFor(const std::string& src, const std::string& base) const
    {
        auto found = pictures.find(resolveUrl(base.empty() ? baseUrl : base, src));
        return found == pictures.end() ? nullptr : found->second;
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override
    {
        ImagePtr image = pictureFor(src ? src : "", baseurl ? baseurl : "");
        // A picture that has not arrived yet has size 0 by 0.
        sz.width = image ? static_cast<int>(std::lround(image->size().width)) : 0;
        sz.height = image ? static_cast<int>(std::lround(image->size().height)) : 0;
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cr);
        applyClips(cr);
        // The fill is clipped to the rounded border box, then to the clip box litehtml gives.
        roundedPath(cr, bg.border_box, bg.border_radius);
        cairo_clip(cr);
        cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
        cairo_clip(cr);
        if (bg.color.alpha > 0) {
            setColor(cr, bg.color);
            cairo_paint(cr);
        }
        ImagePtr image = bg.image.empty() ? nullptr : pictureFor(bg.image, bg.baseurl);
        // An image is drawn only when it has pixels and a non-empty drawn size.
        if (image && image->pixelWidth() > 0 && bg.image_size.width > 0 && bg.image_size.height > 0) {
            cairo_surface_t* surface = surfaceOf(*image);
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
            cairo_matrix_t matrix;
            // The pattern matrix maps page space to image pixels: the image's top-left lands at
            // the position, scaled so its pixels fill image_size. A 200-pixel image drawn 100 wide
            // gets a scale of 2.
            cairo_matrix_init_scale(&matrix, image->pixelWidth() / double(bg.image_size.width),
                                    image->pixelHeight() / double(bg.image_size.height));
            cairo_matrix_translate(&matrix, -bg.position_x, -bg.position_y);
            cairo_pattern_set_matrix(pattern, &matrix);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
            double x = bg.position_x, y = bg.position_y, w = bg.image_size.width, h = bg.image_size.height;
            // Repeating makes the pattern tile and widens the filled rectangle to the clip box
            // along the repeated axes; with no repeat, only the image's own rectangle is filled.
            switch (bg.repeat) {
            case litehtml::background_repeat_repeat:
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
                x = bg.clip_box.x, y = bg.clip_box.y, w = bg.clip_box.width, h = bg.clip_box.height;
                break;
            case litehtml::background_repeat_repeat_x:
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
                x = bg.clip_box.x, w = bg.clip_box.width;
                break;
            case litehtml::background_repeat_repeat_y:
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
                y = bg.clip_box.y, h = bg.clip_box.height;
                break;
            case litehtml::background_repeat_no_repeat:
                break;
            }
            cairo_set_source(cr, pattern);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
            cairo_pattern_destroy(pattern);
            // The surface from surfaceOf is released once the fill is done.
            cairo_surface_destroy(surface);
        }
        cairo_restore(cr);
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& box,
                      bool) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cr);
        applyClips(cr);
        auto visible = [](const litehtml::border& b) {
            return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden &&
                   b.color.alpha > 0;
        };
        auto side = [&](const litehtml::border& b, double x, double y, double w, double h) {
            if (!visible(b)) {
                return;
            }
            setColor(cr, b.color);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
        };
        // One rounded stroke is used when the top side is visible, all four widths match and the
        // top-left corner is rounded; it takes the top side's colour.
        bool uniform = visible(borders.top) && borders.top.width == borders.left.width &&
                       borders.top.width == borders.right.width && borders.top.width == borders.bottom.width &&
                       borders.radius.top_left_x > 0;
        if (uniform) {
            // A rounded box with one border all round.
            double inset = borders.top.width / 2.0;
            litehtml::position inner(box.x, box.y, box.width, box.height);
            // A stroke is centred on its path, so the path is moved in by half the width and
            // shrunk by the full width to keep the stroke inside the box.
            cairo_translate(cr, inset, inset);
            inner.width -= borders.top.width;
            inner.height -= borders.top.width;
            roundedPath(cr, inner, borders.radius);
            setColor(cr, borders.top.color);
            cairo_set_line_width(cr, borders.top.width);
            cairo_stroke(cr);
        } else {
            // Otherwise each visible side is a filled rectangle along its edge, and the corners
            // are covered by both the horizontal and the vertical side.
            side(borders.top, box.x, box.y, box.width, borders.top.width);
            side(borders.bottom, box.x, box.bottom() - borders.bottom.width, box.width, borders.bottom.width);
            side(borders.left, box.x, box.y, borders.left.width, box.height);
            side(borders.right, box.right() - borders.right.width, box.y, borders.right.width, box.height);
        }
        cairo_restore(cr);
    }

    // --- the page around -------------------------------------------------------------

    void set_caption(const litehtml::tchar_t* caption) override { title = caption ? caption : ""; }
    void set_base_url(const litehtml::tchar_t* base) override
    {
        if (base && *base) {
            // A relative base is resolved against the current one.
            baseUrl = resolveUrl(baseUrl, base);
        }
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override
    {
        // Stored for linkAt to read back after its simulated click.
        clickedLink = resolveUrl(baseUrl, url ? url : "");
    }
    void set_cursor(const litehtml::tchar_t*) override {}
    // Style sheets of other addresses are not fetched.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override
    {
        // Only the rectangle is kept; the radii and flags are not used.
        clips.push_back(pos);
    }
    void del_clip() override
    {
        if (!clips.empty()) {
            clips.pop_back();
        }
    }
    void get_client_rect(litehtml::position& client) const override
    {
        // The viewport as litehtml sees it, truncated to whole pixels.
        client = litehtml::position(0, 0, static_cast<int>(viewportWidth), static_cast<int>(viewportHeight));
    }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override
    {
        // Returning null leaves litehtml to make its own element for every tag.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        // Fixed screen values: the viewport's size, 8 bits of colour and 96 dots per inch.
        media.type = litehtml::media_type_screen;
        media.width = static_cast<int>(viewportWidth);
        media.height = static_cast<int>(viewportHeight);
        media.device_width = media.width;
        media.device_height = media.height;
        media.color = 8;
        media.color_index = 256;
        media.monochrome = 0;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "zh";
        culture = "zh-CN";
    }

    // Text of an element and its children; blocks and line breaks start new lines.
    void collectText(const litehtml::element::ptr& element, std::string& out) const
    {
        if (!element || element->get_display() == litehtml::display_none) {
            return;
        }
        if (auto* text = dynamic_cast<litehtml::el_text*>(element.get())) {
            std::string piece;
            text->get_text(piece);
            // A space element adds at most one space, and none at the start of the text or after a
            // line end or another space.
            if (dynamic_cast<litehtml::el_space*>(element.get())) {
                if (!out.empty() && out.back() != '\n' && out.back() != ' ') {
                    out += ' ';
                }
            } else {
                out += piece;
            }
            return;
        }
        // Blocks and line breaks put their content on lines of its own.
        bool block = isBlock(element->get_display()) || element->is_break();
        auto newLine = [&out] {
            // newLine drops trailing spaces, then adds a line end unless the text is empty or
            // already ends in one.
            while (!out.empty() && out.back() == ' ') {
                out.pop_back();
            }
            if (!out.empty() && out.back() != '\n') {
                out += '\n';
            }
        };
        if (block) {
            newLine();
        }
        for (size_t i = 0; i < element->get_children_count(); ++i) {
            collectText(element->get_child(static_cast<int>(i)), out);
        }
        if (block) {
            newLine();
        }
    }
};

HtmlDocument::HtmlDocument(const std::string& html, const std::string& baseUrl) : state_(std::make_shared<State>())
{
    state_->baseUrl = baseUrl;
    // Loaded before parsing, so every page starts from the default styles.
    state_->context.load_master_stylesheet(kDefaultStyles);
    state_->document = litehtml::document::createFromUTF8(html.c_str(), state_.get(), &state_->context);
}

HtmlDocument::~HtmlDocument()
{
    // The document lets its fonts go through the container: free it first.
    state_->document.reset();
}

double HtmlDocument::layout(double width, double viewportHeight)
{
    // Negative sizes are taken as 0.
    state_->viewportWidth = std::max(0.0, width);
    state_->viewportHeight = std::max(0.0, viewportHeight);
    if (!state_->document) {
        return 0;
    }
    // media_changed lets media-dependent styles see the new viewport before rendering at the
    // floored width.
    state_->document->media_changed();
    state_->document->render(static_cast<int>(std::floor(state_->viewportWidth)));
    return height();
}

double HtmlDocument::width() const
{
    return state_->document ? state_->document->width() : 0;
}

double HtmlDocument::height() const
{
    return state_->document ? state_->document->height() : 0;
}

void HtmlDocument::draw(Canvas& canvas, Point origin, const Rect& visible)
{
    if (!state_->document) {
        return;
    }
    cairo_t* cr = canvas.context();
    cairo_save(cr);
    cairo_translate(cr, origin.x, origin.y);
    // The visible rectangle, in page coordinates, is widened to whole pixels plus one on each far
    // side, so partly covered pixels are drawn.
    litehtml::position clip(static_cast<int>(std::floor(visible.x())), static_cast<int>(std::floor(visible.y())),
                            static_cast<int>(std::ceil(visible.width())) + 1,
                            static_cast<int>(std::ceil(visible.height())) + 1);
    // Clips left from an earlier pass are dropped, so they cannot narrow this one.
    state_->clips.clear();
    // The Cairo context travels as litehtml's opaque drawing handle, and the translation above
    // puts page point 0,0 at origin.
    state_->document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
    cairo_restore(cr);
}

const std::string& HtmlDocument::title() const
{
    return state_->title;
}

std::string HtmlDocument::text() const
{
    std::string out;
    if (state_->document) {
        state_->collectText(state_->document->root(), out);
    }
    // No-break spaces read as spaces.
    for (size_t at = out.find("\xC2\xA0"); at != std::string::npos; at = out.find("\xC2\xA0", at)) {
        out.replace(at, 2, " ");
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) {
        out.pop_back();
    }
    return out;
}

std::string HtmlDocument::linkAt(Point pagePoint)
{
    if (!state_->document) {
        return {};
    }
    state_->clickedLink.clear();
    int x = static_cast<int>(std::floor(pagePoint.x)), y = static_cast<int>(std::floor(pagePoint.y));
    litehtml::position::vector redraw;
    // A hover, press and release at the point make litehtml report the link under it through
    // on_anchor_click. The mouse then leaves so no hover state remains, and an empty result means
    // no link was hit.
    state_->document->on_mouse_over(x, y, x, y, redraw);
    state_->document->on_lbutton_down(x, y, x, y, redraw);
    state_->document->on_lbutton_up(x, y, x, y, redraw);
    state_->document->on_mouse_leave(redraw);
    return state_->clickedLink;
}

void HtmlDocument::setPicturesChanged(std::function<void()> handler)
{
    state_->picturesChanged = std::move(handler);
}

int HtmlDocument::picturesPending() const
{
    // Counts the loads still in flight, including the placeholder held during a load call.
    return static_cast<int>(state_->loads.size());
}

std::string HtmlDocument::resolveUrl(const std::string& base, const std::string& address)
{
    // An empty address resolves to empty, whatever the base.
    if (address.empty()) {
        return {};
    }
    CURLU* url = curl_url();
    std::string resolved = address;
    if (url) {
        // CURLU_NON_SUPPORT_SCHEME accepts schemes that curl itself does not handle.
        unsigned flags = CURLU_NON_SUPPORT_SCHEME;
        if (!base.empty()) {
            // Setting the base first makes the address that follows resolve relative to it; an
            // absolute address replaces it.
            curl_url_set(url, CURLUPART_URL, base.c_str(), flags);
        }
        // When the address does not parse, or the URL cannot be read back, the address is returned
        // as given.
        if (curl_url_set(url, CURLUPART_URL, address.c_str(), flags) == CURLUE_OK) {
            char* text = nullptr;
            if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text) {
                resolved = text;
            }
            curl_free(text);
        }
        curl_url_cleanup(url);
    }
    return resolved;
}

}  // namespace platform

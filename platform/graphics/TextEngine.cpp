#include "platform/graphics/TextEngine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"

namespace platform::text_engine {

namespace {

constexpr const char* kFamily = "Noto Sans CJK SC";
// Only the CJK face is named: emoji reach the colour emoji face through font
// fallback. Naming it too would give spaces next to inline objects its very wide space.
constexpr const char* kFamilies = "Noto Sans CJK SC";
constexpr const char* kEmojiFamily = "Noto Color Emoji";
// Widths at or above this are taken as unlimited (Pango keeps widths in 32-bit units).
constexpr double kUnlimitedFrom = 1e6;

std::string resolve(PangoContext* context, const char* family)
{
    PangoFontDescription* description = pango_font_description_from_string(family);
    pango_font_description_set_absolute_size(description, 17 * PANGO_SCALE);
    PangoFont* font = pango_context_load_font(context, description);
    std::string resolved;
    if (font) {
        PangoFontDescription* described = pango_font_describe(font);
        const char* name = pango_font_description_get_family(described);
        resolved = name ? name : "";
        pango_font_description_free(described);
        g_object_unref(font);
    }
    pango_font_description_free(description);
    return resolved;
}

// A missing face silently falls back to another one with other metrics: say so loudly, once.
void checkFamily(PangoContext* context)
{
    static std::once_flag once;
    std::call_once(once, [context] {
        for (const char* family : {kFamily, kEmojiFamily}) {
            std::string resolved = resolve(context, family);
            if (resolved != family) {
                std::fprintf(stderr,
                             "\n*** TEXT METRICS ARE WRONG: the font \"%s\" is not installed (resolved to \"%s\").\n"
                             "*** Install fonts-noto-cjk and fonts-noto-color-emoji.\n\n",
                             family, resolved.c_str());
                debugLog("font \"%s\" missing, text resolves to \"%s\"", family, resolved.c_str());
            }
        }
    });
}

PangoAttribute* noHyphens();

// A context on `map` as every thread measures and draws with: resolution 72,
// no hinting, unrounded glyph positions, Chinese as the language.
PangoContext* makeContext(PangoFontMap* map)
{
    PangoContext* context = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(context, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string("zh-cn"));
    // Every paragraph runs left to right, as the interface does: a paragraph's
    // direction is not taken from its first letters, which may be a member's
    // name or words set apart in isolate marks.
    pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
    return context;
}

std::atomic<bool> warmingStarted{false};
// The context the faces were opened with ahead: kept for the process's life,
// its fonts keep the faces open for every thread's fonts of the same files.
std::atomic<PangoContext*> warmed{nullptr};

// Reads the font configuration and opens the faces on a font map of its own
// (Pango's font maps are one per thread): the configuration and Cairo's open
// faces are shared by every thread's font map.
void warmFaces()
{
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = makeContext(map);
    g_object_unref(map);  // the context keeps it
    // The bold face first: the first screen's first text is a bar's title.
    for (bool bold : {true, false}) {
        PangoFontDescription* description = pango_font_description_from_string(kFamilies);
        pango_font_description_set_absolute_size(description, 17 * PANGO_SCALE);
        pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        if (PangoFont* font = pango_context_load_font(context, description)) {
            pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));  // opens the face
            g_object_unref(font);
        }
        pango_font_description_free(description);
    }
    checkFamily(context);
    warmed = context;
}

struct ThreadState {
    PangoContext* context = nullptr;
    std::unordered_map<Font, PangoFontDescription*> descriptions;
    // One layout and attribute list reused by every measuring call of the thread.
    PangoLayout* measuring = nullptr;
    PangoAttrList* plainAttributes = nullptr;
    bool measuringInUse = false;

    ThreadState()
    {
        context = makeContext(pango_cairo_font_map_get_default());
        if (!warmingStarted) {
            checkFamily(context);  // else the warming thread checks
        }
    }

    ~ThreadState()
    {
        if (measuring) {
            g_object_unref(measuring);
        }
        if (plainAttributes) {
            pango_attr_list_unref(plainAttributes);
        }
        for (auto& entry : descriptions) {
            pango_font_description_free(entry.second);
        }
        if (context) {
            g_object_unref(context);
        }
    }
};

ThreadState& state()
{
    thread_local ThreadState instance;
    return instance;
}

int units(double points)
{
    return pango_units_from_double(points);
}

double points(int units)
{
    return pango_units_to_double(units);
}

bool isTruncating(LineBreakMode mode)
{
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateMiddle ||
           mode == LineBreakMode::TruncateTail;
}

PangoEllipsizeMode ellipsizeFor(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::TruncateHead:
        return PANGO_ELLIPSIZE_START;
    case LineBreakMode::TruncateMiddle:
        return PANGO_ELLIPSIZE_MIDDLE;
    case LineBreakMode::TruncateTail:
        return PANGO_ELLIPSIZE_END;
    default:
        return PANGO_ELLIPSIZE_NONE;
    }
}

// Counts the lines that count under the line and height limits and their bounding size.
void measure(Laid& laid, int lineLimit, double maxHeight)
{
    PangoLayoutIter* iter = pango_layout_get_iter(laid.layout);
    int count = 0;
    double width = 0, bottom = 0;
    do {
        if (lineLimit > 0 && count >= lineLimit) {
            break;
        }
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double lineBottom = points(logical.y + logical.height);
        if (count > 0 && !isUnlimited(maxHeight) && lineBottom > maxHeight + 1e-6) {
            break;
        }
        width = std::max(width, points(logical.width));
        bottom = lineBottom;
        ++count;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    laid.lines = count;
    laid.size = {width, bottom};
}

void arrange(Laid& laid, const LayoutRequest& request)
{
    PangoLayout* layout = laid.layout;
    int lineLimit = std::max(0, request.maxLines);
    bool singleClipped = lineLimit == 1 && request.mode == LineBreakMode::Clip;
    bool limitedWidth = !isUnlimited(request.width) && !singleClipped;
    pango_layout_set_width(layout, limitedWidth ? units(request.width) : -1);
    // Lines break where the text engine's line breaking allows (between
    // Chinese characters, at spaces, never before closing punctuation such as
    // "，" or after opening punctuation), and inside a word only when the word
    // alone does not fit the line. Character wrapping breaks the same way: a
    // break at any character would start lines with "，" or "。".
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    switch (request.alignment) {
    case TextAlignment::Center:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case TextAlignment::Right:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case TextAlignment::Justified:
        pango_layout_set_justify(layout, TRUE);
        [[fallthrough]];
    default:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    }
    measure(laid, lineLimit, request.height);
    if (!request.truncate || request.mode == LineBreakMode::Clip || !limitedWidth) {
        return;
    }
    int total = pango_layout_get_line_count(layout);
    if (laid.lines >= total) {
        return;
    }
    // A text cut by the line limit or the height ends its last line with "…",
    // also when it wraps (a truncating mode puts the "…" where it says).
    pango_layout_set_ellipsize(layout, isTruncating(request.mode) ? ellipsizeFor(request.mode) : PANGO_ELLIPSIZE_END);
    pango_layout_set_height(layout, -laid.lines);
    measure(laid, laid.lines, 0);
}

// Lines broken inside a word get no hyphen.
PangoAttribute* noHyphens()
{
    PangoAttribute* attribute = pango_attr_insert_hyphens_new(FALSE);
    attribute->start_index = PANGO_ATTR_INDEX_FROM_TEXT_BEGINNING;
    attribute->end_index = PANGO_ATTR_INDEX_TO_TEXT_END;
    return attribute;
}

}  // namespace

void warmUp()
{
    if (warmingStarted.exchange(true)) {
        return;
    }
    runAhead("text warm-up", warmFaces);
}

bool isUnlimited(double extent)
{
    return !(extent > 0) || extent >= kUnlimitedFrom;
}

std::string resolvedFamily(const char* family)
{
    return resolve(threadContext(), family);
}

PangoContext* threadContext()
{
    return state().context;
}

PangoLayout* newLayout()
{
    PangoLayout* layout = pango_layout_new(threadContext());
    pango_layout_set_auto_dir(layout, FALSE);
    return layout;
}

const PangoFontDescription* describe(const Font& font)
{
    auto& descriptions = state().descriptions;
    auto found = descriptions.find(font);
    if (found != descriptions.end()) {
        return found->second;
    }
    PangoFontDescription* description = pango_font_description_from_string(kFamilies);
    pango_font_description_set_absolute_size(description, std::max(0.0, font.size) * PANGO_SCALE);
    pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    if (descriptions.size() > 512) {
        for (auto& entry : descriptions) {
            pango_font_description_free(entry.second);
        }
        descriptions.clear();
    }
    descriptions.emplace(font, description);
    return description;
}

Laid::Laid(Laid&& other) noexcept
    : layout(other.layout), lines(other.lines), size(other.size), images(std::move(other.images))
{
    other.layout = nullptr;
}

Laid::~Laid()
{
    if (layout) {
        g_object_unref(layout);
    }
}

Size measurePlain(const std::string& text, const Font& font, double lineSpacing, const LayoutRequest& request)
{
    ThreadState& thread = state();
    if (thread.measuringInUse) {
        return layoutPlain(text, font, lineSpacing, request).size;
    }
    if (!thread.measuring) {
        thread.measuring = newLayout();
        thread.plainAttributes = pango_attr_list_new();
        pango_attr_list_insert(thread.plainAttributes, noHyphens());
        pango_layout_set_attributes(thread.measuring, thread.plainAttributes);
    }
    thread.measuringInUse = true;
    PangoLayout* layout = thread.measuring;
    // Back to a fresh layout's settings where the last call may have changed them.
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_height(layout, -1);
    pango_layout_set_justify(layout, FALSE);
    pango_layout_set_font_description(layout, describe(font));
    pango_layout_set_spacing(layout, units(lineSpacing));
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    Laid laid;
    laid.layout = layout;
    arrange(laid, request);
    laid.layout = nullptr;  // the thread keeps it
    thread.measuringInUse = false;
    return laid.size;
}

Laid layoutPlain(const std::string& text, const Font& font, double lineSpacing, const LayoutRequest& request)
{
    Laid laid;
    laid.layout = newLayout();
    pango_layout_set_font_description(laid.layout, describe(font));
    pango_layout_set_spacing(laid.layout, units(lineSpacing));
    pango_layout_set_text(laid.layout, text.data(), static_cast<int>(text.size()));
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, noHyphens());
    pango_layout_set_attributes(laid.layout, attributes);
    pango_attr_list_unref(attributes);
    arrange(laid, request);
    return laid;
}

Laid layoutAttributed(const AttributedString& text, const LayoutRequest& request, bool withColors)
{
    static const std::string kObject = "\xEF\xBF\xBC";
    Laid laid;
    laid.layout = newLayout();
    std::string joined;
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, noHyphens());
    auto add = [&](PangoAttribute* attribute, size_t start, size_t end) {
        attribute->start_index = static_cast<guint>(start);
        attribute->end_index = static_cast<guint>(end);
        pango_attr_list_insert(attributes, attribute);
    };
    for (const TextRun& run : text.runs) {
        size_t start = joined.size();
        joined += run.image ? kObject : run.text;
        size_t end = joined.size();
        if (start == end) {
            continue;
        }
        add(pango_attr_font_desc_new(describe(run.font)), start, end);
        if (run.image) {
            PangoRectangle rect{0, -units(run.imageSize.height), units(run.imageSize.width), units(run.imageSize.height)};
            add(pango_attr_shape_new(&rect, &rect), start, end);
            laid.images.push_back({static_cast<int>(start), run.image, run.imageSize});
            continue;
        }
        if (run.kern != 0) {
            add(pango_attr_letter_spacing_new(units(run.kern)), start, end);
        }
        if (withColors) {
            auto channel = [](double v) { return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535 + 0.5); };
            add(pango_attr_foreground_new(channel(run.color.r), channel(run.color.g), channel(run.color.b)), start, end);
            add(pango_attr_foreground_alpha_new(channel(run.color.a)), start, end);
            if (run.underline) {
                add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
            }
            if (run.strikethrough) {
                add(pango_attr_strikethrough_new(TRUE), start, end);
            }
            if (run.background) {
                const Color& b = *run.background;
                add(pango_attr_background_new(channel(b.r), channel(b.g), channel(b.b)), start, end);
                add(pango_attr_background_alpha_new(channel(b.a)), start, end);
            }
        }
    }
    if (!text.runs.empty()) {
        pango_layout_set_font_description(laid.layout, describe(text.runs.front().font));
    }
    pango_layout_set_spacing(laid.layout, units(text.lineSpacing()));
    pango_layout_set_text(laid.layout, joined.data(), static_cast<int>(joined.size()));
    pango_layout_set_attributes(laid.layout, attributes);
    pango_attr_list_unref(attributes);
    arrange(laid, request);
    return laid;
}

}  // namespace platform::text_engine

/*
 * BareText::of flattens an attributed string into one UTF-8 text plus one span per run, given as
 * byte offsets. BarePango sets up one Pango context and a regular and a bold font description
 * once, at a fixed width. Its height method can then be called for any number of texts, building
 * and releasing its own layout and attribute list on each call. The spans become Pango attributes
 * over exactly those byte ranges.
 */
#pragma once

// Laying out rich texts with Pango directly, without the platform's text
// engine: the yardstick of the rich-text benchmarks. A text is taken as the
// engine flattens it (its attributed runs), and laid out as the reply lines
// are: 13 points, bold where the run is bold, image runs as shapes, 1 point
// between characters, 2 between lines, wrapping at any character.

#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "platform/graphics/TextMeasure.h"

namespace bench_support {

struct BareText {
    std::string text;
    struct Span {
        // Byte offsets into text, because Pango attribute indices count bytes, not characters.
        size_t start, end;
        bool bold;
        bool image;
        platform::Size imageSize;
    };
    std::vector<Span> spans;

    static BareText of(const platform::AttributedString& attributed)
    {
        BareText bare;
        for (const platform::TextRun& run : attributed.runs) {
            size_t start = bare.text.size();
            // An image run stands in the text as one placeholder character; the shape attribute
            // added in height gives that character the image's size.
            bare.text += run.image ? "\xEF\xBF\xBC" : run.text;
            bare.spans.push_back({start, bare.text.size(), run.font.bold, bool(run.image), run.imageSize});
        }
        return bare;
    }
};

struct BarePango {
    PangoContext* context;
    PangoFontDescription* regular;
    PangoFontDescription* bold;
    double width;
    // With hyphens turned off, a word broken across lines gains no hyphen, so wrapping at any
    // character adds no width.
    bool noHyphens = true;
    explicit BarePango(double textWidth) : width(textWidth)
    {
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        // At a resolution of 72, one point is one device unit, so the 13-point size is 13 units.
        // Metric hinting is off and glyph positions are not rounded, which keeps fractional
        // advances.
        pango_cairo_context_set_resolution(context, 72);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_context_set_language(context, pango_language_from_string("zh-cn"));
        regular = pango_font_description_from_string("Noto Sans CJK SC");
        // An absolute size is given in Pango units, so 13 points is 13 × PANGO_SCALE.
        pango_font_description_set_absolute_size(regular, 13 * PANGO_SCALE);
        bold = pango_font_description_copy(regular);
        pango_font_description_set_weight(bold, PANGO_WEIGHT_BOLD);
    }
    double height(const BareText& t) const
    {
        PangoLayout* layout = pango_layout_new(context);
        PangoAttrList* attributes = pango_attr_list_new();
        if (noHyphens) {
            pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
        }
        for (const auto& span : t.spans) {
            auto add = [&](PangoAttribute* a) {
                a->start_index = guint(span.start);
                a->end_index = guint(span.end);
                pango_attr_list_insert(attributes, a);
            };
            add(pango_attr_font_desc_new(span.bold ? bold : regular));
            if (span.image) {
                // The rectangle's y is minus its height, so the image sits on the baseline and
                // rises above it. For example, a 20 × 20 image gives a rectangle with y = −20,
                // width 20 and height 20, each in Pango units.
                PangoRectangle rect{0, -pango_units_from_double(span.imageSize.height),
                                    pango_units_from_double(span.imageSize.width),
                                    pango_units_from_double(span.imageSize.height)};
                add(pango_attr_shape_new(&rect, &rect));
            } else {
                // The 1-point spacing between characters is applied only to text runs; an image
                // run gets none.
                add(pango_attr_letter_spacing_new(pango_units_from_double(1)));
            }
        }
        pango_layout_set_text(layout, t.text.data(), int(t.text.size()));
        pango_layout_set_attributes(layout, attributes);
        // The layout holds its own reference to the attribute list, so dropping this one here is
        // fine.
        pango_attr_list_unref(attributes);
        pango_layout_set_spacing(layout, pango_units_from_double(2));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);  // as the text engine wraps
        pango_layout_set_width(layout, pango_units_from_double(width));
        PangoRectangle logical;
        // The logical height covers every wrapped line together with the 2-point spacing between
        // lines, and is converted from Pango units back to points.
        pango_layout_get_extents(layout, nullptr, &logical);
        g_object_unref(layout);
        return pango_units_to_double(logical.height);
    }
};

}  // namespace bench_support

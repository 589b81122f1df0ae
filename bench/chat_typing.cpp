// Typing into the chat input: one keystroke into the chat screen's input bar
// holding 100, 1,000 and 10,000 characters (a character typed at the end and
// deleted again, each through the text view as the keyboard sends it, with
// the bar measuring its text for its height and the main loop run after
// each). Target: a keystroke at 10,000 characters within 1.5 times one at
// 100. Beside it, the bare library laying out the whole text once, which is
// what a keystroke cost while every change measured the whole text.

#include <benchmark/benchmark.h>

#include <pango/pangocairo.h>

#include <memory>
#include <string>

#include "chat/views/DXMessageToolBar.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/Window.h"

namespace {

const std::string kSentence = "周末去西湖边骑车，风很舒服。Let's meet at the cafe at 3pm! ";

// `characters` characters of chat text.
std::string chatText(size_t characters)
{
    std::string text;
    size_t count = 0;
    while (count < characters) {
        for (size_t i = 0; i < kSentence.size() && count < characters;) {
            const unsigned char c = static_cast<unsigned char>(kSentence[i]);
            const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            text.append(kSentence, i, n);
            i += n;
            ++count;
        }
    }
    return text;
}

struct ChatInput {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<DXMessageToolBar> bar;

    ChatInput()
    {
        platform::RunLoop::main().bindToCurrentThread();
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        bar = std::make_shared<DXMessageToolBar>(ui::Rect(0, 621, 375, 46));
        window->addSubview(bar);
        bar->inputTextView->becomeFirstResponder();
        platform::RunLoop::main().runUntilIdle();
    }
    ~ChatInput()
    {
        bar->inputTextView->resignFirstResponder();
        bar->removeFromSuperview();
        window.reset();
        platform::RunLoop::main().runUntilIdle();
    }
};

void BM_ChatInputKeystroke(benchmark::State& state)
{
    ChatInput input;
    auto& view = *input.bar->inputTextView;
    view.setText(chatText(static_cast<size_t>(state.range(0))));
    view.insertText("好");  // the bar takes the text's height once
    view.deleteBackward();
    platform::RunLoop::main().runUntilIdle();
    for (auto _ : state) {
        view.insertText("好");
        platform::RunLoop::main().runUntilIdle();
        view.deleteBackward();
        platform::RunLoop::main().runUntilIdle();
    }
    // One iteration is two keystrokes.
    state.SetItemsProcessed(2 * state.iterations());
    state.counters["keystroke_us"] =
        benchmark::Counter(2 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The bare library: the whole text laid out at the input's line width in its
// font, on one reused layout.
void BM_BareWholeTextLayout(benchmark::State& state)
{
    const std::string text = chatText(static_cast<size_t>(state.range(0))) + "好";
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_cairo_context_set_resolution(context, 72);
    pango_context_set_round_glyph_positions(context, FALSE);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC");
    pango_font_description_set_absolute_size(font, 16 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout, pango_units_from_double(375 - 148 - 10));
    for (auto _ : state) {
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        int width = 0, height = 0;
        pango_layout_get_size(layout, &width, &height);
        benchmark::DoNotOptimize(height);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(context);
}

}  // namespace

BENCHMARK(BM_ChatInputKeystroke)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWholeTextLayout)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

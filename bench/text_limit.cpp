// A paste into an input held to a number of characters: 1,000, 2,000 and
// 4,000 characters (Chinese, Latin, emoji with skin tones, letters with
// combining marks) pasted into an empty input whose limit takes half of
// them, through fittingReplacement as the typing gate asks it. Beside it,
// the bare ICU character iterator (made once) finding the same cut: the
// whole characters of the paste counted up to the limit. The second
// argument 1 puts a character longer than an input takes (a letter under 40
// marks) tenth in the paste, so the cut falls there, far below the limit:
// the search for it walked the text once for every character given back.
// Targets: ours within 4 times the bare count at 2,000 characters, and a
// paste twice as long costing at most 2.5 times as much, with or without
// the long character (the cost grows with the length, not its square).

#include <benchmark/benchmark.h>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

#include "foundation/input/TextLimit.h"

namespace {

// Eight whole characters of each kind a member pastes.
const char* const kPieces[] = {"周末", "去西湖", "ride ", "👍🏽", "e\u0301", "🇨🇳", "👩‍👩‍👧", "。"};

// `characters` whole characters of pasted text; with `overlong`, the tenth
// is one letter under 40 combining marks.
std::string pastedText(size_t characters, bool overlong = false)
{
    std::string text;
    size_t count = 0;
    if (overlong) {
        text = "123456789a";
        for (int i = 0; i < 40; ++i) {
            text += "\u0301";
        }
        count = 10;
    }
    for (size_t i = 0; count < characters; i = (i + 1) % std::size(kPieces)) {
        const std::string piece = kPieces[i];
        const size_t inPiece = characterCount(piece);
        if (count + inPiece > characters) {
            text += "x";
            ++count;
            continue;
        }
        text += piece;
        count += inPiece;
    }
    return text;
}

void BM_PasteIntoLimitedInput(benchmark::State& state)
{
    const size_t characters = static_cast<size_t>(state.range(0));
    const std::string paste = pastedText(characters, state.range(1) != 0);
    const size_t limit = characters / 2;
    for (auto _ : state) {
        std::string fit = fittingReplacement("", ui::TextRange{0, 0}, paste, limit);
        benchmark::DoNotOptimize(fit);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(characters));
}

void BM_BareBreakIteratorPaste(benchmark::State& state)
{
    const size_t characters = static_cast<size_t>(state.range(0));
    const std::string paste = pastedText(characters);
    const size_t limit = characters / 2;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        state.SkipWithError("no character iterator");
        return;
    }
    for (auto _ : state) {
        const icu::UnicodeString u = icu::UnicodeString::fromUTF8(paste);
        it->setText(u);
        size_t count = 0;
        int32_t end = 0;
        for (int32_t b = it->first(); count < limit && (b = it->next()) != icu::BreakIterator::DONE; ++count) {
            end = b;
        }
        std::string fit;
        u.tempSubString(0, end).toUTF8String(fit);
        benchmark::DoNotOptimize(fit);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(characters));
}

}  // namespace

BENCHMARK(BM_PasteIntoLimitedInput)
    ->ArgsProduct({{1000, 2000, 4000}, {0, 1}})
    ->ArgNames({"", "overlong"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBreakIteratorPaste)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

/*
 * Builds an AttributedString by cutting the text at every styled range's edges. Each piece gets
 * the base run plus the font and colour of every non-empty range covering the piece's start, with
 * later ranges overriding earlier ones. Empty pieces are dropped, and a piece whose font and
 * colour match the previous run is appended to that run.
 */
#include "platform/graphics/StyledText.h"

#include <algorithm>

namespace platform {

AttributedString styledText(const std::string& text, const TextRun& base, const std::vector<StyledRange>& ranges)
{
    // Cut the text at every range edge; each piece then has one style.
    std::vector<size_t> edges;
    for (const auto& styled : ranges) {
        edges.push_back(styled.range.location);
        edges.push_back(styled.range.end());
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    const std::vector<std::string> pieces = splitAtUtf16Indexes(text, edges);

    AttributedString out;
    size_t pieceStart = 0;  // UTF-16 index where the piece begins (before moving off surrogate halves)
    for (size_t i = 0; i < pieces.size(); ++i) {
        TextRun run = base;
        run.text = pieces[i];
        for (const auto& styled : ranges) {
            if (styled.range.length > 0 && pieceStart >= styled.range.location && pieceStart < styled.range.end()) {
                if (styled.font) {
                    run.font = *styled.font;
                }
                if (styled.color) {
                    run.color = *styled.color;
                }
            }
        }
        // The next piece is taken to start at edges[i], the edge that ended this one.
        if (i < edges.size()) {
            pieceStart = edges[i];
        }
        if (run.text.empty()) {
            continue;
        }
        if (!out.runs.empty() && out.runs.back().font == run.font && out.runs.back().color == run.color) {
            out.runs.back().text += run.text;
        } else {
            out.runs.push_back(std::move(run));
        }
    }
    return out;
}

}  // namespace platform

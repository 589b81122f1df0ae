#include "platform/graphics/LinkDetector.h"

#include <gtest/gtest.h>

namespace {

using platform::LinkDetector;
using platform::Utf16Span;

TEST(LinkDetectorTest, FindsAddressesWithTheirUtf16Ranges)
{
    struct Case {
        std::string text;
        std::vector<std::pair<Utf16Span, std::string>> links;
    };
    const std::vector<Case> cases = {
        {"plain words only", {}},
        {"", {}},
        {"go to https://a.example/x?y=1 now", {{{6, 23}, "https://a.example/x?y=1"}}},
        {"www.example.com", {{{0, 15}, "http://www.example.com"}}},
        // Chinese text counts one unit per character; an emoji two.
        {"看看www.a.cn吧", {{{2, 8}, "http://www.a.cn"}}},
        {"😁 http://b.cn, 和 ftp://c.cn.", {{{3, 11}, "http://b.cn"}, {{18, 10}, "ftp://c.cn"}}},
        {"example.com has no scheme", {}},
    };
    LinkDetector detector;
    for (const Case& c : cases) {
        auto found = detector.matchesInString(c.text);
        ASSERT_EQ(found.size(), c.links.size()) << c.text;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].range, c.links[i].first) << c.text;
            EXPECT_EQ(found[i].url, c.links[i].second) << c.text;
        }
    }
}

}  // namespace

/*
 * Checks how the indexed collation names its sections and files text into them. With the Chinese
 * locale there are 27 titles, A to Z and then "#", and asking for the current collation again
 * returns the same object. Latin letters go to their upper-case letter, the two Chinese characters
 * tested go to a letter section, and digits, empty text, punctuation and symbols go to "#". The
 * second test builds collations for another locale and for a malformed one, then reads one shared
 * collation from four threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/ui/IndexedCollation.h"

namespace {

TEST(IndexedCollationTest, ChineseSectionsAreTheLettersThenOthers)
{
    ui::IndexedCollation::setCurrentLocale("zh");
    auto collation = ui::IndexedCollation::currentCollation();
    const auto& titles = collation->sectionTitles();
    // 26 letter sections plus the "#" section that takes everything else.
    ASSERT_EQ(titles.size(), 27u);
    EXPECT_EQ(titles.front(), "A");
    EXPECT_EQ(titles[25], "Z");
    EXPECT_EQ(titles.back(), "#");
    EXPECT_EQ(collation->sectionIndexTitles(), titles);
    EXPECT_EQ(ui::IndexedCollation::currentCollation(), collation) << "made once per locale";

    struct Case {
        std::string text;
        std::string title;
    };
    for (const Case& c : {Case{"A", "A"}, Case{"b", "B"}, Case{"Zed", "Z"}, Case{"苏", "S"}, Case{"张", "Z"},
                          Case{"1", "#"}, Case{"", "#"}, Case{"[", "#"}, Case{"☆", "#"}}) {
        const int section = collation->sectionForObject(c.text);
        ASSERT_GE(section, 0) << c.text;
        ASSERT_LT(size_t(section), titles.size()) << c.text;
        EXPECT_EQ(titles[size_t(section)], c.title) << c.text;
    }
}

TEST(IndexedCollationTest, OtherLocalesAndUseFromSeveralThreads)
{
    ui::IndexedCollation english("en");
    EXPECT_EQ(english.sectionTitles().front(), "A");
    EXPECT_EQ(english.sectionTitles().back(), "#");
    ui::IndexedCollation nonsense("xx-invalid-@@");
    EXPECT_FALSE(nonsense.sectionTitles().empty());
    // A malformed locale name still yields titles and a valid section, not an error or -1.
    EXPECT_GE(nonsense.sectionForObject("a"), 0);

    auto collation = ui::IndexedCollation::currentCollation();
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Four threads each make 200 lookups; any lookup that does not land in "M" is
                // counted, and the atomic counter lets threads add without a data race.
                if (collation->sectionTitles()[size_t(collation->sectionForObject("M"))] != "M") {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace

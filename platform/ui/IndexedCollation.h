#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {

// The alphabetical sections of people lists for a locale: the section
// titles (for Chinese and English "A" to "Z", then "#") and the section a
// text falls in, by the locale's alphabetic index (Chinese files Han
// characters under their pinyin letter). Texts that no letter claims
// (digits, symbols, the empty text) fall in the last section, "#".
// A collation never changes once made and may be used from any thread.
class IndexedCollation {
public:
    // The collation of the current locale (see setCurrentLocale); made once
    // per locale and shared.
    static std::shared_ptr<const IndexedCollation> currentCollation();
    // The locale of currentCollation ("zh" until changed).
    static std::string currentLocale();
    static void setCurrentLocale(const std::string& locale);

    explicit IndexedCollation(const std::string& locale);
    ~IndexedCollation();
    IndexedCollation(const IndexedCollation&) = delete;
    IndexedCollation& operator=(const IndexedCollation&) = delete;

    const std::string& locale() const { return locale_; }
    const std::vector<std::string>& sectionTitles() const { return titles_; }
    // The titles of the index along a table's edge (the same as the sections').
    const std::vector<std::string>& sectionIndexTitles() const { return titles_; }
    int sectionForSectionIndexTitleAtIndex(int index) const { return index; }
    // The section of the text (UTF-8): its position in sectionTitles.
    int sectionForObject(const std::string& text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string locale_;
    std::vector<std::string> titles_;
};

}  // namespace ui

/*
 * Maps ICU's alphabetic-index buckets for a locale to section positions and files UTF-8 texts into
 * them. Each bucket with a normal label gets its own section in bucket order, and all other
 * buckets share one trailing "#" section. When ICU builds no index, "#" is the only section and
 * every text lands in it. currentCollation keeps one shared collation per locale name, and one
 * mutex guards both that cache and the current locale.
 */
#include "platform/ui/IndexedCollation.h"

#include <unicode/alphaindex.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <map>
#include <mutex>

#include "platform/core/Log.h"

namespace ui {

namespace {

constexpr const char* kOtherTitle = "#";

// Function-local statics are made on first use, whatever the order of static initialisation.
std::mutex& collationMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& localeName()
{
    static std::string name = "zh";
    return name;
}

}  // namespace

struct IndexedCollation::Impl {
    std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> index;
    std::vector<int> sectionOfBucket;  // bucket position -> section position
};

IndexedCollation::IndexedCollation(const std::string& locale) : impl_(std::make_unique<Impl>()), locale_(locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::AlphabeticIndex builder(icu::Locale(locale.c_str()), status);
    if (U_SUCCESS(status)) {
        impl_->index.reset(builder.buildImmutableIndex(status));
    }
    // With titles holding only "#", the last-title rule in sectionForObject yields section 0.
    if (U_FAILURE(status) || !impl_->index) {
        platform::debugLog(platform::LogLevel::Warning, "IndexedCollation: no alphabetic index for %s (%s)",
                           locale.c_str(), u_errorName(status));
        impl_->index.reset();
        titles_ = {kOtherTitle};
        return;
    }
    const int32_t buckets = impl_->index->getBucketCount();
    std::vector<int> pending;  // buckets without a label of their own, filed under "#"
    for (int32_t i = 0; i < buckets; ++i) {
        const icu::AlphabeticIndex::Bucket* bucket = impl_->index->getBucket(i);
        if (bucket && bucket->getLabelType() == U_ALPHAINDEX_NORMAL) {
            std::string label;
            bucket->getLabel().toUTF8String(label);
            impl_->sectionOfBucket.push_back(static_cast<int>(titles_.size()));
            titles_.push_back(label);
        } else {
            impl_->sectionOfBucket.push_back(-1);
        }
    }
    // "#" is always appended last, so sectionForObject finds it at size minus one.
    const int other = static_cast<int>(titles_.size());
    titles_.push_back(kOtherTitle);
    // The position of "#" is known only after all labels are counted, hence a second pass. Buckets
    // [underflow, A…Z, overflow] become sections [26, 0…25, 26].
    for (int& section : impl_->sectionOfBucket) {
        if (section < 0) {
            section = other;
        }
    }
}

IndexedCollation::~IndexedCollation() = default;

int IndexedCollation::sectionForObject(const std::string& text) const
{
    const int other = static_cast<int>(titles_.size()) - 1;
    if (!impl_->index || text.empty()) {
        return other;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t bucket = impl_->index->getBucketIndex(icu::UnicodeString::fromUTF8(text), status);
    // An ICU error or a bucket outside the table falls back to "#".
    if (U_FAILURE(status) || bucket < 0 || bucket >= static_cast<int32_t>(impl_->sectionOfBucket.size())) {
        return other;
    }
    return impl_->sectionOfBucket[static_cast<size_t>(bucket)];
}

std::shared_ptr<const IndexedCollation> IndexedCollation::currentCollation()
{
    // collationMutex, taken on the next line, guards this map. Entries are never removed, so
    // switching back to a locale reuses its earlier collation.
    static std::map<std::string, std::shared_ptr<const IndexedCollation>> made;
    std::lock_guard lock(collationMutex());
    auto& one = made[localeName()];
    if (!one) {
        one = std::make_shared<IndexedCollation>(localeName());
    }
    return one;
}

std::string IndexedCollation::currentLocale()
{
    std::lock_guard lock(collationMutex());
    return localeName();
}

void IndexedCollation::setCurrentLocale(const std::string& locale)
{
    std::lock_guard lock(collationMutex());
    // An empty locale restores "zh". Collations already handed out keep their own locale.
    localeName() = locale.empty() ? "zh" : locale;
}

}  // namespace ui

/*
 * Keeps the process's one cache store behind a mutex and writes its tables off the caller's
 * thread. open replaces the shared pointer, and store hands out a copy of it. A rewrite queued
 * before a later open or reset therefore keeps writing to the store it captured. Each table has
 * its own serial queue, so rewrites of one table run in the order they started while the two
 * tables can be written at the same time. read runs on the caller's thread and can see a table
 * before a queued rewrite reaches it.
 */
#include "news/columns/NewsCache.h"

#include <mutex>
#include <utility>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/SafeFiles.h"
#include "platform/core/Sandbox.h"

namespace NewsCache {

namespace {

std::mutex storeMutex;
JsonTableStorePtr current;

platform::DispatchQueue& queueOf(const std::string& table)
{
    static const platform::DispatchQueuePtr header = platform::DispatchQueue::createSerial("news.cache.header");
    static const platform::DispatchQueuePtr list = platform::DispatchQueue::createSerial("news.cache.list");
    // Any table name other than the banner table shares the list queue.
    return table == kHeaderTable ? *header : *list;
}

}  // namespace

void open()
{
    platform::files::makePrivateFolder(platform::Sandbox::documents());
    auto opened = JsonTableStore::openDatabase(platform::Sandbox::documents() + "/" + kFileName);
    if (opened) {
        opened->createTableWithName(kHeaderTable);
        opened->createTableWithName(kListTable);
    } else {
        platform::debugLog("NewsCache: the news cache cannot be opened; nothing is cached");
    }
    // The lock guards only the swap; the file work happens before it. A failed open stores null,
    // so later reads return nothing and rewrites are dropped.
    std::lock_guard lock(storeMutex);
    current = std::move(opened);
}

JsonTableStorePtr store()
{
    std::lock_guard lock(storeMutex);
    return current;
}

std::vector<NewsRow> copyRows(const std::vector<NewsRow>& rows)
{
    std::vector<NewsRow> copy;
    copy.reserve(rows.size());
    for (const auto& row : rows) {
        // Null rows of either kind are left out, so the copy can be shorter than the input.
        if (const auto* item = std::get_if<newsDataModelPtr>(&row); item && *item) {
            auto record = std::make_shared<newsDataModel>(**item);
            // The nested user is copied too; copying only the record would leave the user shared
            // with the row that is shown.
            if (record->poMarUser) {
                record->poMarUser = std::make_shared<Pomaruser>(*record->poMarUser);
            }
            copy.emplace_back(std::move(record));
        } else if (const auto* offline = std::get_if<NewsOffLineModelPtr>(&row); offline && *offline) {
            copy.emplace_back(std::make_shared<NewsOffLineModel>(**offline));
        }
    }
    return copy;
}

void rewrite(const std::string& table, std::vector<NewsRow> rows, int firstId)
{
    auto target = store();
    if (!target) {
        return;
    }
    // The task takes ownership of the rows and holds the store it captured, so it does not depend
    // on the caller's data after this returns.
    queueOf(table).async([target, table, rows = std::move(rows), firstId] {
        std::vector<std::pair<std::string, std::string>> records;
        records.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            // Ids count up from firstId: three banner rows with firstId 1 get "1", "2" and "3".
            records.emplace_back(std::to_string(long(i) + firstId), newsCacheText(rows[i]));
        }
        if (!target->replaceAllTextsInTable(table, records)) {
            platform::debugLog("NewsCache: rewriting %s failed; it keeps what it held", table.c_str());
        }
    });
}

std::vector<NewsOffLineModelPtr> read(const std::string& table, int firstId)
{
    std::vector<NewsOffLineModelPtr> models;
    auto source = store();
    if (!source) {
        return models;
    }
    // The ids read are firstId through firstId + count - 1. A list table holding 20 records reads
    // "0" to "19"; a record stored under a higher id is never reached.
    const int64_t count = source->getCountFromTable(table);
    const int64_t last = firstId + count - 1;
    for (int64_t id = firstId; id <= last; ++id) {
        auto object = source->getObjectById(std::to_string(id), table);
        if (!object) {
            continue;
        }
        if (auto model = NewsOffLineModel::fromJson(*object)) {
            models.push_back(std::move(model));
        }
    }
    return models;
}

void waitForRewrites()
{
    queueOf(kHeaderTable).waitUntilIdle();
    queueOf(kListTable).waitUntilIdle();
}

void reset()
{
    // Both queues are drained before the store is dropped, so no rewrite started earlier is still
    // running.
    waitForRewrites();
    std::lock_guard lock(storeMutex);
    current.reset();
}

}  // namespace NewsCache

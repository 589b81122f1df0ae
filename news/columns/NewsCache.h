#pragma once

#include <string>
#include <vector>

#include "foundation/stores/JsonTableStore.h"
#include "news/records/NewsOffLineModel.h"

// The news cache: the store "sns.db" in Documents with the banner items of the
// last successful banner load ("newsheader_Tabel", ids from "1") and the rows
// of the last successful page load ("newslist_Tabel", ids from "0"), each a
// record in the service's JSON form.
//
// One store serves the process; the headlines list opens it again whenever its
// view loads. A rewrite empties and refills one table in one transaction off
// the main thread, on a serial queue of that table, so two rewrites of a table
// run one after the other; it works on a copy of the rows taken when it starts.
namespace NewsCache {

inline constexpr const char* kFileName = "sns.db";
inline constexpr const char* kHeaderTable = "newsheader_Tabel";
inline constexpr const char* kListTable = "newslist_Tabel";
// The id of the first record of each table.
inline constexpr int kHeaderFirstId = 1;
inline constexpr int kListFirstId = 0;

// Opens (or creates) the file, replacing the store opened before, and creates
// both tables when missing. A damaged file is moved aside for a new one; when
// the file cannot be opened at all the store stays empty: reads give nothing
// and rewrites are dropped.
void open();
// The store opened last (null before the first open or when it failed).
JsonTableStorePtr store();

// A copy of the rows that no later change of the records reaches.
std::vector<NewsRow> copyRows(const std::vector<NewsRow>& rows);
// Starts rewriting `table` with the rows (ids from `firstId`) and returns at once.
void rewrite(const std::string& table, std::vector<NewsRow> rows, int firstId);
// The records "firstId" up to the number of records the table holds, in id
// order, as offline records; a record missing or not a JSON object is skipped.
std::vector<NewsOffLineModelPtr> read(const std::string& table, int firstId);

// Blocks until every rewrite started so far has finished.
void waitForRewrites();
// Closes the store (tests; a rewrite in progress keeps its store until it ends).
void reset();

}  // namespace NewsCache

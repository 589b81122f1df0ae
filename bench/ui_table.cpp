// A list screen's table: building and laying out 1,000 rows, then scrolling
// from the first row to the last in finger-sized steps, as a user flicking
// through a long list does. The counters report how many cells were made:
// only the rows on screen get cells, so the count stays at the number of
// rows that fit the screen plus the one or two cut by its edges, however
// long the list is.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/Brief.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

using namespace ui;

constexpr int kTableRows = bench_support::sized(1000, 200);
constexpr double kScreenHeight = 568;

class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Rows(int count)
    {
        for (int i = 0; i < count; ++i) {
            texts.push_back("第" + std::to_string(i) + "条 消息");
        }
    }

    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(texts.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        auto cell = table.dequeueReusableCell("Row", path);
        cell->textLabel()->setText(texts[path.row]);
        cell->detailTextLabel()->setText("详情");
        return cell;
    }
    // Rows of two heights, as lists of mixed content have.
    double heightForRowAtIndexPath(TableView&, const IndexPath& path) override { return path.row % 3 ? 44 : 68; }

    std::vector<std::string> texts;
};

struct Result {
    int created = 0;
    size_t mostVisible = 0;
};

Result buildAndScroll(double step)
{
    Result result;
    auto rows = std::make_shared<Rows>(kTableRows);
    auto table = std::make_shared<TableView>(platform::Rect(0, 0, 320, kScreenHeight));
    table->registerClass(
        [&result] {
            ++result.created;
            return std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "Row");
        },
        "Row");
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->layoutIfNeeded();
    double end = table->maxContentOffset().y;
    for (double y = 0;; y += step) {
        table->setContentOffset({0, std::min(y, end)});
        table->layoutIfNeeded();  // the frame's layout pass
        result.mostVisible = std::max(result.mostVisible, table->visibleCells().size());
        if (y >= end) {
            break;
        }
    }
    benchmark::DoNotOptimize(table->indexPathsForVisibleRows());
    return result;
}

void BM_TableBuildLayoutAndScroll(benchmark::State& state)
{
    auto& loop = platform::RunLoop::main();
    loop.bindToCurrentThread();
    loop.useManualClock();
    const double step = static_cast<double>(state.range(0));
    Result result;
    for (auto _ : state) {
        result = buildAndScroll(step);
        loop.runUntilIdle();
    }
    state.counters["cells_created"] = result.created;
    state.counters["most_visible_rows"] = static_cast<double>(result.mostVisible);
    state.counters["rows"] = kTableRows;
}

}  // namespace

// Scroll steps in points: a slow drag and a fast flick.
BENCHMARK(BM_TableBuildLayoutAndScroll)->Arg(10)->Arg(120)->Unit(benchmark::kMillisecond);

namespace {

// One scroll step and its layout pass per iteration, on a table of 1,000 or
// 100,000 rows already scrolled end to end once (the second pass: the texts'
// sizes come from the measuring cache). The step's cost should not grow with
// the list.
void BM_TableScrollStep(benchmark::State& state)
{
    auto& loop = platform::RunLoop::main();
    loop.bindToCurrentThread();
    loop.useManualClock();
    const int count = static_cast<int>(state.range(0));
    const double step = 120;
    auto rows = std::make_shared<Rows>(count);
    auto table = std::make_shared<TableView>(platform::Rect(0, 0, 320, kScreenHeight));
    table->registerClass([] { return std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "Row"); }, "Row");
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->layoutIfNeeded();
    const double end = table->maxContentOffset().y;
    for (double y = 0; y <= end; y += step) {
        table->setContentOffset({0, y});
        table->layoutIfNeeded();
    }
    const auto before = platform::textMeasureStats();
    double y = 0;
    for (auto _ : state) {
        y = y + step > end ? 0 : y + step;
        table->setContentOffset({0, y});
        table->layoutIfNeeded();
    }
    const auto after = platform::textMeasureStats();
    const double measured = static_cast<double>((after.hits - before.hits) + (after.misses - before.misses));
    state.counters["cache_hit_ratio"] = measured > 0 ? static_cast<double>(after.hits - before.hits) / measured : 1;
    state.counters["rows"] = count;
    loop.runUntilIdle();
}
BENCHMARK(BM_TableScrollStep)->Arg(1000)->Arg(bench_support::sized(100000, 2000))->Unit(benchmark::kMicrosecond);

}  // namespace

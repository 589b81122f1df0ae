#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <string>

namespace ui {

// A row (or item) within a section of a table or collection view.
struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath forRow(int row, int section) { return IndexPath{section, row}; }
    static IndexPath forItem(int item, int section) { return IndexPath{section, item}; }

    // Collection views speak of items; the value is the same.
    int item() const { return row; }

    std::string toString() const { return "[" + std::to_string(section) + ", " + std::to_string(row) + "]"; }

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;
};

}  // namespace ui

template <>
struct std::hash<ui::IndexPath> {
    std::size_t operator()(const ui::IndexPath& p) const noexcept
    {
        return std::hash<long long>()((static_cast<long long>(p.section) << 32) ^ static_cast<unsigned>(p.row));
    }
};

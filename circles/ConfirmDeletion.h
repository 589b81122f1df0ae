#pragma once

// Asking before one's own topic or floor goes, the way deleting a comment asks.

#include <functional>
#include <utility>

#include "platform/ui/PopupSheet.h"

inline constexpr const char* kDeleteQuestion = "确定删除?";

// The sheet "确定删除?" with "确定" and the cancel button; `confirmed` runs
// on "确定" only (the caller holds its screen weakly in it).
inline void askBeforeDeleting(std::function<void()> confirmed)
{
    auto sheet = ui::PopupSheet::create(kDeleteQuestion, {"确定"},
                                        [confirmed = std::move(confirmed)](ui::PopupSheet&, int index) {
                                            if (index == 0 && confirmed) {
                                                confirmed();
                                            }
                                        });
    sheet->show();
}

#pragma once
// The comment bar as each screen that owns one uses it: a comment of several
// lines grows the bar, and the bar its owner empties after the reply is one
// line again, the next reply opening at one line too. Header-only: each test
// executable that includes it links the foundation library.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/input/QvCommentToolBar.h"
#include "foundation/input/XHMessageTextView.h"
#include "platform/ui/Driver.h"

namespace testing_support {

// A text that the bar's input shows on `lines` lines (measured as the bar measures it).
inline std::string commentOfLines(const QvCommentToolBar& bar, int lines)
{
    const auto& input = *bar.inputTextView();
    XHMessageTextView probe(input.frame());
    std::string text;
    int seen = 0;
    double last = -1;
    for (int i = 0; i < 2000; ++i) {
        const std::string longer = text + (i % 7 == 6 ? "，" : "评");
        probe.setText(longer);
        const double height = bar.getTextViewContentH(probe);
        if (height != last) {
            if (seen == lines) {
                return text;
            }
            ++seen;
            last = height;
        }
        text = longer;
    }
    ADD_FAILURE() << "no text of " << lines << " lines";
    return text;
}

// For comments of 1, 3 and 12 lines: `openBar` makes the screen's bar ready
// for a comment (shown, editing) and returns it; the comment is typed and sent
// with the return key; `finish` lets the service's reply arrive. The bar grows
// with the text (up to its most) and, emptied by its owner after the reply, is
// one line high again with its foot where it was; the next opening is one line.
inline void expectTheEmptiedBarIsOneLineAgain(ui::Driver& driver,
                                              const std::function<std::shared_ptr<QvCommentToolBar>()>& openBar,
                                              const std::function<void()>& finish)
{
    const double oneLine = QvCommentToolBar::defaultHeight();
    for (int lines : {1, 3, 12}) {
        SCOPED_TRACE(std::to_string(lines) + " lines");
        auto bar = openBar();
        ASSERT_TRUE(bar && bar->inputTextView()) << driver.dump();
        EXPECT_DOUBLE_EQ(bar->toolbarView()->height(), oneLine) << "the bar opens at one line";
        const std::string text = commentOfLines(*bar, lines);
        auto input = bar->inputTextView();
        driver.type(*input, text);
        driver.settle();
        const double strip = bar->toolbarView()->height();
        if (lines == 1) {
            EXPECT_DOUBLE_EQ(strip, oneLine);
        } else {
            EXPECT_GT(strip, oneLine);
            EXPECT_LE(strip, QvCommentToolBar::kMaxTextHeight + 10);
        }
        const double foot = bar->bottom();
        driver.pressReturn(*input);
        driver.settle();
        finish();
        driver.settle();
        EXPECT_EQ(input->text(), "") << "the owner empties the bar after the reply";
        EXPECT_DOUBLE_EQ(bar->toolbarView()->height(), oneLine);
        EXPECT_DOUBLE_EQ(input->height(), oneLine - 10);
        if (!bar->isShowButtomView()) {
            EXPECT_DOUBLE_EQ(bar->height(), oneLine);
            EXPECT_DOUBLE_EQ(bar->bottom(), bar->superview() ? bar->superview()->height() : foot);
        }
    }
}

}  // namespace testing_support

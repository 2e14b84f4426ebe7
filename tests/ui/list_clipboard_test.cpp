// The timer list's rows read from a clipboard's text: which lines are rows, and what they hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timer/list_row.h"
#include "ui/list_clipboard.h"

namespace pelkam {
namespace {

// Runs a table of clipboard texts through the reader and compares the rows and the bad line number
// it returns. A text is taken whole or not at all: one line that is no row leaves the result
// empty, even if good lines came before it.
struct ReadCase {
    const char* szName;
    std::string szText;
    std::vector<ListCells> wantRows;
    // Counted from 1; 0 means that no line was refused.
    int nWantBadLine;
};

class ClipboardReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ClipboardReading, GivesTheRowsOfEveryLineOrNone) {
    const ReadCase& c = GetParam();
    const ClipboardRows read = ReadClipboardRows(QString::fromStdString(c.szText));
    EXPECT_EQ(read.rows, c.wantRows);
    EXPECT_EQ(read.nBadLine, c.nWantBadLine);
}

// What any line beginning with a dash becomes: "-,1,2" loses its other cells.
const ListCells kSeparator = {"-"};

// A day cell of 1100 bytes: the list file keeps none of the row's commas.
std::string LongDayLine() { return std::string(1100, 'd') + ",1,2,3,4,5,6"; }

INSTANTIATE_TEST_SUITE_P(
    Table, ClipboardReading,
    ::testing::Values(
        ReadCase{"SevenCells", "a,b,c,d,e,f,g", {{"a", "b", "c", "d", "e", "f", "g"}}, 0},
        ReadCase{"EmptyCommentAndCrLf",
                 "月,21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A],\r\n",
                 {{"月", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""}},
                 0},
        ReadCase{"BlanksAroundALineGoAsTheFileDropsThem",
                 " \ta, b,,,,, c d \t",
                 {{"a", " b", "", "", "", "", " c d"}},
                 0},
        ReadCase{"ADashBeginsASeparatorWhateverFollows",
                 "-\n-,1,2\n--x\n",
                 {kSeparator, kSeparator, kSeparator},
                 0},
        ReadCase{"ADashInsideIsNoSeparator", " x-,,,,,,", {{"x-", "", "", "", "", "", ""}}, 0},
        ReadCase{"BlankLinesArePassedOver",
                 "\n\na,,,,,,\n\n-\n\n",
                 {{"a", "", "", "", "", "", ""}, kSeparator},
                 0},
        ReadCase{"FullWidthCommaStaysInTheComment",
                 "a,,,,,,映画，前編",
                 {{"a", "", "", "", "", "", "映画，前編"}},
                 0},
        ReadCase{"ABadLineRefusesTheGoodOnes", "a,,,,,,\n-\nb,,\n", {}, 3},
        ReadCase{"ATooLongRowThatKeepsNoCommaIsRefused", LongDayLine(), {}, 1},
        ReadCase{"NothingAtAll", "", {}, 0}),
    [](const auto& info) { return std::string(info.param.szName); });

}  // namespace
}  // namespace pelkam

// The list commands, driven by the window's buttons, arrows and double clicks.
#include <string>
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QToolButton>
#include "tests/ui/editor_fixture.h"

#include "platform/cp932.h"
#include "timer/list_file.h"
#include "ui/widgets/up_down_ctrl.h"

namespace pelkam {
namespace {

// One table entry: the rows and selection to start from, the commands to run in order, and the
// rows and selection that must result. The indexes in wantSelected count the rows as they stand
// after the last command.
struct ListCase {
    const char* szName;
    std::vector<std::string> rows;  // cell 0 of each row; other cells "x" unless a separator
    std::vector<int> selected;
    // "insert:<day>" clicks that day button and then Insert; "separator", "delete", "up",
    // "down".
    std::vector<std::string> commands;
    std::vector<std::string> wantRows;
    std::vector<int> wantSelected;
};

class ListCommands : public EditorFixture, public ::testing::WithParamInterface<ListCase> {
  protected:
    // Builds the starting list. A separator row gets no "x" cells, since its other cells have to
    // be empty, and the selection is made last, when the row indexes are final.
    void Fill(const ListCase& c) {
        CTimerListCtrl& list = *TimerList();
        for (const std::string& sz : c.rows) {
            const int n = list.GetRowCount();
            list.InsertRow(n);
            list.SetCell(n, 0, sz);
            if (sz != "-")
                for (int i = 1; i < kListColumns; ++i) list.SetCell(n, i, "x");
        }
        for (int n : c.selected) list.SetSelected(n, true);
    }
    void Run(const std::string& szCommand) {
        auto* pUpDown = UpDown();
        if (szCommand.starts_with("insert:")) {
            // Skips the seven characters of "insert:", so "insert:月" leaves "月", which is compared
            // with the button captions as UTF-8. A day that matches no caption presses no day
            // button, but Insert is clicked all the same.
            const std::string szDay = szCommand.substr(7);
            QPushButton* days[] = {Button(IDC_DAY_SUN), Button(IDC_DAY_MON), Button(IDC_DAY_TUE),
                                   Button(IDC_DAY_WED), Button(IDC_DAY_THU), Button(IDC_DAY_FRI),
                                   Button(IDC_DAY_SAT)};
            for (QPushButton* p : days)
                if (p->text().toStdString() == szDay) Click(p);
            Click(Button(IDC_INSERT));
        } else if (szCommand == "separator") {
            Click(Button(IDC_SEPARATOR));
        } else if (szCommand == "delete") {
            Click(Button(IDC_DELETE));
        } else {
            // Whatever is not named above counts as an arrow, and anything but "up" means down.
            const bool bUp = szCommand == "up";
            Click(bUp ? pUpDown->GetUpButton() : pUpDown->GetDownButton());
            // Each click has to count from 50 again. With "down" twice the position must read 51
            // both times, not 52 after the second, and "up" followed by "down" must give 49 and
            // then 51, not 50.
            EXPECT_EQ(pUpDown->GetPos(), bUp ? 49 : 51);
        }
    }
};

TEST_P(ListCommands, ChangeRowsAndSelectionAsTheTableSays) {
    const ListCase& c = GetParam();
    Fill(c);
    // Insert needs a complete entry, so the times and the channel are filled in for every case and
    // the commands supply the day. Four digits serve both time edits, because the hour passes the
    // focus on after its second digit.
    Type(Edit(IDC_START_HOUR), "2100");
    Type(Edit(IDC_END_HOUR), "2254");
    Type(Edit(IDC_CHANNEL), "12");
    for (const std::string& sz : c.commands) Run(sz);

    const CTimerListCtrl& list = *TimerList();
    std::vector<std::string> rows;
    std::vector<int> selected;
    for (int n = 0; n < list.GetRowCount(); ++n) {
        rows.push_back(list.GetCell(n, 0));
        if (list.IsSelected(n)) selected.push_back(n);
        // Separators are checked at whatever row they ended up in, so a move that left cells
        // behind or brought some along would show.
        if (list.GetCell(n, 0) == "-") {
            for (int i = 1; i < kListColumns; ++i) EXPECT_EQ(list.GetCell(n, i), "") << n;
        }
    }
    EXPECT_EQ(rows, c.wantRows);
    EXPECT_EQ(selected, c.wantSelected);
}

// Commands act on the first selected row, and the selection follows its rows. Inserting above rows
// 2 and 5 makes them 3 and 6. Three inserts above row 1 push it to 2, 3 and 4, which is why the
// new rows read in the order they were inserted. Deleting with 1 and 3 selected removes only r1:
// r3 becomes row 2 and stays selected, and r2, which moved up into row 1, is selected too. When
// the last row goes, the new last one is selected.
INSTANTIATE_TEST_SUITE_P(
    Table, ListCommands,
    ::testing::Values(
        ListCase{"InsertWithoutSelectionAppends",
                 {"r0", "r1"},
                 {},
                 {"insert:月"},
                 {"r0", "r1", "月"},
                 {}},
        ListCase{"InsertGoesAboveFirstSelectedAndKeepsSelection",
                 {"r0", "r1", "r2", "r3", "r4", "r5"},
                 {2, 5},
                 {"insert:月"},
                 {"r0", "r1", "月", "r2", "r3", "r4", "r5"},
                 {3, 6}},
        ListCase{"RepeatedInsertsBuildRowsInOrderAboveSelected",
                 {"r0", "r1"},
                 {1},
                 {"insert:月", "insert:火", "insert:水"},
                 {"r0", "月", "火", "水", "r1"},
                 {4}},
        ListCase{"SeparatorWithoutSelectionAppends", {"r0"}, {}, {"separator"}, {"r0", "-"}, {}},
        ListCase{"SeparatorGoesAboveFirstSelected",
                 {"r0", "r1"},
                 {1},
                 {"separator"},
                 {"r0", "-", "r1"},
                 {2}},
        ListCase{
            "DeleteWithoutSelectionDoesNothing", {"r0", "r1"}, {}, {"delete"}, {"r0", "r1"}, {}},
        ListCase{"DeletingLastRowSelectsNewLast",
                 {"r0", "r1", "r2", "r3", "r4"},
                 {4},
                 {"delete"},
                 {"r0", "r1", "r2", "r3"},
                 {3}},
        ListCase{"DeletingOnlyRowLeavesEmptyList", {"r0"}, {0}, {"delete"}, {}, {}},
        ListCase{"DeletingRow0SelectsRowThatMovedUp",
                 {"r0", "r1", "r2"},
                 {0},
                 {"delete"},
                 {"r1", "r2"},
                 {0}},
        ListCase{"DeleteKeepsOtherSelectedRows",
                 {"r0", "r1", "r2", "r3"},
                 {1, 3},
                 {"delete"},
                 {"r0", "r2", "r3"},
                 {1, 2}},
        ListCase{"MoveUpOnRow0ChangesNothing", {"r0", "r1"}, {0}, {"up"}, {"r0", "r1"}, {0}},
        ListCase{"MoveDownOnLastRowChangesNothing", {"r0", "r1"}, {1}, {"down"}, {"r0", "r1"}, {1}},
        ListCase{"MoveUpMovesFirstSelectedAndKeepsOthers",
                 {"r0", "r1", "r2", "r3"},
                 {1, 3},
                 {"up"},
                 {"r1", "r0", "r2", "r3"},
                 {0, 3}},
        ListCase{"MoveDownTwiceCarriesTheRow",
                 {"r0", "r1", "r2"},
                 {0},
                 {"down", "down"},
                 {"r1", "r2", "r0"},
                 {2}},
        ListCase{"SeparatorMovesWithEmptyCells",
                 {"r0", "-", "r1"},
                 {1},
                 {"down"},
                 {"r0", "r1", "-"},
                 {2}},
        ListCase{"MoveWithoutSelectionOnlyResetsArrows",
                 {"r0", "r1"},
                 {},
                 {"up", "down"},
                 {"r0", "r1"},
                 {}}),
    [](const auto& info) { return std::string(info.param.szName); });

// Loads rows into the editor the way a user does, by a double click in the list.
class DoubleClick : public EditorFixture {
  protected:
    // Puts the row into an otherwise empty list, selects it and double-clicks it.
    void Load(const ListCells& cells) {
        CTimerListCtrl& list = *TimerList();
        list.InsertRow(0);
        list.SetRow(0, cells);
        // Item views receive their mouse events on the viewport, so the click goes there and not
        // to the list widget itself.
        const QRect rc = list.GetRowBounds(0);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rc.center());
    }
};

// Cell 0 packs three settings: the day, "[毎]" for weekly and the weeks ahead in a second pair of
// brackets.
TEST_F(DoubleClick, LoadsEveryFieldOfARowAndRefreshes) {
    Load({"月[毎][一週間後]", "21:00", "22:54", "12", "３倍", "ﾋﾞｸﾀｰ1[A]", "ニュース"});
    EXPECT_TRUE(Button(IDC_DAY_MON)->isChecked());
    EXPECT_EQ(Editor().GetDay(), 1);
    EXPECT_TRUE(Check(IDC_WEEKLY)->isChecked());
    // Clicking "毎週" in the first variant resets the weeks to 0, but a loaded row that holds both
    // must keep both. Applying the tick after the weeks would lose them.
    EXPECT_EQ(Editor().GetWeeksAhead(), 1);
    EXPECT_EQ(Weeks()->currentText(), QStringLiteral("一週間後"));
    EXPECT_EQ(Edit(IDC_START_HOUR)->text(), QStringLiteral("21"));
    EXPECT_EQ(Edit(IDC_START_MINUTE)->text(), QStringLiteral("00"));
    EXPECT_EQ(Edit(IDC_END_HOUR)->text(), QStringLiteral("22"));
    EXPECT_EQ(Edit(IDC_END_MINUTE)->text(), QStringLiteral("54"));
    EXPECT_EQ(Edit(IDC_CHANNEL)->text(), QStringLiteral("12"));
    EXPECT_TRUE(Check(IDC_TRIPLE)->isChecked());
    EXPECT_FALSE(Check(IDC_BS)->isChecked());
    EXPECT_TRUE(Button(IDC_CODE_A)->isChecked());
    EXPECT_EQ(Edit(IDC_COMMENT)->text(), QStringLiteral("ニュース"));
    // The time edits ran their rule: the focus went on to the channel edit.
    EXPECT_TRUE(Edit(IDC_CHANNEL)->hasFocus());
    EXPECT_TRUE(SendEnabled());
    // One week after Monday 9 March.
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/16)"));
}

TEST_F(DoubleClick, LoadingTheSameRowAgainRunsTheTimeRulesAgain) {
    const ListCells cells = {"火", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""};
    Load(cells);
    // Load puts its row at index 0 of a list it takes to be empty, so the first copy is removed
    // before the second load.
    TimerList()->RemoveRow(0);
    // The edits already hold these texts, and QLineEdit reports no change when the same text is
    // set again. Starting from the start hour shows whether the load still runs the rules that
    // carry the focus on to the channel.
    Edit(IDC_START_HOUR)->setFocus();
    Load(cells);
    EXPECT_TRUE(Edit(IDC_CHANNEL)->hasFocus());
}

// The pattern's text begins with "日", which is also the text for Sunday alone, so a match on the
// first character would press the wrong button.
TEST_F(DoubleClick, PatternRowPressesThePatternButtonNotTheSingleDay) {
    Load({"日－土[毎]", "7:05", "8:00", "4", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
    EXPECT_EQ(Editor().GetDay(), DayCode::kSunToSat);
    EXPECT_TRUE(Button(IDC_DAY_SUN_SAT)->isChecked());
    EXPECT_FALSE(Button(IDC_DAY_SUN)->isChecked());
    EXPECT_TRUE(Check(IDC_WEEKLY)->isChecked());
    EXPECT_TRUE(SendEnabled());
}

// The "BS" prefix becomes the tick and only the digits reach the channel edit.
TEST_F(DoubleClick, BsRowChecksBsAndKeepsTheNumber) {
    Load({"水", "7:05", "8:00", "BS5", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
    EXPECT_TRUE(Check(IDC_BS)->isChecked());
    EXPECT_EQ(Edit(IDC_CHANNEL)->text(), QStringLiteral("5"));
    EXPECT_TRUE(SendEnabled());
}

// The sixth cell holds both the variant and the A/B code. The tab has to change before the weeks
// are set, because "三週間後" is not on offer in the first variant.
TEST_F(DoubleClick, SecondVariantRowSwitchesTabThenSetsCodeB) {
    Load({"金[三週間後]", "7:05", "8:00", "4", "標準", "ﾋﾞｸﾀｰ2[B]", ""});
    EXPECT_EQ(Tab()->GetCurSel(), 1);
    EXPECT_EQ(Editor().GetVariant(), 1);
    EXPECT_EQ(Weeks()->currentText(), QStringLiteral("三週間後"));
    EXPECT_TRUE(Button(IDC_CODE_B)->isChecked());
    EXPECT_FALSE(Button(IDC_CODE_A)->isChecked());
    EXPECT_EQ(Editor().GetAbCode(), 1);
}

// A maximum length on a QLineEdit would also cut text set by the program. The bad values must
// appear whole, so that the user sees what is wrong with the row, while sending stays off.
TEST_F(DoubleClick, DamagedRowShowsItsLongValuesWholeAndCannotBeSent) {
    Load({"月", "123:00", "22:54", "123", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
    EXPECT_EQ(Edit(IDC_START_HOUR)->text(), QStringLiteral("123"));
    EXPECT_EQ(Edit(IDC_CHANNEL)->text(), QStringLiteral("123"));
    EXPECT_FALSE(SendEnabled());
    // Once shortened, the edit takes two characters from the keyboard again.
    ClearEdit(Edit(IDC_CHANNEL));
    Type(Edit(IDC_CHANNEL), "456");
    EXPECT_EQ(Edit(IDC_CHANNEL)->text(), QStringLiteral("45"));
}

TEST_F(DoubleClick, SeparatorRowLeavesTheEditorAlone) {
    TypeValidEntry();
    // Kept for comparison, because a separator has no day or time and must not clear the date
    // either.
    const QString szDate = DateText();
    Load({"-", "", "", "", "", "", ""});
    EXPECT_EQ(Editor().GetDay(), 1);
    EXPECT_EQ(Edit(IDC_START_HOUR)->text(), QStringLiteral("21"));
    EXPECT_EQ(Edit(IDC_CHANNEL)->text(), QStringLiteral("12"));
    EXPECT_EQ(DateText(), szDate);
}

TEST_F(DoubleClick, InsertedRowLoadsBackIntoTheSameEntry) {
    TypeValidEntry();
    Click(Check(IDC_BS));
    // Replaces the "12" of the valid entry with a number that is valid for BS.
    Edit(IDC_CHANNEL)->setText("3");
    Click(Button(IDC_CODE_B));
    Edit(IDC_COMMENT)->setText("映画,前編");
    Click(Button(IDC_INSERT));
    // The cells are copied before the row is removed, since they are loaded again further down.
    const ListCells cells = TimerList()->GetRow(0);
    EXPECT_EQ(cells[3], "BS3");
    // The list file separates cells with commas, so a comma in the comment is stored as the
    // full-width "，". That form, not the typed one, comes back into the editor.
    EXPECT_EQ(cells[6], "映画，前編");
    TimerList()->RemoveRow(0);
    // A fresh editor state, then the row comes back.
    Click(Button(IDC_CODE_A));
    // This click takes the BS tick off again, so the load has to put it back.
    Click(Check(IDC_BS));
    Edit(IDC_CHANNEL)->setText("8");
    Load(cells);
    EXPECT_TRUE(Check(IDC_BS)->isChecked());
    EXPECT_EQ(Edit(IDC_CHANNEL)->text(), QStringLiteral("3"));
    EXPECT_TRUE(Button(IDC_CODE_B)->isChecked());
    EXPECT_EQ(Edit(IDC_COMMENT)->text(), QStringLiteral("映画，前編"));
    EXPECT_TRUE(SendEnabled());
}

TEST_F(DoubleClick, TypedCommentSurvivesSaveAndRestartWhole) {
    TypeValidEntry();
    Type(Edit(IDC_COMMENT), "ドラマ,第2話,再放送");
    Click(Button(IDC_INSERT));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string szDir = dir.path().toStdString();
    ASSERT_TRUE(SaveListFile(szDir, *TimerList(), 0).bOk);
    // Loading into a separate model makes the comparison one between the file's content and the
    // window's list.
    CMemoryListModel loaded;
    int nKeys = 0;
    ASSERT_TRUE(LoadListFile(szDir, loaded, &nKeys).bOk);
    ASSERT_EQ(loaded.GetRowCount(), 1);
    EXPECT_EQ(loaded.GetCell(0, 6), "ドラマ，第2話，再放送");
    // The whole row is compared: a comma left as typed would split the comment and lose the text
    // behind it.
    EXPECT_EQ(loaded.GetRow(0), TimerList()->GetRow(0));
}

// The cp932 bytes of a row as the list file stores it.
std::size_t ValueBytes(const ListCells& cells) { return FormatListValue(cells).size(); }

// Cells 0 to 5 of the valid entry the fixture types, with their six commas:
// "月,21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A]," takes 33 bytes, which leaves 990 for the comment.
constexpr int kTypedEntryBytes = 33;

TEST_F(DoubleClick, LongCommentOfAFileComesBackWholeAndIsInsertedWhole) {
    // 600 characters that fill a list-file value to its last byte, as a file written by hand
    // may hold them: 390 double-byte and 210 single-byte characters.
    QString szComment;
    // 390 × 2 + 210 = 990 bytes, which together with the 33 bytes of the other cells makes exactly
    // 1023. In characters the comment is far shorter than that, so a limit that counted characters
    // would not fit here.
    for (int i = 0; i < 390; ++i) szComment += QStringLiteral("ニ");
    szComment += QString(210, QLatin1Char('x'));
    ASSERT_EQ(szComment.size(), 600);
    const ListCells cells = {
        "月", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", szComment.toStdString()};
    ASSERT_EQ(ValueBytes(cells), kListValueLimit);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QString::fromLatin1(kListFileName)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is written directly, without SaveListFile, and in binary mode, so the cp932 bytes
    // and line ends reach the disk unchanged.
    const std::string szFile = "[Pelkam List]\r\nTimer0=" + FormatListValue(cells) + "\r\n";
    file.write(szFile.data(), static_cast<qint64>(szFile.size()));
    file.close();
    CMemoryListModel loaded;
    int nKeys = 0;
    ASSERT_TRUE(LoadListFile(dir.path().toStdString(), loaded, &nKeys).bOk);
    ASSERT_EQ(loaded.GetRowCount(), 1);

    Load(loaded.GetRow(0));
    EXPECT_EQ(Edit(IDC_COMMENT)->text(), szComment);
    // The double-clicked row would otherwise be selected and Insert would put the new row above
    // it. Without a selection the row is appended as row 1, beside the original.
    TimerList()->SetSelected(0, false);
    Click(Button(IDC_INSERT));
    ASSERT_EQ(TimerList()->GetRowCount(), 2);
    EXPECT_EQ(TimerList()->GetRow(1), cells);
}

TEST_F(DoubleClick, TypedCommentStopsWhereTheRowWouldPass1023Bytes) {
    TypeValidEntry();
    Edit(IDC_COMMENT)->setText(QString(988, QLatin1Char('a')));
    ASSERT_EQ(Edit(IDC_COMMENT)->text().size(), 988);
    Type(Edit(IDC_COMMENT), "あ");  // 990 bytes: the row is full
    Type(Edit(IDC_COMMENT), "b");
    Type(Edit(IDC_COMMENT), "い");
    // The limit counts bytes: 988 + 2 fills the 990 that are free. After that even the single byte
    // of "b" is refused, as is the two-byte "い", and a refused character leaves the text as it
    // was.
    EXPECT_EQ(Edit(IDC_COMMENT)->text(), QString(988, QLatin1Char('a')) + QStringLiteral("あ"));
    Click(Button(IDC_INSERT));
    EXPECT_EQ(ValueBytes(TimerList()->GetRow(0)), kListValueLimit);
}

TEST_F(DoubleClick, CommentOfARowThatGrewElsewhereIsKeptAndOnlyShrinks) {
    TypeValidEntry();
    const QString szFull = QString(1023 - kTypedEntryBytes, QLatin1Char('a'));
    Edit(IDC_COMMENT)->setText(szFull);
    ASSERT_EQ(Edit(IDC_COMMENT)->text(), szFull);
    // "月－金[毎]" takes 8 bytes more than "月": the row is 1031 bytes now.
    Click(Button(IDC_DAY_MON_FRI));
    // A longer day text must not cut the comment, even though the row no longer fits.
    EXPECT_EQ(Edit(IDC_COMMENT)->text(), szFull);
    QLineEdit* pEdit = Edit(IDC_COMMENT);
    Type(pEdit, "b");
    EXPECT_EQ(pEdit->text(), szFull);
    // Deleting has to work while the row is still too long, or the user could never bring it back
    // under the limit. This step goes from 1031 to 1030 bytes.
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    EXPECT_EQ(pEdit->text().size(), szFull.size() - 1);
    Type(pEdit, "b");  // 1031 - 1 + 1: still too long
    EXPECT_EQ(pEdit->text().size(), szFull.size() - 1);
    // 1030 - 8 = 1022 bytes, which leaves room for exactly one more single-byte character.
    for (int i = 0; i < 8; ++i) QTest::keyClick(pEdit, Qt::Key_Backspace);
    Type(pEdit, "bc");  // back to 1023 bytes after "b"
    // Nine characters were deleted in all, one and then eight. The "b" was accepted and the "c"
    // refused.
    EXPECT_EQ(pEdit->text(), szFull.left(szFull.size() - 9) + QStringLiteral("b"));
}

}  // namespace
}  // namespace pelkam

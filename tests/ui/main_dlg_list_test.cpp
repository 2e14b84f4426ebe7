// The list commands, driven by the window's buttons, arrows and double clicks.
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include "editor_fixture.h"

#include "platform/text.h"
#include "timer/list_file.h"
#include "ui/up_down_ctrl.h"

namespace pelkam {
namespace {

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
    void Fill(const ListCase& c) {
        CTimerListCtrl& list = *Dlg().m_pListTimer;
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
        CMainDlg& d = Dlg();
        auto* pUpDown = static_cast<CUpDownCtrl*>(d.m_pUpDown);
        if (szCommand.starts_with("insert:")) {
            const std::string szDay = szCommand.substr(7);
            QPushButton* days[] = {d.m_pBtnSun, d.m_pBtnMon, d.m_pBtnTue, d.m_pBtnWed,
                                   d.m_pBtnThu, d.m_pBtnFri, d.m_pBtnSat};
            for (QPushButton* p : days)
                if (p->text().toStdString() == szDay) Click(p);
            Click(d.m_pBtnInsert);
        } else if (szCommand == "separator") {
            Click(d.m_pBtnSeparator);
        } else if (szCommand == "delete") {
            Click(d.m_pBtnDelete);
        } else {
            const bool bUp = szCommand == "up";
            Click(bUp ? pUpDown->GetUpButton() : pUpDown->GetDownButton());
            EXPECT_EQ(pUpDown->GetPos(), bUp ? 49 : 51);
        }
    }
};

TEST_P(ListCommands, ChangeRowsAndSelectionAsTheTableSays) {
    const ListCase& c = GetParam();
    Fill(c);
    Type(Dlg().m_pEditStartHour, "2100");
    Type(Dlg().m_pEditEndHour, "2254");
    Type(Dlg().m_pEditChannel, "12");
    for (const std::string& sz : c.commands) Run(sz);

    const CTimerListCtrl& list = *Dlg().m_pListTimer;
    std::vector<std::string> rows;
    std::vector<int> selected;
    for (int n = 0; n < list.GetRowCount(); ++n) {
        rows.push_back(list.GetCell(n, 0));
        if (list.IsSelected(n)) selected.push_back(n);
        if (list.GetCell(n, 0) == "-") {
            for (int i = 1; i < kListColumns; ++i) EXPECT_EQ(list.GetCell(n, i), "") << n;
        }
    }
    EXPECT_EQ(rows, c.wantRows);
    EXPECT_EQ(selected, c.wantSelected);
}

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

class DoubleClick : public EditorFixture {
  protected:
    // Puts the row into an otherwise empty list, selects it and double-clicks it.
    void Load(const ListCells& cells) {
        CTimerListCtrl& list = *Dlg().m_pListTimer;
        list.InsertRow(0);
        list.SetRow(0, cells);
        const QRect rc = list.GetRowBounds(0);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rc.center());
    }
};

TEST_F(DoubleClick, LoadsEveryFieldOfARowAndRefreshes) {
    Load({"月[毎][一週間後]", "21:00", "22:54", "12", "３倍", "ﾋﾞｸﾀｰ1[A]", "ニュース"});
    CMainDlg& d = Dlg();
    EXPECT_TRUE(d.m_pBtnMon->isChecked());
    EXPECT_EQ(d.m_nDay, 1);
    EXPECT_TRUE(d.m_pCheckWeekly->isChecked());
    EXPECT_EQ(d.m_nWeeksAhead, 1);
    EXPECT_EQ(d.m_pComboWeeks->currentText(), QStringLiteral("一週間後"));
    EXPECT_EQ(d.m_pEditStartHour->text(), QStringLiteral("21"));
    EXPECT_EQ(d.m_pEditStartMinute->text(), QStringLiteral("00"));
    EXPECT_EQ(d.m_pEditEndHour->text(), QStringLiteral("22"));
    EXPECT_EQ(d.m_pEditEndMinute->text(), QStringLiteral("54"));
    EXPECT_EQ(d.m_pEditChannel->text(), QStringLiteral("12"));
    EXPECT_TRUE(d.m_pCheckTriple->isChecked());
    EXPECT_FALSE(d.m_pCheckBs->isChecked());
    EXPECT_TRUE(d.m_pBtnCodeA->isChecked());
    EXPECT_EQ(d.m_pEditComment->text(), QStringLiteral("ニュース"));
    // The time edits ran their rule: the focus went on to the channel edit.
    EXPECT_TRUE(d.m_pEditChannel->hasFocus());
    EXPECT_TRUE(SendEnabled());
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/16)"));
}

TEST_F(DoubleClick, LoadingTheSameRowAgainRunsTheTimeRulesAgain) {
    const ListCells cells = {"火", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""};
    Load(cells);
    Dlg().m_pListTimer->RemoveRow(0);
    Dlg().m_pEditStartHour->setFocus();
    Load(cells);
    EXPECT_TRUE(Dlg().m_pEditChannel->hasFocus());
}

TEST_F(DoubleClick, PatternRowPressesThePatternButtonNotTheSingleDay) {
    Load({"日－土[毎]", "7:05", "8:00", "4", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
    EXPECT_EQ(Dlg().m_nDay, DayCode::kSunToSat);
    EXPECT_TRUE(Dlg().m_pBtnSunSat->isChecked());
    EXPECT_FALSE(Dlg().m_pBtnSun->isChecked());
    EXPECT_TRUE(Dlg().m_pCheckWeekly->isChecked());
    EXPECT_TRUE(SendEnabled());
}

TEST_F(DoubleClick, BsRowChecksBsAndKeepsTheNumber) {
    Load({"水", "7:05", "8:00", "BS5", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
    EXPECT_TRUE(Dlg().m_pCheckBs->isChecked());
    EXPECT_EQ(Dlg().m_pEditChannel->text(), QStringLiteral("5"));
    EXPECT_TRUE(SendEnabled());
}

TEST_F(DoubleClick, SecondVariantRowSwitchesTabThenSetsCodeB) {
    Load({"金[三週間後]", "7:05", "8:00", "4", "標準", "ﾋﾞｸﾀｰ2[B]", ""});
    EXPECT_EQ(Dlg().m_pTabVariant->GetCurSel(), 1);
    EXPECT_EQ(Dlg().m_nVariant, 1);
    EXPECT_EQ(Dlg().m_pComboWeeks->currentText(), QStringLiteral("三週間後"));
    EXPECT_TRUE(Dlg().m_pBtnCodeB->isChecked());
    EXPECT_FALSE(Dlg().m_pBtnCodeA->isChecked());
    EXPECT_EQ(Dlg().m_nAbCode, 1);
}

TEST_F(DoubleClick, DamagedRowShowsItsLongValuesWholeAndCannotBeSent) {
    Load({"月", "123:00", "22:54", "123", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
    EXPECT_EQ(Dlg().m_pEditStartHour->text(), QStringLiteral("123"));
    EXPECT_EQ(Dlg().m_pEditChannel->text(), QStringLiteral("123"));
    EXPECT_FALSE(SendEnabled());
    // Once shortened, the edit takes two characters from the keyboard again.
    ClearEdit(Dlg().m_pEditChannel);
    Type(Dlg().m_pEditChannel, "456");
    EXPECT_EQ(Dlg().m_pEditChannel->text(), QStringLiteral("45"));
}

TEST_F(DoubleClick, SeparatorRowLeavesTheEditorAlone) {
    TypeValidEntry();
    const QString szDate = DateText();
    Load({"-", "", "", "", "", "", ""});
    EXPECT_EQ(Dlg().m_nDay, 1);
    EXPECT_EQ(Dlg().m_pEditStartHour->text(), QStringLiteral("21"));
    EXPECT_EQ(Dlg().m_pEditChannel->text(), QStringLiteral("12"));
    EXPECT_EQ(DateText(), szDate);
}

TEST_F(DoubleClick, InsertedRowLoadsBackIntoTheSameEntry) {
    TypeValidEntry();
    Click(Dlg().m_pCheckBs);
    Dlg().m_pEditChannel->setText("3");
    Click(Dlg().m_pBtnCodeB);
    Dlg().m_pEditComment->setText("映画,前編");
    Click(Dlg().m_pBtnInsert);
    const ListCells cells = Dlg().m_pListTimer->GetRow(0);
    EXPECT_EQ(cells[3], "BS3");
    EXPECT_EQ(cells[6], "映画，前編");
    Dlg().m_pListTimer->RemoveRow(0);
    // A fresh editor state, then the row comes back.
    Click(Dlg().m_pBtnCodeA);
    Click(Dlg().m_pCheckBs);
    Dlg().m_pEditChannel->setText("8");
    Load(cells);
    EXPECT_TRUE(Dlg().m_pCheckBs->isChecked());
    EXPECT_EQ(Dlg().m_pEditChannel->text(), QStringLiteral("3"));
    EXPECT_TRUE(Dlg().m_pBtnCodeB->isChecked());
    EXPECT_EQ(Dlg().m_pEditComment->text(), QStringLiteral("映画，前編"));
    EXPECT_TRUE(SendEnabled());
}

TEST_F(DoubleClick, TypedCommentSurvivesSaveAndRestartWhole) {
    TypeValidEntry();
    Type(Dlg().m_pEditComment, "ドラマ,第2話,再放送");
    Click(Dlg().m_pBtnInsert);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string szDir = dir.path().toStdString();
    ASSERT_TRUE(SaveListFile(szDir, *Dlg().m_pListTimer, 0).bOk);
    MemoryListModel loaded;
    int nKeys = 0;
    ASSERT_TRUE(LoadListFile(szDir, loaded, &nKeys).bOk);
    ASSERT_EQ(loaded.GetRowCount(), 1);
    EXPECT_EQ(loaded.GetCell(0, 6), "ドラマ，第2話，再放送");
    EXPECT_EQ(loaded.GetRow(0), Dlg().m_pListTimer->GetRow(0));
}

// The cp932 bytes of a row as the list file stores it.
std::size_t ValueBytes(const ListCells& cells) { return FormatListValue(cells).size(); }

// Cells 0 to 5 of the valid entry the fixture types, with their six commas:
// "月,21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A]," takes 33 bytes, which leaves 990 for the comment.
constexpr int kTypedEntryBytes = 33;

TEST_F(DoubleClick, LongCommentOfAFileComesBackWholeAndIsInsertedWhole) {
    // 600 characters that fill a list-file value to its last byte, as the other platform may
    // write them: 390 double-byte and 210 single-byte characters.
    QString szComment;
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
    const std::string szFile = "[Pelkam List]\r\nTimer0=" + FormatListValue(cells) + "\r\n";
    file.write(szFile.data(), static_cast<qint64>(szFile.size()));
    file.close();
    MemoryListModel loaded;
    int nKeys = 0;
    ASSERT_TRUE(LoadListFile(dir.path().toStdString(), loaded, &nKeys).bOk);
    ASSERT_EQ(loaded.GetRowCount(), 1);

    Load(loaded.GetRow(0));
    EXPECT_EQ(Dlg().m_pEditComment->text(), szComment);
    Dlg().m_pListTimer->SetSelected(0, false);
    Click(Dlg().m_pBtnInsert);
    ASSERT_EQ(Dlg().m_pListTimer->GetRowCount(), 2);
    EXPECT_EQ(Dlg().m_pListTimer->GetRow(1), cells);
}

TEST_F(DoubleClick, TypedCommentStopsWhereTheRowWouldPass1023Bytes) {
    TypeValidEntry();
    Dlg().m_pEditComment->setText(QString(988, QLatin1Char('a')));
    ASSERT_EQ(Dlg().m_pEditComment->text().size(), 988);
    Type(Dlg().m_pEditComment, "あ");  // 990 bytes: the row is full
    Type(Dlg().m_pEditComment, "b");
    Type(Dlg().m_pEditComment, "い");
    EXPECT_EQ(Dlg().m_pEditComment->text(), QString(988, QLatin1Char('a')) + QStringLiteral("あ"));
    Click(Dlg().m_pBtnInsert);
    EXPECT_EQ(ValueBytes(Dlg().m_pListTimer->GetRow(0)), kListValueLimit);
}

TEST_F(DoubleClick, CommentOfARowThatGrewElsewhereIsKeptAndOnlyShrinks) {
    TypeValidEntry();
    const QString szFull = QString(1023 - kTypedEntryBytes, QLatin1Char('a'));
    Dlg().m_pEditComment->setText(szFull);
    ASSERT_EQ(Dlg().m_pEditComment->text(), szFull);
    // "月－金[毎]" takes 8 bytes more than "月": the row is 1031 bytes now.
    Click(Dlg().m_pBtnMonFri);
    EXPECT_EQ(Dlg().m_pEditComment->text(), szFull);
    QLineEdit* pEdit = Dlg().m_pEditComment;
    Type(pEdit, "b");
    EXPECT_EQ(pEdit->text(), szFull);
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    EXPECT_EQ(pEdit->text().size(), szFull.size() - 1);
    Type(pEdit, "b");  // 1031 - 1 + 1: still too long
    EXPECT_EQ(pEdit->text().size(), szFull.size() - 1);
    for (int i = 0; i < 8; ++i) QTest::keyClick(pEdit, Qt::Key_Backspace);
    Type(pEdit, "bc");  // back to 1023 bytes after "b"
    EXPECT_EQ(pEdit->text(), szFull.left(szFull.size() - 9) + QStringLiteral("b"));
}

}  // namespace
}  // namespace pelkam

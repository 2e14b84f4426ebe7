// The list's edits as the user makes them: each command undone and redone with its selection,
// the list's keys only while it has the focus, its rows on the clipboard and back, a drop, and
// the context menu's edits.
#include <string>
#include <vector>

#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QUndoStack>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include "tests/ui/editor_fixture.h"
#include "tests/ui/shown_window.h"

#include "platform/cp932.h"
#include "platform/profile.h"
#include "timer/list_file.h"

namespace pelkam {
namespace {

// Drives the window's timer list through buttons, keys, sent drag events, the clipboard and the
// context menu, then compares the rows, the selection and the undo history with what is wanted.
// Fill writes straight into the control and leaves the history empty, so a step counted afterwards
// comes from the command under test. Two derived fixtures run tables of cases, one for commands
// that succeed and one for pastes that are refused; the other tests follow longer sequences. Tests
// that insert or add a separator first type a valid entry into the editor, which is where an
// inserted row gets its cells.
class ListEditsTest : public EditorFixture {
  protected:
    // Rows named by cell 0 (the other cells "x"; "-" is a separator), then the selection.
    void Fill(const std::vector<std::string>& rows, const std::vector<int>& selected) {
        CTimerListCtrl& list = *TimerList();
        for (const std::string& sz : rows) {
            // Read before the insert, so n is the index of the new row: Fill appends and leaves
            // rows already there in front.
            const int n = list.GetRowCount();
            list.InsertRow(n);
            list.SetRow(n,
                        sz == "-" ? ListCells{"-"} : ListCells{sz, "x", "x", "x", "x", "x", "x"});
        }
        // Set last, because the indexes count rows that must exist by then.
        list.SetSelectedRows(selected);
    }
    // Reads column 0 alone; a test that cares about the other cells has to compare GetRow as well.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int n = 0; n < TimerList()->GetRowCount(); ++n)
            rows.push_back(TimerList()->GetCell(n, 0));
        return rows;
    }
    std::vector<int> Selected() { return TimerList()->GetSelectedRows(); }
    // A key pressed while the list has the focus.
    void PressInList(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        // Set again for each key, since a click on a button or typing in an edit may have moved
        // the focus in between.
        TimerList()->setFocus();
        QTest::keyClick(TimerList(), key, modifiers);
    }
    // Where a drop goes before row nBefore: the upper half of that row, or below the last one.
    QPoint DropPoint(int nBefore) {
        // The list must hold at least one row: the point below the end is worked out from the
        // bounds of the last one.
        CTimerListCtrl& list = *TimerList();
        if (nBefore < list.GetRowCount()) {
            const QRect rc = list.GetRowBounds(nBefore);
            // Two pixels under the top edge, well inside the upper half, so the drop means before
            // this row and not after it.
            return {rc.left() + 20, rc.top() + 2};
        }
        // Reached when nBefore equals the row count, for example 4 with four rows.
        return {20, list.GetRowBounds(list.GetRowCount() - 1).bottom() + 10};
    }
    // The selected rows dragged and dropped at pt, as a drag that the list began carries them.
    void DropSelected(const QPoint& pt) {
        CTimerListCtrl& list = *TimerList();
        // QAbstractItemModel::mimeData hands its object to the caller, so it is owned here and
        // outlives the three events that point to it.
        std::unique_ptr<QMimeData> pData(
            list.model()->mimeData(list.selectionModel()->selectedRows()));
        // A failed ASSERT leaves only this helper; the test that called it goes on and reports the
        // unchanged rows too.
        ASSERT_NE(pData, nullptr);
        Drop(pt, pData.get());
    }
    // As a drag goes: the drop reaches only a list that took the drag when it entered.
    void Drop(const QPoint& pt, const QMimeData* pData) {
        // The events go to the viewport, where a Qt scroll area receives its drags; pt is in the
        // viewport's coordinates.
        QWidget* pViewport = TimerList()->viewport();
        QDragEnterEvent enter(pt, Qt::MoveAction, pData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pViewport, &enter);
        QDragMoveEvent move(pt, Qt::MoveAction, pData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pViewport, &move);
        QDropEvent drop(QPointF(pt), Qt::MoveAction, pData, Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns after the event is handled, so the rows can be compared as soon as
        // Drop returns.
        QApplication::sendEvent(pViewport, &drop);
    }
    // count() includes steps that are undone but can still be redone; index() tells how many are
    // done at the moment.
    const QUndoStack& History() { return Dlg().GetListEdits().GetHistory(); }
    const QLabel* Band() { return Dlg().GetBatchProgress().GetLabel(); }
    QString Clipboard() { return QApplication::clipboard()->text(); }
};

// ---- Every command, undone and redone

struct StepCase {
    // Becomes part of the test's name, so it may hold only ASCII letters, digits and underscores
    // and must differ from the other cases'.
    const char* szName;
    std::vector<std::string> rows;
    // Row indexes in ascending order; this and wantSelected are compared with Selected() element
    // by element.
    std::vector<int> selected;
    // "insert", "separator", "delete", "up", "down": the buttons; "Delete", "Ctrl+Up",
    // "Ctrl+Down", "Ctrl+X", "Ctrl+V": the keys; "drop<n>": the selected rows dropped before
    // row n.
    std::string szCommand;
    std::vector<std::string> wantRows;
    std::vector<int> wantSelected;
    // The default lets cases that paste nothing leave out the last initializer.
    const char* szClipboard = "";  // for a paste
};

class ListSteps : public ListEditsTest, public ::testing::WithParamInterface<StepCase> {
  protected:
    // Turns the command's name into the input a user would give. Case matters: "delete" clicks the
    // button, "Delete" presses the key.
    void Run(const StepCase& c) {
        const std::string& sz = c.szCommand;
        if (sz == "insert") {
            Click(Button(IDC_INSERT));
        } else if (sz == "separator") {
            Click(Button(IDC_SEPARATOR));
        } else if (sz == "delete") {
            // Only the first selected row goes. With {1, 3}, r1 is removed, r2 takes its place and
            // is selected, and r3 stays selected while sliding from 3 to 2, which gives {1, 2}.
            Click(Button(IDC_DELETE));
        } else if (sz == "up" || sz == "down") {
            // The arrows move the first selected row alone: "up" with {1, 3} swaps r0 and r1, r3
            // stays where it is, and the selection becomes {0, 3}.
            Click(sz == "up" ? UpDown()->GetUpButton() : UpDown()->GetDownButton());
        } else if (sz == "Delete") {
            // NoModifier has to be given, as PressInList adds Ctrl by default.
            PressInList(Qt::Key_Delete, Qt::NoModifier);
        } else if (sz == "Ctrl+Up" || sz == "Ctrl+Down") {
            PressInList(sz == "Ctrl+Up" ? Qt::Key_Up : Qt::Key_Down);
        } else if (sz == "Ctrl+X") {
            // Unlike Delete, a cut takes all selected rows: {0, 2, 3} leaves r1 alone, and the
            // selection goes to the place of the first row taken, or to the last row left.
            PressInList(Qt::Key_X);
        } else if (sz == "Ctrl+V") {
            // Must come before the key, which reads the clipboard as it finds it.
            QApplication::clipboard()->setText(QString::fromUtf8(c.szClipboard));
            PressInList(Qt::Key_V);
        } else if (sz.starts_with("drop")) {
            // The number after "drop" counts rows as they stand before the move. For "drop2" with
            // {0, 2, 3}, the only undragged row before row 2 is r1, so the result is r1, r0, r2,
            // r3 with {1, 2, 3} selected.
            DropSelected(DropPoint(std::stoi(sz.substr(4))));
        } else {
            // A misspelt command in the table fails here and does not pass as a command that
            // changed nothing.
            ADD_FAILURE() << "no command " << sz;
        }
    }
};

TEST_P(ListSteps, UndoBringsBackTheRowsAndTheSelectionRedoTheChange) {
    const StepCase& c = GetParam();
    // The "insert" cases need it: the new row "月" is made from this entry.
    TypeValidEntry();
    Fill(c.rows, c.selected);
    Run(c);
    EXPECT_EQ(Rows(), c.wantRows);
    EXPECT_EQ(Selected(), c.wantSelected);
    // One step however many rows the command touched, so that a single undo brings all of them
    // back.
    EXPECT_EQ(History().count(), 1);

    PressInList(Qt::Key_Z);
    EXPECT_EQ(Rows(), c.rows) << "undone";
    EXPECT_EQ(Selected(), c.selected) << "undone";
    PressInList(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Rows(), c.wantRows) << "redone with Ctrl+Shift+Z";
    EXPECT_EQ(Selected(), c.wantSelected) << "redone with Ctrl+Shift+Z";
    // Undone a second time only to give Ctrl+Y something to redo; the test ends in the redone
    // state, which the loop below looks at.
    PressInList(Qt::Key_Z);
    PressInList(Qt::Key_Y);
    EXPECT_EQ(Rows(), c.wantRows) << "redone with Ctrl+Y";
    EXPECT_EQ(Selected(), c.wantSelected) << "redone with Ctrl+Y";
    // The cells come back too, not only the first.
    for (int n = 0; n < TimerList()->GetRowCount(); ++n) {
        const ListCells cells = TimerList()->GetRow(n);
        if (cells[0] == "-") {
            EXPECT_EQ(cells, ListCells{"-"}) << n;
        } else if (cells[0].starts_with("r")) {
            // Fill put "x" in the last cell too, so a restore that dropped cells would show here.
            // Inserted and pasted rows do not start with "r" and are passed over.
            EXPECT_EQ(cells[6], "x") << n;
        }
    }
}

// Each name holds the row's starting index, so an expected list shows at once which rows moved.
const std::vector<std::string> kFour = {"r0", "r1", "r2", "r3"};

// An insert or a separator goes before the first selected row and the selection moves along with
// its rows: with row 2 selected the new row becomes 2 and r2, still selected, is 3. With nothing
// selected, inserts and pastes go to the end. A paste differs in that it selects its own rows: two
// lines pasted before row 2 give {2, 3}.
INSTANTIATE_TEST_SUITE_P(
    Table, ListSteps,
    ::testing::Values(
        StepCase{"Insert", kFour, {2}, "insert", {"r0", "r1", "月", "r2", "r3"}, {3}},
        StepCase{"InsertAtTheEnd", kFour, {}, "insert", {"r0", "r1", "r2", "r3", "月"}, {}},
        StepCase{"Separator", kFour, {1, 2}, "separator", {"r0", "-", "r1", "r2", "r3"}, {2, 3}},
        StepCase{"DeleteButton", kFour, {1, 3}, "delete", {"r0", "r2", "r3"}, {1, 2}},
        StepCase{
            "DeleteKeyDoesWhatTheButtonDoes", kFour, {1, 3}, "Delete", {"r0", "r2", "r3"}, {1, 2}},
        StepCase{"DeleteKeyOnTheLastRowSelectsTheNewLast",
                 kFour,
                 {3},
                 "Delete",
                 {"r0", "r1", "r2"},
                 {2}},
        StepCase{"UpArrow", kFour, {1, 3}, "up", {"r1", "r0", "r2", "r3"}, {0, 3}},
        StepCase{"CtrlUpDoesWhatTheUpArrowDoes",
                 kFour,
                 {1, 3},
                 "Ctrl+Up",
                 {"r1", "r0", "r2", "r3"},
                 {0, 3}},
        StepCase{"DownArrow", kFour, {0}, "down", {"r1", "r0", "r2", "r3"}, {1}},
        StepCase{"CtrlDownDoesWhatTheDownArrowDoes",
                 {"r0", "-", "r2"},
                 {1},
                 "Ctrl+Down",
                 {"r0", "r2", "-"},
                 {2}},
        StepCase{"CutTakesEverySelectedRowInOneStep", kFour, {0, 2, 3}, "Ctrl+X", {"r1"}, {0}},
        StepCase{"CutSelectsTheRowThatTookTheirPlace", kFour, {1, 2}, "Ctrl+X", {"r0", "r3"}, {1}},
        StepCase{"PasteGoesBeforeTheFirstSelectedRowAndSelectsOnlyItsRows",
                 kFour,
                 {2, 3},
                 "Ctrl+V",
                 {"r0", "r1", "a", "-", "r2", "r3"},
                 {2, 3},
                 "a,,,,,,\n-\n"},
        StepCase{"PasteWithoutSelectionAppends",
                 kFour,
                 {},
                 "Ctrl+V",
                 {"r0", "r1", "r2", "r3", "b"},
                 {4},
                 "b,1,2,3,4,5,6"},
        StepCase{"DropMovesTheDraggedRowsToTheEnd",
                 kFour,
                 {0, 2},
                 "drop4",
                 {"r1", "r3", "r0", "r2"},
                 {2, 3}},
        StepCase{"DropMovesARowToTheTop", kFour, {3}, "drop0", {"r3", "r0", "r1", "r2"}, {0}},
        StepCase{"DropBetweenTheDraggedRows",
                 kFour,
                 {0, 2, 3},
                 "drop2",
                 {"r1", "r0", "r2", "r3"},
                 {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.szName); });

// ---- The history's edges

TEST_F(ListEditsTest, StepsAreUndoneLastFirstAndANewStepEndsTheRedo) {
    TypeValidEntry();
    Fill(kFour, {1});
    Click(Button(IDC_DELETE));     // r0 r2 r3, r2 selected
    // Needs no new selection: the delete left r2 selected in the place of r1, and this moves it
    // below r3.
    PressInList(Qt::Key_Down);     // r0 r3 r2
    Click(Button(IDC_SEPARATOR));  // above the moved row
    ASSERT_EQ(Rows(), (std::vector<std::string>{"r0", "r3", "-", "r2"}));
    PressInList(Qt::Key_Z);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"r0", "r3", "r2"}));
    PressInList(Qt::Key_Z);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"r0", "r2", "r3"}));
    PressInList(Qt::Key_Z);
    EXPECT_EQ(Rows(), kFour);
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    // The history is at its start, so the key must leave the rows as they are.
    PressInList(Qt::Key_Z);  // nothing more to undo
    EXPECT_EQ(Rows(), kFour);
    PressInList(Qt::Key_Y);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"r0", "r2", "r3"}));
    // One of three steps is done at this point, so the new step replaces the two undone ones. It
    // goes before r2, which the redone delete left selected.
    Click(Button(IDC_INSERT));  // the moves undone are gone for good
    PressInList(Qt::Key_Y);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"r0", "月", "r2", "r3"}));
    EXPECT_FALSE(History().canRedo());
}

TEST_F(ListEditsTest, ArrowsOnTheEndsAndMovesWithoutSelectionMakeNoStep) {
    Fill(kFour, {0});
    // Row 0 has nothing above it and row 3 nothing below it, so neither key can move anything.
    PressInList(Qt::Key_Up);
    TimerList()->SetSelectedRows({3});
    PressInList(Qt::Key_Down);
    TimerList()->SetSelectedRows({});
    PressInList(Qt::Key_Down);
    PressInList(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(Rows(), kFour);
    // An empty step would cost the user an undo that changes nothing to be seen.
    EXPECT_EQ(History().count(), 0);
}

TEST_F(ListEditsTest, CtrlASelectsEveryRowAndIsNoStep) {
    Fill(kFour, {1});
    PressInList(Qt::Key_A);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3}));
    // Selecting alone is not recorded; the history keeps a selection only along with a change of
    // the rows.
    EXPECT_EQ(History().count(), 0);
}

TEST_F(ListEditsTest, NothingChangesTheRowsWhileABatchSendsThem) {
    TypeValidEntry();
    Fill(kFour, {1});
    Click(Button(IDC_INSERT));
    Click(Button(IDC_INSERT));
    // Leaves two steps in the history with one of them done, so index() is 1.
    PressInList(Qt::Key_Z);  // one step to undo and one to redo
    const std::vector<std::string> rows = Rows();
    // A line that a paste would accept, so that only the batch can be what stops it.
    QApplication::clipboard()->setText(QStringLiteral("p,,,,,,"));
    Dlg().EnableBatchWindow(false);
    CListEdits& edits = Dlg().GetListEdits();
    // What the window's keys and menu would run, called as they are, in case input got through.
    edits.Undo();
    edits.Redo();
    edits.Cut();
    edits.Paste();
    edits.MoveRows({0}, 3);
    for (QAction* pAction : edits.MenuActions()) {
        EXPECT_FALSE(pAction->isEnabled()) << pAction->text().toStdString();
        // QAction::trigger does nothing on a disabled action; the rows below confirm that.
        pAction->trigger();
    }
    EXPECT_EQ(Rows(), rows);
    // A cut, paste or move let through would have pushed a step and raised the index to 2.
    EXPECT_EQ(History().index(), 1);
    Dlg().EnableBatchWindow(true);
    PressInList(Qt::Key_Z);
    // The step still done was the first insert, so one undo leads back to the four rows.
    EXPECT_EQ(Rows(), kFour) << "the history is there again after the batch";
}

// ---- The keys belong to the list only while it has the focus

TEST_F(ListEditsTest, AnEditKeepsItsOwnUndoCopyPasteAndDelete) {
    TypeValidEntry();
    Fill(kFour, {1});
    Click(Button(IDC_INSERT));  // a step the list could undo
    const std::vector<std::string> rows = Rows();
    QLineEdit* pComment = Edit(IDC_COMMENT);
    Type(pComment, "ab");
    QTest::keyClick(pComment, Qt::Key_Z, Qt::ControlModifier);
    // Compared with NE because how many letters one undo of the edit takes back does not matter
    // here, only that the edit acted.
    EXPECT_NE(pComment->text(), QStringLiteral("ab")) << "the edit's own undo";

    pComment->setText(QStringLiteral("xyz"));
    // setText leaves the cursor at the end, where Delete would have nothing to remove.
    pComment->setCursorPosition(0);
    QTest::keyClick(pComment, Qt::Key_Delete);
    EXPECT_EQ(pComment->text(), QStringLiteral("yz"));

    pComment->selectAll();
    QTest::keyClick(pComment, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), QStringLiteral("yz"));

    // Seven cells, a row the list would take: had the list got the key, Rows() would show a "c"
    // below.
    QApplication::clipboard()->setText(QStringLiteral("c,,,,,,"));
    pComment->selectAll();
    QTest::keyClick(pComment, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pComment->text(), QStringLiteral("c，，，，，，")) << "through the comment filter";

    // In the list these two keys would select every row and move the selected one up; the checks
    // that follow would show either.
    QTest::keyClick(pComment, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Edit(IDC_CHANNEL), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Rows(), rows);
    // The insert before row 1 pushed the selected r1 down to row 2.
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    EXPECT_EQ(History().count(), 1);
    EXPECT_TRUE(History().canUndo());
}

// ---- The clipboard

TEST_F(ListEditsTest, CopyPutsTheSelectedRowsAsTheListFilesRowTextInUtf8) {
    // Between them the rows have an empty comment, a separator, half-width kana and a full-width
    // comma; the last row stays unselected and must not be copied.
    const ListCells rows[] = {
        {"月[毎]", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""},
        {"-"},
        {"火[一週間後]", "7:05", "8:00", "BS5", "３倍", "ﾋﾞｸﾀｰ2[B]", "映画，前編"},
        {"水", "1:00", "2:00", "3", "標準", "ﾋﾞｸﾀｰ1[A]", "選ばれていない"},
    };
    CTimerListCtrl& list = *TimerList();
    for (const ListCells& cells : rows) {
        list.InsertRow(list.GetRowCount());
        list.SetRow(list.GetRowCount() - 1, cells);
    }
    list.SetSelectedRows({0, 1, 2});
    PressInList(Qt::Key_C);
    // An empty comment still leaves its comma at the end of the line, a separator is a lone dash,
    // and the last row ends with a newline too.
    const QString szWant = QStringLiteral(
        "月[毎],21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A],\n"
        "-\n"
        "火[一週間後],7:05,8:00,BS5,３倍,ﾋﾞｸﾀｰ2[B],映画，前編\n");
    EXPECT_EQ(Clipboard(), szWant);
    const QMimeData* pData = QApplication::clipboard()->mimeData();
    ASSERT_NE(pData, nullptr);
    // The raw bytes are compared as well, since other programs read them and not Qt's decoded
    // text.
    EXPECT_EQ(pData->data(QStringLiteral("text/plain")), szWant.toUtf8());
    EXPECT_EQ(History().count(), 0);

    // Line by line, what the list file holds for those rows.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(SaveListFile(dir.path().toStdString(), list, 0).bOk);
    CProfile file;
    ASSERT_TRUE(file.Load(dir.path().toStdString(), kListFileName).bOk);
    // Without SkipEmptyParts the final newline would add an empty fourth line that has no key in
    // the file.
    const QStringList lines = szWant.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size(); ++i) {
        // The file holds CP932, so its value is converted before it is compared with the
        // clipboard's text.
        EXPECT_EQ(lines[i].toStdString(), Cp932ToUtf8(file.GetString(kListSection, ListKey(i))))
            << i;
    }

    // Into another window, whole.
    CMainDlg other(nullptr, MainFiles{"/nonexistent/pelkam-test-dir"});
    other.SetUpControls();
    other.show();
    CTimerListCtrl& otherList = testing::TimerList(other);
    other.activateWindow();
    // Activation may arrive later than the call; the key is sent only once the window can hold the
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    otherList.setFocus();
    QTest::keyClick(&otherList, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(otherList.GetRowCount(), 3);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(otherList.GetRow(n), list.GetRow(n)) << n;
}

struct RefusedPaste {
    const char* szName;
    const char* szClipboard;
    const char* szBand;
};

// A class of its own because a parameterized fixture has one parameter type.
class RefusedPastes : public ListEditsTest, public ::testing::WithParamInterface<RefusedPaste> {};

TEST_P(RefusedPastes, InsertNothingAndSayWhyInTheBandUntilTheListChanges) {
    const RefusedPaste& c = GetParam();
    // Not for the paste but for the insert at the end, which needs an entry to make its row from.
    TypeValidEntry();
    Fill(kFour, {1});
    QApplication::clipboard()->setText(QString::fromUtf8(c.szClipboard));
    PressInList(Qt::Key_V);
    // All or nothing: a good first line is not inserted when a later one is bad.
    EXPECT_EQ(Rows(), kFour);
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    EXPECT_EQ(History().count(), 0);
    EXPECT_TRUE(Band()->isVisible());
    EXPECT_EQ(Band()->accessibleName(), QString::fromUtf8(c.szBand));
    EXPECT_TRUE(Band()->toolTip().contains(QStringLiteral("ｾﾊﾟﾚｰﾀ"))) << "what a line must be";
    // Only one case takes the picture, as all of them would write to the same file name.
    if (std::string(c.szName) == "AGoodRowThenABadOne")
        testing::SaveShot(Dlg(), "paste_refused.png");
    // Told like the other words there: until the list changes.
    Click(Button(IDC_INSERT));
    EXPECT_FALSE(Band()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedPastes,
    ::testing::Values(
        RefusedPaste{"NoComma", "ニュース", "貼り付けできません: 1行目"},
        RefusedPaste{"SixCells", "a,b,c,d,e,f", "貼り付けできません: 1行目"},
        RefusedPaste{"EightCellsACommaInTheComment", "a,b,c,d,e,f,g,h",
                     "貼り付けできません: 1行目"},
        RefusedPaste{"AGoodRowThenABadOne", "a,,,,,,\r\n月,21:00\r\n", "貼り付けできません: 2行目"},
        RefusedPaste{"BlankLinesCount", "a,,,,,,\n\n  \nbad\n", "貼り付けできません: 4行目"},
        RefusedPaste{"Empty", "", "貼り付けられる行がありません"},
        RefusedPaste{"OnlyBlanks", " \r\n\t\n", "貼り付けられる行がありません"}),
    [](const auto& info) { return std::string(info.param.szName); });

TEST_F(ListEditsTest, PastedCommentIsFilteredAndATooLongRowCutAsTheFileCutsIt) {
    // "月,21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A]," takes 33 bytes: 990 are left for the comment.
    const std::string szHead = "月,21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A],";
    // The single-byte "x" makes the room end inside a character: each "あ" takes two bytes in
    // CP932, 1 + 2 * 494 = 989, and one more would need 991 of the 990.
    std::string szLong = "x";
    for (int i = 0; i < 600; ++i) szLong += "あ";
    QApplication::clipboard()->setText(
        QString::fromStdString(szHead + "ニュース😀€\n" + szHead + szLong + "\n"));
    PressInList(Qt::Key_V);
    ASSERT_EQ(TimerList()->GetRowCount(), 2);
    // CP932 has neither the emoji nor the euro sign, so both are dropped and the rest of the
    // comment stays.
    EXPECT_EQ(TimerList()->GetCell(0, kCommentColumn), "ニュース");
    const std::string szKept = TimerList()->GetCell(1, kCommentColumn);
    // The cell is UTF-8, where "あ" takes three bytes, hence 494 * 3 here against 494 * 2 in the
    // file.
    EXPECT_EQ(szKept, szLong.substr(0, 1 + 494 * 3));  // "x" and 494 "あ": 989 bytes
    // 33 bytes of head and 989 of comment make 1022; the one byte left over cannot hold half a
    // character.
    EXPECT_EQ(FormatListValue(TimerList()->GetRow(1)).size(), kListValueLimit - 1);
    // What a save and a restart give back is what the list shows.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(SaveListFile(dir.path().toStdString(), *TimerList(), 0).bOk);
    CMemoryListModel loaded;
    int nKeys = 0;
    ASSERT_TRUE(LoadListFile(dir.path().toStdString(), loaded, &nKeys).bOk);
    ASSERT_EQ(loaded.GetRowCount(), 2);
    // Equal rows show that the cut was made at the paste and that saving takes away nothing more.
    for (int n = 0; n < 2; ++n) EXPECT_EQ(loaded.GetRow(n), TimerList()->GetRow(n)) << n;
}

// ---- Drops

TEST_F(ListEditsTest, ADropWhereTheRowsStandOrFromElsewhereChangesNothing) {
    Fill(kFour, {1, 2});
    // Before row 1 is where the dragged rows 1 and 2 begin, and before row 3 is where they end, so
    // both drops keep the order.
    DropSelected(DropPoint(1));
    DropSelected(DropPoint(3));
    EXPECT_EQ(Rows(), kFour);
    EXPECT_EQ(History().count(), 0);

    // Text from another program, and rows of another list, are no rows of this one.
    QMimeData text;
    // Good row text, which Ctrl+V would accept, so the drop is refused for where it comes from and
    // not for its content.
    text.setText(QStringLiteral("a,,,,,,\n"));
    Drop(DropPoint(0), &text);
    CTimerListCtrl otherList;
    // The column is needed first: without one the row has no cell to select, and there would be
    // nothing to drag.
    otherList.InsertColumn(0, QStringLiteral("曜日"), Qt::AlignLeft, 50);
    otherList.InsertRow(0);
    otherList.SetSelected(0, true);
    // The same kind of control makes this data, and its row 0 exists in the target too, so a row
    // number alone could not tell the two lists apart.
    std::unique_ptr<QMimeData> pOther(
        otherList.model()->mimeData(otherList.selectionModel()->selectedRows()));
    Drop(DropPoint(0), pOther.get());
    EXPECT_EQ(Rows(), kFour);
    EXPECT_EQ(History().count(), 0);
}

// ---- The context menu

TEST_F(ListEditsTest, ContextMenuOffersTheEditsWithTheirKeysAndActsOnTheListFromAnEdit) {
    Fill(kFour, {1});
    // The focus starts outside the list, to show that the menu's edits do not depend on it as the
    // keys do.
    Edit(IDC_START_HOUR)->setFocus();
    const QStringList wantItems = {QStringLiteral("元に戻す"), QStringLiteral("やり直し"),
                                   QStringLiteral("切り取り"), QStringLiteral("コピー"),
                                   QStringLiteral("貼り付け"), QStringLiteral("削除")};
    const QStringList wantKeys = {QStringLiteral("Ctrl+Z"), QStringLiteral("Ctrl+Shift+Z"),
                                  QStringLiteral("Ctrl+X"), QStringLiteral("Ctrl+C"),
                                  QStringLiteral("Ctrl+V"), QStringLiteral("Del")};
    // Opens the menu, checks its edits and chooses szItem.
    const auto choose = [&](const QString& szItem) {
        // Set only at the end of the inner function: a failed ASSERT there returns early, and the
        // check after the menu then fails as well.
        bool bChosen = false;
        const int nMenus = testing::WhileShown<QMenu>(
            [&] {
                QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                        Dlg().mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(&Dlg(), &event);
            },
            [&](QMenu& menu) {
                QStringList items, keys;
                QAction* pChosen = nullptr;
                for (QAction* pAction : menu.actions()) {
                    // Other entries are skipped, so the comparison holds the edits to their order
                    // without fixing the rest of the menu.
                    if (!wantItems.contains(pAction->text())) continue;
                    items << pAction->text();
                    keys << pAction->shortcut().toString(QKeySequence::NativeText);
                    EXPECT_TRUE(pAction->isShortcutVisibleInContextMenu());
                    if (pAction->text() == szItem) pChosen = pAction;
                }
                EXPECT_EQ(items, wantItems);
                EXPECT_EQ(keys, wantKeys);
                // What it has had before stays, first.
                EXPECT_EQ(menu.actions().value(1)->text(), QStringLiteral("予約の予定"));
                if (szItem == QStringLiteral("元に戻す"))
                    testing::SaveShot(menu, "list_edit_menu.png");
                ASSERT_NE(pChosen, nullptr) << szItem.toStdString();
                // Checked before trigger(), which would silently do nothing on a disabled action.
                ASSERT_TRUE(pChosen->isEnabled()) << szItem.toStdString();
                pChosen->trigger();
                bChosen = true;
            });
        EXPECT_EQ(nMenus, 1);
        EXPECT_TRUE(bChosen) << szItem.toStdString();
    };
    choose(QStringLiteral("コピー"));
    EXPECT_EQ(Clipboard(), QStringLiteral("r1,x,x,x,x,x,x\n"));
    choose(QStringLiteral("切り取り"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"r0", "r2", "r3"}));
    choose(QStringLiteral("元に戻す"));
    EXPECT_EQ(Rows(), kFour);
    choose(QStringLiteral("やり直し"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"r0", "r2", "r3"}));
    // The redone cut left row 1 selected, so r1 returns to its old place before r2 and the four
    // rows are whole again.
    choose(QStringLiteral("貼り付け"));
    EXPECT_EQ(Rows(), kFour);
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    // Takes out the r1 just pasted, since a paste selects the rows it adds.
    choose(QStringLiteral("削除"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"r0", "r2", "r3"}));
    // None of them took the focus from the edit into the list (the window's focus child is what
    // gets the focus back once the menu is gone).
    EXPECT_EQ(Dlg().focusWidget(), Edit(IDC_START_HOUR));
}

}  // namespace
}  // namespace pelkam

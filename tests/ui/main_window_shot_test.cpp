// A picture of the main window with a filled list, saved in the build folder for people to look
// at; the test checks the pixels that matter.
#include <QtGui/QImage>

#include "tests/ui/editor_fixture.h"
#include "tests/ui/pixels.h"
#include "tests/ui/shown_window.h"

namespace pelkam {
namespace {

class MainWindowShot : public EditorFixture {
  protected:
    void FillList();
};

void MainWindowShot::FillList() {
    CTimerListCtrl& list = *TimerList();
    const char* samples[kListColumns - 1] = {"WWWWWWWWWW", "WWWWW", "WWWWW",
                                             "WWWWW",      "WWWW",  "WWWWWWW"};
    int nUsed = 0;
    for (int i = 0; i < kListColumns - 1; ++i) {
        list.SetColumnWidth(i, list.GetStringWidth(QString::fromLatin1(samples[i])));
        nUsed += list.GetColumnWidth(i);
    }
    list.SetColumnWidth(6, list.viewport()->width() - nUsed);
    const ListCells rows[] = {
        {"月[毎]", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", "ニュース"},
        {"日－土[毎]", "7:00", "7:30", "4", "標準", "ﾋﾞｸﾀｰ1[A]", "朝のドラマ"},
        {"-", "", "", "", "", "", ""},
        {"水", "23:00", "NG 0:30", "BS5", "３倍", "ﾋﾞｸﾀｰ2[B]", "深夜映画"},
        {"金[一週間後]", "19:00", "20:54", "8", "３倍", "ﾋﾞｸﾀｰ1[B]",
         "とても長いコメントは列の幅に収まらないので省略記号で終わる、その先は見えない"},
    };
    for (const ListCells& cells : rows) {
        const int n = list.GetRowCount();
        list.InsertRow(n);
        list.SetRow(n, cells);
    }
}

TEST_F(MainWindowShot, FilledListWithSelectionNgRowAndAbbreviatedComment) {
    CMainDlg& d = Dlg();
    CTimerListCtrl& list = *TimerList();
    FillList();
    list.SetSelected(1, true);
    TypeValidEntry();
    Edit(IDC_COMMENT)->setText(QStringLiteral("ニュース"));

    testing::SaveShot(d, "main_dlg_list.png");

    // Check the list in its own pixels: highlight on row 1, red text in row 3.
    const QImage img = list.viewport()->grab().toImage();
    const QRect rcSelected = list.GetRowBounds(1);
    EXPECT_EQ(img.pixelColor(rcSelected.left() + 2, rcSelected.center().y()),
              list.palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_GT(testing::RedPixels(img, list.GetRowBounds(3)), 50);
    // The last comment does not fit: its text ends before the column's right edge.
    const CellText cell = FitCellText(list.GetCell(4, 6), list.GetColumnWidth(6), [&](auto& sz) {
        return list.GetStringWidth(QString::fromStdString(sz));
    });
    EXPECT_TRUE(cell.bEllipsis);
}

TEST_F(MainWindowShot, RunningBatchKeepsTheLookHighlightsTheRowsAndMarksTheOneBeingSent) {
    CMainDlg& d = Dlg();
    CTimerListCtrl& list = *TimerList();
    FillList();
    for (int n : {0, 3, 4}) list.SetSelected(n, true);
    TypeValidEntry();  // so that the editor's own Send and Insert are not greyed either
    const QString szTitle = d.windowTitle();
    const QImage editorBefore = Tab()->grab().toImage();
    d.EnableBatchWindow(false);
    d.OnBatchRow(3, true, 1);
    EXPECT_EQ(d.windowTitle(), szTitle + QStringLiteral(" - 送信中 4行目 (残り1行)"));
    auto* pProgress = d.GetBatchProgress().GetLabel();
    ASSERT_NE(pProgress, nullptr);
    EXPECT_TRUE(pProgress->isVisible());
    EXPECT_EQ(pProgress->text(), QStringLiteral("送信中 4行目 (残り1行)"));
    // Between the list's "送信" and "挿入", touching neither.
    EXPECT_FALSE(pProgress->geometry().intersects(Button(IDC_SEND_LIST)->geometry()));
    EXPECT_FALSE(pProgress->geometry().intersects(Button(IDC_INSERT)->geometry()));
    testing::SaveShot(d, "main_dlg_batch.png");

    // Only the list's Send button is greyed; the editor looks as it did before the batch.
    EXPECT_FALSE(Button(IDC_SEND_LIST)->isEnabled());
    EXPECT_TRUE(Tab()->grab().toImage() == editorBefore);

    // The rows still to be sent are highlighted; the row being sent is framed too.
    const QImage img = list.viewport()->grab().toImage();
    const QPalette& pal = list.palette();
    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    auto margin = [&](int nRow, int dx) {
        const QRect rc = list.GetRowBounds(nRow);
        return img.pixelColor(rc.left() + dx, rc.center().y());
    };
    EXPECT_EQ(margin(0, 3), highlight);
    EXPECT_EQ(margin(4, 3), highlight);
    EXPECT_EQ(margin(3, 3), highlight);
    EXPECT_EQ(margin(1, 3), pal.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(margin(3, 1), QColor(255, 0, 0));  // the frame, in the red of an "NG " row
    EXPECT_EQ(margin(0, 1), highlight);
    EXPECT_GT(testing::RedPixels(img, list.GetRowBounds(3)), 50);

    d.EnableBatchWindow(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Button(IDC_SEND_LIST)->isEnabled());
    EXPECT_EQ(list.GetMarkedRow(), -1);
    EXPECT_EQ(d.windowTitle(), szTitle);
    EXPECT_FALSE(pProgress->isVisible());

    // A second batch shows itself after the title the window has now, and leaves that one.
    const QString szNewTitle = szTitle + QStringLiteral(" (2)");
    d.setWindowTitle(szNewTitle);
    d.EnableBatchWindow(false);
    d.OnBatchRow(4, true, 0);
    EXPECT_EQ(d.windowTitle(), szNewTitle + QStringLiteral(" - 送信中 5行目 (残り0行)"));
    d.EnableBatchWindow(true);
    EXPECT_EQ(d.windowTitle(), szNewTitle);
}

}  // namespace
}  // namespace pelkam

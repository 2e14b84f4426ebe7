// The timer list as a row store and as drawn pixels.
#include "ui/widgets/timer_list_ctrl.h"

#include <gtest/gtest.h>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>

#include <algorithm>
#include <memory>
#include <utility>

#include "tests/ui/pixels.h"

namespace pelkam {
namespace {

// The pixel tests compute column edges from these widths: column 1 covers 90 to 139 and column 6
// starts at 360, counted from the row's left edge. Their sum, 460, stays below the 520 pixels that
// MakeList gives the list.
const int kWidths[kListColumns] = {90, 50, 70, 40, 40, 70, 100};

// The list comes back without rows and not yet shown; tests of the stored data use it like that,
// and ListPixels fills and shows it.
std::unique_ptr<CTimerListCtrl> MakeList() {
    auto pList = std::make_unique<CTimerListCtrl>();
    const char* titles[kListColumns] = {"曜日", "開始", "終了", "CH", "ﾓｰﾄﾞ", "ﾒｰｶ", "ｺﾒﾝﾄ"};
    for (int i = 0; i < kListColumns; ++i) {
        const bool bRight = i >= 1 && i <= 3;
        pList->InsertColumn(i, QString::fromUtf8(titles[i]),
                            bRight ? Qt::AlignRight : Qt::AlignLeft, kWidths[i]);
    }
    pList->resize(520, 240);
    return pList;
}

// Appends at the end: the row count before the insertion is the new row's index, and the row has
// to exist before its cells are set.
void AddRow(CTimerListCtrl& list, const ListCells& cells) {
    const int n = list.GetRowCount();
    list.InsertRow(n);
    for (int i = 0; i < kListColumns; ++i) list.SetCell(n, i, cells[i]);
}

TEST(TimerListCtrl, WorksAsTheListModelOfItsRows) {
    auto pList = MakeList();
    AddRow(*pList, {"月[毎]", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", "ニュース"});
    AddRow(*pList, {"-", "", "", "", "", "", ""});
    // Inserting at the top moves the two earlier rows to 1 and 2, so the selection below falls on
    // the "-" row.
    pList->InsertRow(0);
    pList->SetCell(0, 0, "日－土");
    pList->SetSelected(2, true);
    ASSERT_EQ(pList->GetRowCount(), 3);
    EXPECT_EQ(pList->GetCell(0, 0), "日－土");
    EXPECT_EQ(pList->GetCell(1, 6), "ニュース");
    EXPECT_EQ(pList->GetCell(2, 0), "-");
    EXPECT_FALSE(pList->IsSelected(0));
    EXPECT_TRUE(pList->IsSelected(2));
    pList->RemoveRow(0);
    EXPECT_EQ(pList->GetCell(0, 0), "月[毎]");
    // The selection belongs to the row and not to its index: the "-" row was selected as row 2 and
    // is now row 1.
    EXPECT_TRUE(pList->IsSelected(1));
    EXPECT_EQ(pList->GetCell(5, 0), "");  // no such row
}

TEST(TimerListCtrl, ColumnWidthsAreThePixelsSet) {
    auto pList = MakeList();
    for (int i = 0; i < kListColumns; ++i) EXPECT_EQ(pList->GetColumnWidth(i), kWidths[i]);
    // Column 6 is the last one. Stretched to fill the list it would keep neither its 100 pixels
    // nor these 123.
    pList->SetColumnWidth(6, 123);
    EXPECT_EQ(pList->GetColumnWidth(6), 123);
    EXPECT_EQ(pList->GetColumnAlignment(2), Qt::AlignRight);
    EXPECT_EQ(pList->GetColumnAlignment(4), Qt::AlignLeft);
}

// Renders the list's rows as the screen shows them.
class ListPixels : public ::testing::Test {
  protected:
    // The rows form the cases of the drawing tests: 0 is plain, 1 is plain and selected, 2 has "NG
    // " in the end time, 3 has the same and is selected, and 4 has "NG" with no space after it.
    void SetUp() override {
        m_pList = MakeList();
        AddRow(*m_pList, {"月", "1:00", "2:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
        AddRow(*m_pList, {"火", "1:00", "2:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
        AddRow(*m_pList, {"水", "1:00", "NG 2:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
        AddRow(*m_pList, {"木", "1:00", "NG 2:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
        AddRow(*m_pList, {"金", "1:00", "NG2:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
        m_pList->SetSelected(1, true);
        m_pList->SetSelected(3, true);
        m_pList->show();
    }
    // Only the viewport is grabbed, so the header is not in the picture and row bounds serve as
    // picture coordinates.
    QImage Grab() { return m_pList->viewport()->grab().toImage(); }
    // The colour of the row's left margin, where no text is drawn.
    QColor Background(const QImage& img, int nRow) {
        const QRect rc = m_pList->GetRowBounds(nRow);
        return img.pixelColor(rc.left() + 2, rc.center().y());
    }
    // Pixels of the row that are clearly red and not grey.
    int RedPixels(const QImage& img, int nRow) {
        return testing::RedPixels(img, m_pList->GetRowBounds(nRow));
    }
    std::unique_ptr<CTimerListCtrl> m_pList;
};

TEST_F(ListPixels, SelectedRowsAreHighlightedOthersOnTheListBackground) {
    const QImage img = Grab();
    const QPalette& pal = m_pList->palette();
    EXPECT_EQ(Background(img, 0), pal.color(QPalette::Active, QPalette::Base));
    // The highlight is expected in its Active colour although this test never activates the
    // window.
    EXPECT_EQ(Background(img, 1), pal.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(Background(img, 3), pal.color(QPalette::Active, QPalette::Highlight));
}

TEST_F(ListPixels, NgRowIsRedAlsoWhenSelectedButNotWithoutTheSpace) {
    const QImage img = Grab();
    EXPECT_EQ(RedPixels(img, 0), 0);
    // The number of red pixels depends on the font's glyphs, so the test asks for a clear amount
    // and not an exact count.
    EXPECT_GT(RedPixels(img, 2), 20);
    EXPECT_GT(RedPixels(img, 3), 20);
    EXPECT_EQ(RedPixels(img, 4), 0);
}

TEST_F(ListPixels, DisabledListDrawsEveryRowOnButtonFace) {
    m_pList->setEnabled(false);
    const QImage img = Grab();
    // The Active group is named because the palette of a disabled widget would otherwise answer
    // with its Disabled colours. Row 1 is still selected, so this also shows that button face
    // replaces the highlight.
    const QColor face = m_pList->palette().color(QPalette::Active, QPalette::Button);
    EXPECT_EQ(Background(img, 0), face);
    EXPECT_EQ(Background(img, 1), face);
}

// The rightmost column of the row whose pixel differs from the row's background, within [x0, x1).
int RightmostInk(const QImage& img, const QRect& rc, int x0, int x1) {
    // The row's own margin gives the background, so selected rows can be measured too. A range
    // without ink gives -1, which fails the lower bounds in the test below.
    const QColor bg = img.pixelColor(rc.left() + 2, rc.center().y());
    for (int x = x1 - 1; x >= x0; --x)
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            if (img.pixelColor(x, y) != bg) return x;
    return -1;
}
int LeftmostInk(const QImage& img, const QRect& rc, int x0, int x1) {
    const QColor bg = img.pixelColor(rc.left() + 2, rc.center().y());
    for (int x = x0; x < x1; ++x)
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            if (img.pixelColor(x, y) != bg) return x;
    return -1;
}

TEST_F(ListPixels, RightColumnEndsSixPixelsBeforeItsEdgeAndEllipsisStartsAtSix) {
    m_pList->SetCell(0, 1, "23:30");
    // Twenty characters cannot fit in the 100 pixels of column 6, so the cell is drawn in its
    // shortened form.
    m_pList->SetCell(0, 6, "とても長いコメントなので列に入りきらない");
    const QImage img = Grab();
    const QRect rc = m_pList->GetRowBounds(0);
    const int x1 = rc.left() + kWidths[0];  // column 1 starts here
    const int nRight = RightmostInk(img, rc, x1, x1 + kWidths[1]);
    // With the row at x = 0, column 1 ends before 140 and its last ink must lie from 131 to 133.
    // The spare pixels allow for blank space at the side of a glyph.
    EXPECT_LE(nRight, x1 + kWidths[1] - 6 - 1);
    EXPECT_GE(nRight, x1 + kWidths[1] - 6 - 3);
    int x6 = rc.left();
    for (int i = 0; i < 6; ++i) x6 += kWidths[i];
    const int nLeft = LeftmostInk(img, rc, x6, x6 + kWidths[6]);
    EXPECT_GE(nLeft, x6 + 6);
    EXPECT_LE(nLeft, x6 + 8);
}

// Where the pixels inside rc differ from the colour each line has at rc's left edge, from the
// first such column to the last; {-1, -1} when there are none.
std::pair<int, int> InkSpan(const QImage& img, const QRect& rc) {
    // Each line is compared with its own left pixel, so a header shaded from top to bottom does
    // not count as ink.
    int nLeft = -1, nRight = -1;
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
        const QColor bg = img.pixelColor(rc.left(), y);
        for (int x = rc.left() + 1; x <= rc.right(); ++x) {
            if (img.pixelColor(x, y) == bg) continue;
            if (nLeft == -1 || x < nLeft) nLeft = x;
            nRight = std::max(nRight, x);
        }
    }
    return {nLeft, nRight};
}

TEST_F(ListPixels, HeadersKeepTheMarginsOfTheirCells) {
    // Each cell of row 0 holds its column's title, so its text and the header's line up exactly
    // when both keep the same margins.
    for (int i = 0; i < kListColumns; ++i)
        m_pList->SetCell(0, i, m_pList->headerItem()->text(i).toStdString());
    const QImage cells = Grab();
    const QImage headers = m_pList->header()->grab().toImage();
    const QRect rcRow = m_pList->GetRowBounds(0);
    for (int i = 0; i < kListColumns; ++i) {
        SCOPED_TRACE(i);
        // One x serves both pictures, because the header's sections and the viewport's columns
        // share their horizontal origin.
        const int x = m_pList->header()->sectionViewportPosition(i);
        // The section's own edges (the separator line) and the row's focus frame stay out.
        const auto header = InkSpan(headers, QRect(x + 1, 2, kWidths[i] - 3, headers.height() - 4));
        // For column 1, at x = 90 and 50 wide, this looks at 91 to 137, leaving out one pixel on
        // the left and two on the right.
        const auto cell =
            InkSpan(cells, QRect(x + 1, rcRow.top() + 2, kWidths[i] - 3, rcRow.height() - 4));
        // Without this check, a header and a cell that were both blank would agree at -1 and pass.
        ASSERT_NE(cell.first, -1);
        EXPECT_NEAR(header.first, cell.first, 1);
        EXPECT_NEAR(header.second, cell.second, 1);
    }
}

TEST_F(ListPixels, FocusRectangleOnlyWhileTheListHasFocus) {
    // NoUpdate makes row 0 current without selecting it, so its background stays the plain one.
    m_pList->setCurrentItem(m_pList->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    m_pList->activateWindow();
    m_pList->setFocus();
    // Activation by the window system may arrive later, and a widget has focus only in the active
    // window, so the test waits up to two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pList->hasFocus(); }, 2000));
    const QRect rc = m_pList->GetRowBounds(0);
    // Counts the pixels on the row's bottom line that differ from its background, over 30 columns
    // clear of the left corner. More than 5 is enough, so a dotted frame passes as well.
    auto edgeInk = [&](const QImage& img) {
        int n = 0;
        for (int x = rc.left() + 10; x < rc.left() + 40; ++x)
            if (img.pixelColor(x, rc.bottom()) != Background(img, 0)) ++n;
        return n;
    };
    EXPECT_GT(edgeInk(Grab()), 5);
    m_pList->clearFocus();
    // Row 0 is still the current item here; losing the focus alone must remove the frame.
    EXPECT_EQ(edgeInk(Grab()), 0);
}

}  // namespace
}  // namespace pelkam

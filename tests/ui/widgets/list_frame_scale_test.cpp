// The list's frame at device-pixel ratios 1, 1.25, 1.5 and 2 and at a font DPI of 144. The
// ratio is fixed when QApplication starts, so each case runs this program again as a child
// with the ratio's variable set, and the child looks at the main window's pixels.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QScrollBar>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/ui/shown_window.h"
#include "tests/ui/ui_fixture.h"
#include "tests/ui/window_child.h"
#include "ui/widgets/timer_list_ctrl.h"

namespace pelkam {
namespace {

// Set only in the child; holds the ratio the child must find.
constexpr char kRatioVar[] = "PELKAM_TEST_FRAME_RATIO";
// Set only in the child that saves the picture of the window.
constexpr char kShotVar[] = "PELKAM_TEST_FRAME_SHOT";

struct ScaleCase {
    const char* szName;
    const char* szVar;  // QT_SCALE_FACTOR or QT_FONT_DPI
    const char* szValue;
    double dRatio;       // the device-pixel ratio that this gives
    const char* szShot;  // picture of the window to save, or nullptr
};

const ScaleCase kScaleCases[] = {
    {"Scale100", "QT_SCALE_FACTOR", "1", 1.0, nullptr},
    {"Scale125", "QT_SCALE_FACTOR", "1.25", 1.25, nullptr},
    {"Scale150", "QT_SCALE_FACTOR", "1.5", 1.5, "main_dlg_scale150.png"},
    {"Scale200", "QT_SCALE_FACTOR", "2", 2.0, nullptr},
    {"FontDpi144", "QT_FONT_DPI", "144", 1.5, nullptr},
};

class ListFrameAtScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ListFrameAtScale, EveryEdgeOfTheListFrameIsDrawn) {
    const ScaleCase& c = GetParam();
    std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", PELKAM_TEST_QPA},
                                              {c.szVar, c.szValue},
                                              {kRatioVar, QString::number(c.dRatio).toStdString()}};
    if (c.szShot) env[kShotVar] = c.szShot;
    testing::ExpectChildPasses("ListFrameChild.*", env);
}

INSTANTIATE_TEST_SUITE_P(Ratios, ListFrameAtScale, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// ---- The child's half

// A device-pixel column or row of the window picture from first to last (inclusive) has the
// colour everywhere; n is the fixed coordinate.
bool LineOfColour(const QImage& img, bool bColumn, int n, int nFirst, int nLast,
                  const QColor& colour) {
    for (int i = nFirst; i <= nLast; ++i) {
        if (img.pixelColor(bColumn ? n : i, bColumn ? i : n) != colour) return false;
    }
    return true;
}

// What the child saw of one edge, for the failure message.
struct EdgeSeen {
    bool bDrawn = false;
    std::string szWhere;
};

// The frame's edge lies in the device pixels that cover the list's outermost logical pixel on
// that side: one of them must carry the frame colour along the whole edge (less its corners).
EdgeSeen LookAtEdge(const QImage& img, const QRect& rcList, double d, const QColor& frame,
                    bool bColumn, bool bFar) {
    const int nLow = bColumn ? rcList.left() : rcList.top();
    const int nHigh = nLow + (bColumn ? rcList.width() : rcList.height());  // just outside
    const int nAlongLow = bColumn ? rcList.top() : rcList.left();
    const int nAlongHigh = nAlongLow + (bColumn ? rcList.height() : rcList.width());
    const int nInset = static_cast<int>(std::ceil(3 * d));
    const int nFirst = static_cast<int>(std::lround(nAlongLow * d)) + nInset;
    const int nLast = static_cast<int>(std::lround(nAlongHigh * d)) - 1 - nInset;
    const int nFrom = bFar ? static_cast<int>(std::floor((nHigh - 1) * d))
                           : static_cast<int>(std::lround(nLow * d));
    const int nTo = bFar ? static_cast<int>(std::lround(nHigh * d)) - 1
                         : static_cast<int>(std::ceil((nLow + 1) * d)) - 1;
    EdgeSeen seen;
    for (int n = nFrom; n <= nTo; ++n) {
        if (LineOfColour(img, bColumn, n, nFirst, nLast, frame)) seen.bDrawn = true;
        const int nMid = (nFirst + nLast) / 2;
        const QColor at = img.pixelColor(bColumn ? n : nMid, bColumn ? nMid : n);
        seen.szWhere +=
            (bColumn ? " x=" : " y=") + std::to_string(n) + ":" + at.name().toStdString();
    }
    return seen;
}

class ListFrameChild : public testing::WindowTest {
  protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty(kRatioVar))
            GTEST_SKIP() << "runs as a child of ListFrameAtScale, at the ratio it sets";
        WindowTest::SetUp();
    }

    // The frame's colour, as the style draws it along the list's left edge in the window as
    // start-up leaves it.
    QColor FrameColour(CMainDlg& dlg) {
        const QImage img = dlg.grab().toImage();
        const double d = dlg.devicePixelRatioF();
        const QRect rcList = testing::TimerList(dlg).geometry();
        const QColor frame = img.pixelColor(static_cast<int>(std::lround(rcList.left() * d)),
                                            static_cast<int>(std::lround(rcList.center().y() * d)));
        EXPECT_NE(frame, testing::TimerList(dlg).palette().color(QPalette::Active, QPalette::Base));
        EXPECT_NE(frame, dlg.palette().color(QPalette::Active, QPalette::Window));
        return frame;
    }

    // Looks at the four edges of the list's frame in a picture of the whole window.
    void ExpectFrame(CMainDlg& dlg, const QColor& frame, const char* szState) {
        const QImage img = dlg.grab().toImage();
        const double d = dlg.devicePixelRatioF();
        ASSERT_EQ(img.width(), std::lround(dlg.width() * d));
        const QRect rcList = testing::TimerList(dlg).geometry();
        const struct {
            const char* szEdge;
            bool bColumn, bFar;
        } edges[] = {{"left", true, false},
                     {"top", false, false},
                     {"right", true, true},
                     {"bottom", false, true}};
        for (const auto& e : edges) {
            const EdgeSeen seen = LookAtEdge(img, rcList, d, frame, e.bColumn, e.bFar);
            EXPECT_TRUE(seen.bDrawn)
                << szState << ": the " << e.szEdge << " edge of the list at window size "
                << dlg.width() << "x" << dlg.height() << " (list " << rcList.x() << ","
                << rcList.y() << " " << rcList.width() << "x" << rcList.height()
                << ") lacks the frame colour " << frame.name().toStdString() << ";" << seen.szWhere;
        }
    }
};

TEST_F(ListFrameChild, EdgesAtThisScale) {
    testing::CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    const double dWanted = std::atof(qgetenv(kRatioVar).constData());
    ASSERT_DOUBLE_EQ(dlg.devicePixelRatioF(), dWanted);
    CTimerListCtrl& list = testing::TimerList(dlg);
    testing::AddSampleRows(list);
    list.SetSelected(2, true);
    QApplication::processEvents();
    const QColor frame = FrameColour(dlg);
    if (!qEnvironmentVariableIsEmpty(kShotVar))
        testing::SaveShot(dlg, qgetenv(kShotVar).constData());

    // Which device pixel a logical edge falls on depends on the edge's place modulo the ratio's
    // denominator (4 for 1.25). The layout keeps the list's margins equal, so the list moved by
    // k and the window grown by 2k put the list's left and top, and its right and bottom, at k
    // from where they were: k = 0..3 meets every case.
    const QSize sizeStart = dlg.size();
    const QRect rcStart = list.geometry();
    auto expectAtEveryPlace = [&](const char* szState) {
        for (int k = 0; k < 4; ++k) {
            list.move(rcStart.topLeft() + QPoint(k, k));
            dlg.resize(sizeStart + QSize(2 * k, 2 * k));
            QApplication::processEvents();
            ASSERT_EQ(list.geometry(), rcStart.adjusted(k, k, k, k));
            ExpectFrame(dlg, frame, szState);
        }
    };
    expectAtEveryPlace("a few rows");
    // Rows below the bottom and a column past the right edge: the scroll bars lie along the
    // frame now.
    testing::AddSampleRows(list, 60);
    list.SetColumnWidth(6, 3 * list.viewport()->width());
    QApplication::processEvents();
    ASSERT_TRUE(list.verticalScrollBar()->isVisible());
    ASSERT_TRUE(list.horizontalScrollBar()->isVisible());
    expectAtEveryPlace("scroll bars");
    dlg.reject();
}

}  // namespace
}  // namespace pelkam

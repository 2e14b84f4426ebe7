// The main window fitted into the screen at start: saved rectangles off the screen or larger
// than it, on the tests' large screen; and a first start on a laptop's 1366 x 768 screen and on
// one lower than the window's minimum, each in a child of this program with that screen.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <string>

#include "platform/profile.h"
#include "tests/ui/ui_fixture.h"
#include "tests/ui/window_child.h"
#include "ui/main_dlg.h"

namespace pelkam {
namespace {

using testing::CAboutWatcher;

// Set only in the child; the child's screen is the one its platform has.
constexpr char kChildVar[] = "PELKAM_TEST_FIT_CHILD";

void WriteRect(const std::string& szDir, const char* szRect) {
    QFile f(QString::fromStdString(szDir + "/Pelkam.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[Pelkam]\r\nWindowRect=") + szRect + "\r\n");
}

// The watch for the window manager's frame has ended, and with it the fitting.
void WaitForTheFit(const CMainDlg& dlg) {
    QElapsedTimer t;
    t.start();
    while (dlg.IsWatchingFrame() && t.elapsed() < 10000) QTest::qWait(20);
    ASSERT_FALSE(dlg.IsWatchingFrame());
}

struct SavedCase {
    const char* szName;
    const char* szRect;  // top,left,bottom,right
    QRect rcOuter;       // where the window is once started
};

// The tests' screen is 3840 x 2160 and has no panel.
const SavedCase kSavedCases[] = {
    {"OnNoScreen", "5000,5000,5835,5622", QRect(3218, 1325, 622, 835)},
    {"PartlyOffTheLeftAndTop", "-100,-400,735,222", QRect(0, 0, 622, 835)},
    {"PartlyOffTheRightAndBottom", "2000,3500,2835,4122", QRect(3218, 1325, 622, 835)},
    {"TallerThanTheScreen", "100,50,2500,700", QRect(50, 0, 650, 2160)},
};

class SavedRectOnTheScreen : public testing::WindowTest,
                             public ::testing::WithParamInterface<SavedCase> {};

TEST_P(SavedRectOnTheScreen, StartPutsItOnTheScreenAndTheEndSavesThat) {
    const SavedCase& c = GetParam();
    WriteRect(Dir(), c.szRect);
    {
        CAboutWatcher splash;
        CMainDlg dlg(nullptr, MainFiles{Dir()});
        Start(dlg);
        WaitForTheFit(dlg);
        EXPECT_EQ(dlg.frameGeometry(), c.rcOuter);
        dlg.reject();
    }
    CProfile ini;
    ASSERT_TRUE(ini.Load(Dir(), "Pelkam.ini").bOk);
    const QRect& rc = c.rcOuter;
    EXPECT_EQ(ini.GetString("Pelkam", "WindowRect"),
              std::to_string(rc.top()) + "," + std::to_string(rc.left()) + "," +
                  std::to_string(rc.top() + rc.height()) + "," +
                  std::to_string(rc.left() + rc.width()));
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedRectOnTheScreen, ::testing::ValuesIn(kSavedCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// The window manager moves the window, and the window hears of it a moment later; a resize in
// between (the fitting at start makes one) keeps the size it asks for: the move goes into no
// minimum.
class WindowMovedTest : public testing::WindowTest {};

TEST_F(WindowMovedTest, ResizeBeforeTheWindowHearsOfAMoveKeepsItsSize) {
    CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    WaitForTheFit(dlg);
    const QSize sizeBefore = dlg.size();
    QWindow* pWindow = dlg.windowHandle();
    ASSERT_NE(pWindow, nullptr);
    pWindow->setPosition(pWindow->x(), pWindow->y() + 300);
    dlg.resize(sizeBefore.width() + 10, sizeBefore.height());
    QApplication::processEvents();
    EXPECT_EQ(dlg.size(), sizeBefore + QSize(10, 0));
    dlg.reject();
}

struct ScreenCase {
    const char* szName;
    int nWidth, nHeight;
};

const ScreenCase kScreenCases[] = {
    {"Laptop1366x768", 1366, 768},
    {"LowerThanTheMinimum1024x480", 1024, 480},
};

class FirstStartOnAScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(FirstStartOnAScreen, WindowFitsItAsFarAsItsMinimumLets) {
    const ScreenCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString szConfig = dir.filePath(QStringLiteral("screen.json"));
    QFile f(szConfig);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral(R"({"screens": [{"name": "%1", "width": %2, "height": %3}]})")
                .arg(QString::fromUtf8(c.szName))
                .arg(c.nWidth)
                .arg(c.nHeight)
                .toUtf8());
    f.close();
    testing::ExpectChildPasses(
        "FirstStartChild.*",
        {{"QT_QPA_PLATFORM", "offscreen:configfile=" + szConfig.toStdString()}, {kChildVar, "1"}});
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstStartOnAScreen, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// ---- The child's half

class FirstStartChild : public testing::WindowTest {
  protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty(kChildVar))
            GTEST_SKIP() << "runs as a child of FirstStartOnAScreen, on the screen it sets";
        WindowTest::SetUp();
    }
};

// The window's designed client size is its template's; the resize layout's minimum height is
// twice the tab control's bottom from the top of the frame, and the layout holds it against the
// client height. A second start finds the window as the first left it.
TEST_F(FirstStartChild, FrameOnTheScreenOrTheMinimumFromItsTop) {
    QRect rcFirst;
    for (int nStart = 1; nStart <= 2; ++nStart) {
        CAboutWatcher splash;
        CMainDlg dlg(nullptr, MainFiles{Dir()});
        Start(dlg);
        WaitForTheFit(dlg);
        const QRect rcArea = dlg.screen()->availableGeometry();
        const QRect rc = dlg.frameGeometry();
        const DialogUnits& u = dlg.GetBuiltDialog().units;
        const QWidget* pTab = dlg.GetDlgItem(IDC_TAB_VARIANT);
        const int nFrameTop = dlg.geometry().top() - rc.top();
        const int nMinimum = 2 * (nFrameTop + pTab->mapTo(&dlg, QPoint(0, 0)).y() + pTab->height());
        ASSERT_GT(u.Y(381), rcArea.height()) << "the screen is no test of fitting";
        EXPECT_EQ(dlg.width(), u.X(354)) << "start " << nStart;
        EXPECT_EQ(rc.top(), rcArea.top()) << "start " << nStart;
        EXPECT_GE(rc.left(), rcArea.left()) << "start " << nStart;
        EXPECT_LE(rc.left() + rc.width(), rcArea.left() + rcArea.width()) << "start " << nStart;
        if (nMinimum <= rcArea.height()) {
            EXPECT_EQ(rc.height(), rcArea.height()) << "start " << nStart;
        } else {
            EXPECT_EQ(dlg.height(), nMinimum) << "start " << nStart;
        }
        if (nStart == 1) rcFirst = rc;
        EXPECT_EQ(rc, rcFirst) << "start " << nStart;
        dlg.reject();
    }
}

}  // namespace
}  // namespace pelkam

// Prints how long the program takes from its process start to the main window being shown
// (the splash's own time left out, no device), how much CPU time, how many ticks and how many
// wake-ups of the event loop the idle window takes in 10 seconds, and how long the end after Esc
// takes; with --rows N it starts on a list of N copies of one weekly Sunday row, all of which
// clash, and says when the clash count beside the list's "送信" came up. Last, the most memory
// the process held at once.
// usage: pelkam-bench-startup [--idle-seconds N] [--rows N]
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "timer/list_file.h"
#include "ui/batch_progress.h"
#include "ui/dialogs/about_dlg.h"
#include "ui/main_dlg.h"

namespace {

double NowBootSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// When this process started, in seconds since boot (field 22 of /proc/self/stat).
double ProcessStartSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t nParen = stat.rfind(')');
    if (nParen == std::string::npos) return NowBootSeconds();
    std::istringstream fields(stat.substr(nParen + 2));
    std::string field;
    // Fields after the command: state is field 3, starttime field 22.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) return std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    return NowBootSeconds();
}

double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec +
           ru.ru_stime.tv_usec / 1e6;
}

// Catches the main window's first show.
class ShowWatch : public QObject {
  public:
    double dShownAt = 0;

  protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Show && dShownAt == 0) dShownAt = NowBootSeconds();
        return QObject::eventFilter(pObject, pEvent);
    }
};

// N copies of Sunday 21:00-22:00, weekly: two recordings each in the 14 days of the plan, every
// one of them clashing with all the others of its Sunday.
bool WriteClashingList(const std::string& szDir, int nRows) {
    pelkam::CMemoryListModel list;
    for (int i = 0; i < nRows; ++i) {
        list.InsertRow(i);
        list.SetRow(i, {"日[毎]", "21:00", "22:00", "4", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
    }
    return pelkam::SaveListFile(szDir, list, 0).bOk;
}

long MaxRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    int nIdleSeconds = 10;
    int nRows = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--idle-seconds") == 0) nIdleSeconds = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--rows") == 0) nRows = std::atoi(argv[++i]);
    }
    // No device: every port name leads nowhere, so the splash shows "未接続" and waits.
    for (int n = 1; n <= 9; ++n) {
        const std::string szName = "PELKAM_COM" + std::to_string(n);
        setenv(szName.c_str(), ("/nonexistent/pelkam-bench-com" + std::to_string(n)).c_str(), 1);
    }
    setenv("PELKAM_NO_SYSTEM_PORTS", "1", 1);
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const double dStart = ProcessStartSeconds();

    double dSplash = 0, dShownAt = 0;
    double dCpuIdle = 0, dIdleWall = 0;
    long nIdleTicks = 0;
    long nIdleWakes = 0;
    double dEscAt = 0, dClosedAt = 0;
    double dClashesAt = 0;
    {
        QApplication app(argc, argv);
        QTemporaryDir dir;
        if (nRows > 0 && !WriteClashingList(dir.path().toStdString(), nRows)) {
            std::fprintf(stderr, "pelkam-bench-startup: cannot write the list of %d rows\n", nRows);
            return 1;
        }
        pelkam::CMainDlg dlg(nullptr, pelkam::MainFiles{dir.path().toStdString()});
        ShowWatch watch;
        dlg.installEventFilter(&watch);

        // Once the window has been up for a second (its first paint and whatever start-up left
        // for the event loop are done), the idle window alone; then Esc, as a person ends it.
        auto measureIdle = [&] {
            QObject::connect(dlg.GetTickTimer(), &QTimer::timeout, &dlg, [&] { ++nIdleTicks; });
            // Each time the loop comes back from its wait for events, whatever woke it.
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                             &dlg, [&] { ++nIdleWakes; });
            const double dCpu0 = CpuSeconds();
            QElapsedTimer wall;
            wall.start();
            QTimer::singleShot(nIdleSeconds * 1000, Qt::PreciseTimer, &dlg, [&, dCpu0, wall] {
                dCpuIdle = CpuSeconds() - dCpu0;
                dIdleWall = wall.elapsed() / 1000.0;
                QWidget* pFocus = QApplication::focusWidget();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
                dEscAt = NowBootSeconds();
                QApplication::sendEvent(pFocus ? pFocus : &dlg, &press);
                QApplication::sendEvent(pFocus ? pFocus : &dlg, &release);
            });
        };

        // The splash waits for a person when no port opens; close it as soon as it is up and
        // leave the time it was open out of the figure.
        double dSplashShown = 0, dSplashClosed = 0;
        QTimer closer;
        closer.setInterval(1);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* pAbout = qobject_cast<pelkam::CAboutDlg*>(QApplication::activeModalWidget());
            if (pAbout && pAbout->isVisible() && dSplashShown == 0) {
                dSplashShown = NowBootSeconds();
                pAbout->reject();
                dSplashClosed = NowBootSeconds();
            }
            if (dlg.isVisible()) {
                closer.stop();
                QTimer::singleShot(1000, &dlg, measureIdle);
            }
        });
        closer.start();
        // The clash count comes up once the plan of the loaded list is made.
        QTimer clashWatch;
        clashWatch.setInterval(1);
        QObject::connect(&clashWatch, &QTimer::timeout, [&] {
            if (dlg.GetBatchProgress().GetLabel()->text().isEmpty()) return;
            dClashesAt = NowBootSeconds();
            clashWatch.stop();
        });
        if (nRows > 0) clashWatch.start();
        dlg.DoModal();
        dClosedAt = NowBootSeconds();
        dSplash = dSplashClosed - dSplashShown;
        dShownAt = watch.dShownAt;
    }
    const double dEndedAt = NowBootSeconds();

    const double dToShown = dShownAt - dStart - dSplash;
    std::printf(
        "start-up: process start to main window shown: %.1f ms (no device; the splash, closed "
        "as soon as it was up, was open %.1f ms, left out; process start has clock-tick "
        "resolution, %ld Hz)\n",
        dToShown * 1000, dSplash * 1000, sysconf(_SC_CLK_TCK));
    std::printf(
        "idle: %.1f ms CPU in %.1f s (%.3f %% of one core), %ld ticks handled, %ld wake-ups of "
        "the event loop, no port open, measured from 1 s after the window showed\n",
        dCpuIdle * 1000, dIdleWall, dIdleWall > 0 ? 100 * dCpuIdle / dIdleWall : 0.0, nIdleTicks,
        nIdleWakes);
    std::printf(
        "end: Esc to window closed (saves and port close included) %.1f ms, to the window and "
        "the application destroyed %.1f ms\n",
        (dClosedAt - dEscAt) * 1000, (dEndedAt - dEscAt) * 1000);
    if (nRows > 0) {
        std::printf(
            "list: %d clashing rows; the clash count beside \"送信\" came up %.1f ms after process "
            "start (the splash left out)\n",
            nRows, dClashesAt > 0 ? (dClashesAt - dStart - dSplash) * 1000 : -1.0);
    }
    std::printf("memory: at most %.1f MB resident\n", MaxRssKb() / 1024.0);
    return 0;
}

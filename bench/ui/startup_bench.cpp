// Prints how long the program takes from its process start to the main window being shown
// (the splash's own time left out, no device), and how much CPU time the idle program uses in
// 10 seconds.
// usage: pelkam-bench-ui [--idle-seconds N]
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "device/about_dlg.h"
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

}  // namespace

int main(int argc, char** argv) {
    int nIdleSeconds = 10;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--idle-seconds") == 0) nIdleSeconds = std::atoi(argv[++i]);
    }
    // No device: every port name leads nowhere, so the splash shows "未接続" and waits.
    for (int n = 1; n <= 4; ++n) {
        const std::string szName = "PELKAM_COM" + std::to_string(n);
        setenv(szName.c_str(), ("/nonexistent/pelkam-bench-com" + std::to_string(n)).c_str(), 1);
    }
    setenv("PELKAM_NO_SYSTEM_PORTS", "1", 1);
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const double dStart = ProcessStartSeconds();

    QApplication app(argc, argv);
    QTemporaryDir dir;
    pelkam::CMainDlg dlg(nullptr, pelkam::MainFiles{dir.path().toStdString()});
    ShowWatch watch;
    dlg.installEventFilter(&watch);

    // The splash waits for a person when no port opens; close it as soon as it is up and leave
    // the time it was open out of the figure.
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
        if (dlg.isVisible()) closer.stop();
    });
    closer.start();

    double dCpuIdle = 0;
    double dIdleWall = 0;
    QTimer::singleShot(0, &dlg, [&] {
        // The window is up and its first paint done; now measure the idle program.
        QApplication::processEvents();
        const double dCpu0 = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(nIdleSeconds * 1000, Qt::PreciseTimer, &dlg, [&, dCpu0, wall] {
            dCpuIdle = CpuSeconds() - dCpu0;
            dIdleWall = wall.elapsed() / 1000.0;
            dlg.reject();
        });
    });
    dlg.DoModal();

    const double dSplash = dSplashClosed - dSplashShown;
    const double dToShown = watch.dShownAt - dStart - dSplash;
    std::printf(
        "start-up: process start to main window shown: %.1f ms (no device; the splash, closed "
        "as soon as it was up, was open %.1f ms, left out; process start has clock-tick "
        "resolution, %ld Hz)\n",
        dToShown * 1000, dSplash * 1000, sysconf(_SC_CLK_TCK));
    std::printf("idle: %.1f ms CPU in %.1f s (%.3f %% of one core), 100 ms tick running\n",
                dCpuIdle * 1000, dIdleWall, dIdleWall > 0 ? 100 * dCpuIdle / dIdleWall : 0.0);
    return 0;
}

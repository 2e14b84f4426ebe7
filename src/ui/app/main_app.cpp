// CMainApp: the program's start, and its end on a signal.
#include "ui/app/main_app.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QtCore/QSocketNotifier>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <cerrno>

#include "ui/main_dlg.h"

namespace pelkam {

namespace {

// The handler only writes the signal number into the pipe; the event loop does the rest.
int g_signalPipe[2] = {-1, -1};

void OnSignalRaised(int nSignal) {
    const int nSavedErrno = errno;
    const unsigned char c = static_cast<unsigned char>(nSignal);
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
    errno = nSavedErrno;
}

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

CMainApp::CMainApp(std::string szFilesDir) : m_szFilesDir(std::move(szFilesDir)) {
    InstallSignalHandlers();
}

CMainApp::~CMainApp() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    for (int nSignal : kEndSignals) ::sigaction(nSignal, &sa, nullptr);
}

void CMainApp::InstallSignalHandlers() {
    if (g_signalPipe[0] < 0) {
        if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    }
    if (!m_pSignalNotifier) {
        m_pSignalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
        connect(m_pSignalNotifier, &QSocketNotifier::activated, this, &CMainApp::OnSignal);
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignalRaised;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int nSignal : kEndSignals) ::sigaction(nSignal, &sa, nullptr);
}

void CMainApp::OnSignal() {
    unsigned char buf[16];
    bool bHangUp = false;
    for (ssize_t n; (n = ::read(g_signalPipe[0], buf, sizeof buf)) > 0;) {
        for (ssize_t i = 0; i < n; ++i) bHangUp = bHangUp || buf[i] == SIGHUP;
    }
    if (!m_pMainWnd) {
        // A box of the start-up, which then ends the program.
        if (auto* pBox = qobject_cast<QDialog*>(QApplication::activeModalWidget())) pBox->reject();
        return;
    }
    // Before the boxes below close: a save's Retry/Cancel box that a signal closes must not be
    // followed by another one.
    m_pMainWnd->OnEndSignal(bHangUp);
    // Dialogs over the main window (the splash, the settings, a message) end first, as a
    // session's end would close them.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* p : widgets) {
        auto* pDlg = qobject_cast<QDialog*>(p);
        if (pDlg && pDlg != m_pMainWnd && pDlg->isVisible()) pDlg->reject();
    }
    // The window ends once those have returned, so that what they hand back (the speed chosen
    // in the device information dialog) is saved too.
    QMetaObject::invokeMethod(m_pMainWnd, &CMainDlg::EndFromOutside, Qt::QueuedConnection);
}

int CMainApp::InitInstance() {
    // The platform's three-dimensional look is the style's own.
    CMainDlg dlg(nullptr, MainFiles{m_szFilesDir});
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return dlg.IsSaveOk() ? 0 : 1;
}

}  // namespace pelkam

// The meta-object code goes with this file, so the class links only where it is used.
#include "moc_main_app.cpp"

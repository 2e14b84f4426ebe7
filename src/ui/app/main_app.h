// CMainApp: the application object, which runs the main window and ends with it.
#pragma once

#include <QtCore/QObject>
#include <string>

class QSocketNotifier;

namespace pelkam {

class CMainDlg;

class CMainApp : public QObject {
    Q_OBJECT

  public:
    // szFilesDir: the folder of Pelkam.ini and Pelkam.Dat (ChooseFilesDir).
    explicit CMainApp(std::string szFilesDir = ".");
    ~CMainApp() override;

    // Runs the main window modally on the files of the folder; the program ends when it has
    // closed. Gives the exit status: 0, or 1 when a file could not be saved at exit.
    int InitInstance();

    CMainDlg* GetMainWnd() const { return m_pMainWnd; }
    // The folder, once start-up has chosen it; the signal handlers are in place before.
    void SetFilesDir(std::string szFilesDir) { m_szFilesDir = std::move(szFilesDir); }

    // SIGTERM, SIGINT and SIGHUP end the program as Esc does: the window closes and saves.
    // After SIGHUP, or a second signal, a failed save asks nobody (see CMainDlg::OnEndSignal).
    // Before the window, they close the box that start-up shows (a folder that cannot be used).
    // Installed by the constructor; safe to call once more.
    void InstallSignalHandlers();

  private:
    void OnSignal();

    std::string m_szFilesDir;
    CMainDlg* m_pMainWnd = nullptr;
    QSocketNotifier* m_pSignalNotifier = nullptr;
};

}  // namespace pelkam

// CMainFiles: the main window's two files, read at start-up and written at exit.
#pragma once

#include <QtCore/QString>
#include <functional>
#include <map>
#include <string>

#include "device/settings.h"
#include "platform/profile.h"
#include "ui/window_settings.h"

class QWidget;

namespace pelkam {

class CTcommSio;
class CTimerListCtrl;
class CTransferScheduler;

// Where the settings file and the list file live: the working directory unless a test moves them.
struct MainFiles {
    std::string szDir = ".";
};

// The settings file and the list file of the window: read at start-up (a file that could not be
// read is told once the window shows, and is not written over at the end), saved at exit with
// Retry and Cancel, and asked about when another program changed one since the window read it.
class CMainFiles {
  public:
    // Shows a warning over pParent; with bRetry the user chooses Retry (true) or Cancel (false).
    // Tests replace it to answer without a person.
    using MessageBoxFn = std::function<bool(QWidget* pParent, const QString& szText, bool bRetry)>;
    static void SetMessageBox(MessageBoxFn fn);
    static bool ShowMessage(QWidget* pParent, const QString& szText, bool bRetry);

    // What to do with a file that another program changed since the window read it: read it
    // again (the window's changes to it are dropped), write over it, or leave it and keep the
    // window open. Tests replace the box to answer without a person.
    enum class ChangedFileChoice { kReload, kOverwrite, kCancel };
    using ChangedFileBoxFn =
        std::function<ChangedFileChoice(QWidget* pParent, const QString& szText)>;
    static void SetChangedFileBox(ChangedFileBoxFn fn);
    static ChangedFileChoice AskAboutChangedFile(QWidget* pParent, const QString& szText);

    // The port and timing values go into, and come back from, the scheduler's link, the
    // scheduler and the port object.
    CMainFiles(MainFiles files, CTransferScheduler& scheduler, CTcommSio& sio);
    CMainFiles(const CMainFiles&) = delete;
    CMainFiles& operator=(const CMainFiles&) = delete;

    // The window that the questions and messages go over, and the list that the list file fills.
    void Bind(QWidget* pWindow, CTimerListCtrl* pList);

    // The settings file: section "Pelkam" into the link, the scheduler and the port object
    // (gives CommPort), the window's rectangle and column widths into GetWindowSettings.
    int ReadSettings();
    // The list file into the list.
    void LoadList();
    // Called after the list was read again from its file (the user chose to reload it).
    void SetListReloaded(std::function<void()> fn) { m_fnListReloaded = std::move(fn); }
    // Once the window shows: the files that could not be read, told once, after the show.
    void ReportLoadProblems();

    const WindowSettings& GetWindowSettings() const { return m_windowSettings; }

    // The end's saves: the list, then the settings with the window's values (window) and those
    // the window ran with. False, with nothing more saved, when the user chose to keep the window
    // open rather than write over a file another program changed.
    bool SaveAtEnd(const WindowSettings& window);
    // Whether the last save of each file succeeded (for callers that want an exit status).
    bool IsSaveOk() const { return m_bSaveOk; }

    // The devices chosen in the port settings, into the settings file at once; a failure is
    // told (over pParent), and the choice still holds until the program ends.
    void SavePortPathsNow(QWidget* pParent, const std::map<int, std::string>& changes);

    // From now on failed saves are reported on standard error instead of asked about (a signal
    // ends the program, or the session is gone).
    void AskNobody() { m_bAskNobody = true; }
    bool IsAskingNobody() const { return m_bAskNobody; }

  private:
    // What became of a save: done, given up (or written beside the file), or left for the
    // window to go on with.
    enum class SaveOutcome { kSaved, kNotSaved, kKeptOpen };
    struct KeptFile;
    SaveOutcome SaveKeptFileAsking(QWidget* pParent, const KeptFile& file, bool bRetry);
    SaveOutcome SaveListWithRetry();
    SaveOutcome SaveSettingsWithRetry();

    std::string m_szDir;
    CTransferScheduler& m_scheduler;
    CTcommSio& m_sio;
    QWidget* m_pWindow = nullptr;
    CTimerListCtrl* m_pListTimer = nullptr;
    std::function<void()> m_fnListReloaded;

    // How many row keys the list file held when it was read (kListFileUnreadable when it could
    // not be), or as many as another program's version held when the user chose to write over
    // it: the save removes the keys from the list's row count up to there, so a row deleted in
    // the window does not come back from the file.
    int m_nLoadedKeys = 0;
    // Each file as the window read it or last saved it: a save over a file that another program
    // changed since asks first.
    FileSeen m_listSeen;
    FileSeen m_settingsSeen;
    bool m_bListLoadOk = true;
    bool m_bSettingsLoadOk = true;
    std::string m_szListLoadError;
    std::string m_szSettingsLoadError;
    bool m_bLoadReported = false;
    bool m_bAskNobody = false;
    bool m_bSaveOk = true;
    // As read at start-up, written back at exit: the port and timing values, and the window's
    // rectangle and column widths.
    Settings m_settings;
    WindowSettings m_windowSettings;
};

}  // namespace pelkam

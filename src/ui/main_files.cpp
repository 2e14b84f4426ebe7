// CMainFiles: the settings file and the list file, read at start-up and written at exit, with
// Retry and Cancel, and a question where another program changed a file since it was read.
#include "ui/main_files.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cstdio>

#include "device/transfer_scheduler.h"
#include "platform/clock.h"
#include "platform/kept_file.h"
#include "serial/tcomm_sio.h"
#include "timer/list_file.h"
#include "ui/widgets/accessible_controls.h"
#include "ui/widgets/timer_list_ctrl.h"
#include "ui/widgets/user_messages.h"

namespace pelkam {

// A file the window keeps from start-up to its end: its name, how the window words it, what
// the window writes into it, and what a reload does.
struct CMainFiles::KeptFile {
    const char* szName;  // kListFileName, kSettingsFileName
    KeptFileWords words;
    const char* szWhatInLog;  // "the timer list"
    FileSeen* pSeen;
    std::function<FileResult(CProfile&)> write;
    // Once the user chose to write over another program's change: the file as it is now.
    std::function<void(const CProfile&)> onOverwrite;
    // The file into the window again, the window's changes to it dropped.
    std::function<void()> reload;
};

namespace {

CMainFiles::MessageBoxFn& MessageBoxHook() {
    static CMainFiles::MessageBoxFn fn;
    return fn;
}

CMainFiles::ChangedFileBoxFn& ChangedFileBoxHook() {
    static CMainFiles::ChangedFileBoxFn fn;
    return fn;
}

// The failure or caution of a save that nobody is asked about: one line on standard error.
void ReportOnStderr(const char* szWhat, const FileResult& result, const std::string& szMore = {}) {
    std::fprintf(stderr, "pelkam: %s %s: %s%s\n", szWhat,
                 result.bOk ? "was saved with a caution" : "was not saved", result.szError.c_str(),
                 szMore.c_str());
}

}  // namespace

void CMainFiles::SetMessageBox(MessageBoxFn fn) { MessageBoxHook() = std::move(fn); }

bool CMainFiles::ShowMessage(QWidget* pParent, const QString& szText, bool bRetry) {
    if (MessageBoxHook()) return MessageBoxHook()(pParent, szText, bRetry);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("ペルカム"), szText,
                    bRetry ? (QMessageBox::Retry | QMessageBox::Cancel) : QMessageBox::Ok, pParent);
    ReadWhole(&box);
    return box.exec() == QMessageBox::Retry;
}

void CMainFiles::SetChangedFileBox(ChangedFileBoxFn fn) { ChangedFileBoxHook() = std::move(fn); }

CMainFiles::ChangedFileChoice CMainFiles::AskAboutChangedFile(QWidget* pParent,
                                                              const QString& szText) {
    if (ChangedFileBoxHook()) return ChangedFileBoxHook()(pParent, szText);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("ペルカム"), szText, QMessageBox::NoButton,
                    pParent);
    QPushButton* pReload = box.addButton(QStringLiteral("再読み込み"), QMessageBox::ActionRole);
    QPushButton* pOverwrite = box.addButton(QStringLiteral("上書き"), QMessageBox::DestructiveRole);
    QPushButton* pCancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    // Nothing is lost by a key pressed by mistake: Enter and Esc both leave the file alone.
    box.setDefaultButton(pCancel);
    box.setEscapeButton(pCancel);
    ReadWhole(&box);
    box.exec();
    if (box.clickedButton() == pReload) return ChangedFileChoice::kReload;
    if (box.clickedButton() == pOverwrite) return ChangedFileChoice::kOverwrite;
    return ChangedFileChoice::kCancel;
}

CMainFiles::CMainFiles(MainFiles files, CTransferScheduler& scheduler, CTcommSio& sio)
    : m_szDir(std::move(files.szDir)), m_scheduler(scheduler), m_sio(sio) {}

void CMainFiles::Bind(QWidget* pWindow, CTimerListCtrl* pList) {
    m_pWindow = pWindow;
    m_pListTimer = pList;
}

CMainFiles::SaveOutcome CMainFiles::SaveKeptFileAsking(QWidget* pParent, const KeptFile& file,
                                                       bool bRetry) {
    for (;;) {
        const FileResult result = SaveKeptFile(m_szDir, file.szName, file.pSeen, file.write);
        if (result.step == FileStep::kChanged) {
            ChangedFileChoice choice = ChangedFileChoice::kCancel;
            if (!IsAskingNobody()) {
                choice = AskAboutChangedFile(pParent, ChangedFileQuestionText(file.words, result));
            }
            if (IsAskingNobody()) {
                // Nobody can say which version wins: the other program's stays, this one goes
                // beside it.
                std::string szBeside;
                const FileResult beside = SaveKeptFileBeside(
                    m_szDir, file.szName, *file.pSeen, file.write, GetClock().Now(), &szBeside);
                ReportOnStderr(file.szWhatInLog, result,
                               beside.bOk ? "; this window's version is in " + szBeside
                                          : "; nor could this window's version be written "
                                            "beside it: " +
                                                beside.szError);
                return SaveOutcome::kNotSaved;
            }
            if (choice == ChangedFileChoice::kOverwrite) {
                CProfile now;
                (void)now.Load(m_szDir, file.szName);
                *file.pSeen = now.GetSeen();
                if (file.onOverwrite) file.onOverwrite(now);
                continue;
            }
            if (choice == ChangedFileChoice::kReload) {
                ShowMessage(pParent, ReloadingFileText(file.words, result), false);
                file.reload();
            }
            return SaveOutcome::kKeptOpen;
        }
        if (result.bOk) {
            if (result.szError.empty()) return SaveOutcome::kSaved;
            if (IsAskingNobody()) {
                ReportOnStderr(file.szWhatInLog, result);
            } else {
                ShowMessage(pParent, SavedWithCautionText(file.words, result), false);
            }
            return SaveOutcome::kSaved;
        }
        if (!bRetry) {
            ShowMessage(pParent, SaveFailedText(file.words, result), false);
            return SaveOutcome::kNotSaved;
        }
        // Once the window asks nobody (a signal ended the program), a failure is reported on
        // standard error instead, also when the signal came while the question was shown.
        const bool bAgain =
            !IsAskingNobody() && ShowMessage(pParent, SaveRetryText(file.words, result), true);
        if (IsAskingNobody()) {
            ReportOnStderr(file.szWhatInLog, result);
            return SaveOutcome::kNotSaved;
        }
        if (!bAgain) return SaveOutcome::kNotSaved;
    }
}

int CMainFiles::ReadSettings() {
    // An unreadable file leaves the defaults; it is reported once the window shows.
    m_windowSettings = {};
    const FileResult result = LoadSettings(
        m_szDir, &m_settings,
        [this](const CProfile& p) { ReadWindowSettings(p, &m_windowSettings); }, &m_settingsSeen);
    m_bSettingsLoadOk = result.bOk;
    m_szSettingsLoadError = FileProblemText(result).toStdString();
    CDeviceLink& link = m_scheduler.GetLink();
    link.m_nCommSpeed = m_settings.nCommSpeed;
    link.m_nCommandWait = m_settings.nCommandWait;
    link.m_nDataWait = m_settings.nDataWait;
    m_scheduler.m_nTimerSendWait = m_settings.nTimerSendWait;
    m_sio.SetPortMap(m_settings.ports);
    return m_settings.nCommPort;
}

void CMainFiles::LoadList() {
    const FileResult result = LoadListFile(m_szDir, *m_pListTimer, &m_nLoadedKeys, &m_listSeen);
    m_bListLoadOk = result.bOk;
    m_szListLoadError = FileProblemText(result).toStdString();
}

void CMainFiles::ReportLoadProblems() {
    if ((m_bListLoadOk && m_bSettingsLoadOk) || m_bLoadReported) return;
    m_bLoadReported = true;
    const auto problem = [](bool bOk, const std::string& szError) {
        return bOk ? std::nullopt : std::optional<QString>(QString::fromStdString(szError));
    };
    const QString szText = FilesNotReadText(problem(m_bSettingsLoadOk, m_szSettingsLoadError),
                                            problem(m_bListLoadOk, m_szListLoadError));
    QWidget* pWindow = m_pWindow;
    QMetaObject::invokeMethod(
        pWindow, [pWindow, szText] { ShowMessage(pWindow, szText, false); }, Qt::QueuedConnection);
}

bool CMainFiles::SaveAtEnd(const WindowSettings& window) {
    m_windowSettings = window;
    const SaveOutcome list = SaveListWithRetry();
    if (list == SaveOutcome::kKeptOpen) return false;
    m_settings.nCommPort = m_sio.GetPortNo();
    const CDeviceLink& link = m_scheduler.GetLink();
    m_settings.nCommSpeed = link.m_nCommSpeed;
    m_settings.nCommandWait = link.m_nCommandWait;
    m_settings.nDataWait = link.m_nDataWait;
    m_settings.nTimerSendWait = m_scheduler.m_nTimerSendWait;
    const SaveOutcome settings = SaveSettingsWithRetry();
    if (settings == SaveOutcome::kKeptOpen) return false;
    m_bSaveOk = list == SaveOutcome::kSaved && settings == SaveOutcome::kSaved;
    return true;
}

CMainFiles::SaveOutcome CMainFiles::SaveListWithRetry() {
    // A list file that could not be read is kept as it is rather than replaced by this run's
    // rows, as the start-up message said.
    if (!m_bListLoadOk) return SaveOutcome::kSaved;
    const KeptFile file{
        .szName = kListFileName,
        .words = ListFileWords(),
        .szWhatInLog = "the timer list",
        .pSeen = &m_listSeen,
        .write = [this](CProfile& p) { return WriteListRows(p, *m_pListTimer, m_nLoadedKeys); },
        // The other program's rows beyond this window's go too, or they would come back as
        // rows once the list grows to them.
        .onOverwrite =
            [this](const CProfile& now) {
                m_nLoadedKeys = std::max(m_nLoadedKeys, CountListKeys(now));
            },
        .reload =
            [this] {
                m_pListTimer->RemoveRows(0, m_pListTimer->GetRowCount());
                LoadList();
                if (m_fnListReloaded) m_fnListReloaded();
                if (!m_bListLoadOk) {
                    ShowMessage(m_pWindow, QString::fromStdString(m_szListLoadError), false);
                }
            },
    };
    return SaveKeptFileAsking(m_pWindow, file, true);
}

CMainFiles::SaveOutcome CMainFiles::SaveSettingsWithRetry() {
    // Kept as it is, as the start-up message said.
    if (!m_bSettingsLoadOk) return SaveOutcome::kSaved;
    const KeptFile file{
        .szName = kSettingsFileName,
        .words = SettingsFileWords(),
        .szWhatInLog = "the settings file",
        .pSeen = &m_settingsSeen,
        .write =
            [this](CProfile& p) {
                // The window's values first, as SaveSettings writes them.
                WriteWindowSettings(m_windowSettings, p);
                WriteSettings(m_settings, p);
                return FileResult{};
            },
        .onOverwrite = {},
        .reload = [this] { ReadSettings(); },
    };
    return SaveKeptFileAsking(m_pWindow, file, true);
}

void CMainFiles::SavePortPathsNow(QWidget* pParent, const std::map<int, std::string>& changes) {
    if (!m_bSettingsLoadOk) {
        // Refused with the reason, as the start-up message said.
        ShowMessage(pParent, PortPathNotSavedText(SavePortPaths(m_szDir, m_settings, changes)),
                    false);
        return;
    }
    const KeptFile file{
        .szName = kSettingsFileName,
        .words = PortPathsWords(),
        .szWhatInLog = "the device of a port",
        .pSeen = &m_settingsSeen,
        .write = [&changes](CProfile& p) { return WritePortPaths(p, changes); },
        .onOverwrite = {},
        .reload = [this] { ReadSettings(); },
    };
    if (SaveKeptFileAsking(pParent, file, false) != SaveOutcome::kSaved) return;
    for (const auto& [nPort, szPath] : changes) {
        if (szPath.empty()) {
            m_settings.ports.erase(nPort);
        } else {
            m_settings.ports[nPort] = szPath;
        }
    }
}

}  // namespace pelkam

// CMainDlg: the settings file and the list file, read at start-up and written at exit.
#include <QtCore/QString>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/clock.h"
#include "platform/kept_file.h"
#include "timer/list_file.h"
#include "ui/main_dlg.h"
#include "ui/timer_list_ctrl.h"
#include "ui/user_messages.h"

namespace pelkam {

// A file the window keeps from start-up to its end: its name, how the window words it, what
// the window writes into it, and what a reload does.
struct CMainDlg::KeptFile {
    const char* szName;       // kListFileName, kSettingsFileName
    QString szFile;           // "タイマーリストのファイル": the file in words
    QString szWhat;           // "タイマーリスト": what is saved, or not
    QString szContent;        // "タイマーリスト", "設定": what the window changes in it
    const char* szWhatInLog;  // "the timer list"
    FileSeen* pSeen;
    std::function<FileResult(CProfile&)> write;
    // Once the user chose to write over another program's change: the file as it is now.
    std::function<void(const CProfile&)> onOverwrite;
    // The file into the window again, the window's changes to it dropped.
    std::function<void()> reload;
    QString szCancel;  // what "キャンセル" does
    // Without a retry: what a failed save says before the file's problem.
    QString szFailed;
};

namespace {

// The failure or caution of a save that nobody is asked about: one line on standard error.
void ReportOnStderr(const char* szWhat, const FileResult& result, const std::string& szMore = {}) {
    std::fprintf(stderr, "pelkam: %s %s: %s%s\n", szWhat,
                 result.bOk ? "was saved with a caution" : "was not saved", result.szError.c_str(),
                 szMore.c_str());
}

QString PathText(const FileResult& result) { return QString::fromLocal8Bit(result.szPath.c_str()); }

// A port's device not saved is still used: the port object holds it.
QString PortPathNotSavedText() {
    return QStringLiteral(
        "ポートのデバイスを設定ファイルに保存できませんでした。"
        "選んだデバイスはペルカムを終了するまで使われます。");
}

}  // namespace

CMainDlg::SaveOutcome CMainDlg::SaveKeptFileAsking(QWidget* pParent, const KeptFile& file,
                                                   bool bRetry) {
    for (;;) {
        const FileResult result = SaveKeptFile(m_files.szDir, file.szName, file.pSeen, file.write);
        if (result.step == FileStep::kChanged) {
            ChangedFileChoice choice = ChangedFileChoice::kCancel;
            if (!IsAskingNobody()) {
                choice = AskAboutChangedFile(
                    pParent,
                    QStringLiteral("%1 %2 を、ペルカムが読み込んだあとでほかのプログラムが"
                                   "書き換えました。\n\n"
                                   "「再読み込み」: そのファイルを読み込み直します。このウィンドウ"
                                   "の%3の変更は保存しません。\n"
                                   "「上書き」: このウィンドウの%3でファイルを書き換えます。\n"
                                   "「キャンセル」: %4")
                        .arg(file.szFile, PathText(result), file.szContent, file.szCancel));
            }
            if (IsAskingNobody()) {
                // Nobody can say which version wins: the other program's stays, this one goes
                // beside it.
                std::string szBeside;
                const FileResult beside =
                    SaveKeptFileBeside(m_files.szDir, file.szName, *file.pSeen, file.write,
                                       GetClock().Now(), &szBeside);
                ReportOnStderr(file.szWhatInLog, result,
                               beside.bOk ? "; this window's version is in " + szBeside
                                          : "; nor could this window's version be written "
                                            "beside it: " +
                                                beside.szError);
                return SaveOutcome::kNotSaved;
            }
            if (choice == ChangedFileChoice::kOverwrite) {
                CProfile now;
                (void)now.Load(m_files.szDir, file.szName);
                *file.pSeen = now.GetSeen();
                if (file.onOverwrite) file.onOverwrite(now);
                continue;
            }
            if (choice == ChangedFileChoice::kReload) {
                ShowMessage(pParent,
                            QStringLiteral("このウィンドウの%1の変更は保存せずに、%2 を読み込み直し"
                                           "ます。")
                                .arg(file.szContent, PathText(result)),
                            false);
                file.reload();
            }
            return SaveOutcome::kKeptOpen;
        }
        if (result.bOk) {
            if (result.szError.empty()) return SaveOutcome::kSaved;
            if (IsAskingNobody()) {
                ReportOnStderr(file.szWhatInLog, result);
            } else {
                ShowMessage(pParent,
                            QStringLiteral("%1を保存しましたが、次の点に注意してください。\n%2")
                                .arg(file.szWhat, FileProblemText(result)),
                            false);
            }
            return SaveOutcome::kSaved;
        }
        if (!bRetry) {
            ShowMessage(pParent, file.szFailed + QStringLiteral("\n") + FileProblemText(result),
                        false);
            return SaveOutcome::kNotSaved;
        }
        // Once the window asks nobody (a signal ended the program), a failure is reported on
        // standard error instead, also when the signal came while the question was shown.
        const QString szText =
            QStringLiteral(
                "%1を保存できませんでした。\n%2\n\n"
                "「再試行」でもう一度保存します。「キャンセル」で保存せずに終了します。")
                .arg(file.szWhat, FileProblemText(result));
        const bool bAgain = !IsAskingNobody() && ShowMessage(pParent, szText, true);
        if (IsAskingNobody()) {
            ReportOnStderr(file.szWhatInLog, result);
            return SaveOutcome::kNotSaved;
        }
        if (!bAgain) return SaveOutcome::kNotSaved;
    }
}

int CMainDlg::ReadSettings() {
    // An unreadable file leaves the defaults; it is reported once the window shows.
    m_windowSettings = {};
    const FileResult result = LoadSettings(
        m_files.szDir, &m_settings,
        [this](const CProfile& p) { ReadWindowSettings(p, &m_windowSettings); }, &m_settingsSeen);
    m_bSettingsLoadOk = result.bOk;
    m_szSettingsLoadError = FileProblemText(result).toStdString();
    m_link.m_nCommSpeed = m_settings.nCommSpeed;
    m_link.m_nCommandWait = m_settings.nCommandWait;
    m_link.m_nDataWait = m_settings.nDataWait;
    m_scheduler.m_nTimerSendWait = m_settings.nTimerSendWait;
    m_sio.SetPortMap(m_settings.ports);
    return m_settings.nCommPort;
}

void CMainDlg::LoadList() {
    const FileResult result =
        LoadListFile(m_files.szDir, *m_pListTimer, &m_nLoadedKeys, &m_listSeen);
    m_bListLoadOk = result.bOk;
    m_szListLoadError = FileProblemText(result).toStdString();
}

CMainDlg::SaveOutcome CMainDlg::SaveListWithRetry() {
    // A list file that could not be read is kept as it is rather than replaced by this run's
    // rows, as the start-up message said.
    if (!m_bListLoadOk) return SaveOutcome::kSaved;
    const KeptFile file{
        .szName = kListFileName,
        .szFile = QStringLiteral("タイマーリストのファイル"),
        .szWhat = QStringLiteral("タイマーリスト"),
        .szContent = QStringLiteral("タイマーリスト"),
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
                for (int i = m_pListTimer->GetRowCount(); i-- > 0;) m_pListTimer->RemoveRow(i);
                LoadList();
                if (!m_bListLoadOk) {
                    ShowMessage(this, QString::fromStdString(m_szListLoadError), false);
                }
            },
        .szCancel = QStringLiteral("保存しません。ウィンドウは閉じません。"),
        .szFailed = {},
    };
    return SaveKeptFileAsking(this, file, true);
}

CMainDlg::SaveOutcome CMainDlg::SaveSettingsWithRetry() {
    // Kept as it is, as the start-up message said.
    if (!m_bSettingsLoadOk) return SaveOutcome::kSaved;
    const KeptFile file{
        .szName = kSettingsFileName,
        .szFile = QStringLiteral("設定ファイル"),
        .szWhat = QStringLiteral("設定ファイル"),
        .szContent = QStringLiteral("設定"),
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
        .szCancel = QStringLiteral("保存しません。ウィンドウは閉じません。"),
        .szFailed = {},
    };
    return SaveKeptFileAsking(this, file, true);
}

void CMainDlg::SavePortPathsNow(QWidget* pParent, const std::map<int, std::string>& changes) {
    if (!m_bSettingsLoadOk) {
        // Refused with the reason, as the start-up message said.
        const FileResult result = SavePortPaths(m_files.szDir, m_settings, changes);
        ShowMessage(pParent,
                    PortPathNotSavedText() + QStringLiteral("\n") + FileProblemText(result), false);
        return;
    }
    const KeptFile file{
        .szName = kSettingsFileName,
        .szFile = QStringLiteral("設定ファイル"),
        .szWhat = QStringLiteral("ポートのデバイス"),
        .szContent = QStringLiteral("設定"),
        .szWhatInLog = "the device of a port",
        .pSeen = &m_settingsSeen,
        .write = [&changes](CProfile& p) { return WritePortPaths(p, changes); },
        .onOverwrite = {},
        .reload = [this] { ReadSettings(); },
        .szCancel =
            QStringLiteral("保存しません。選んだデバイスはペルカムを終了するまで使われます。"),
        .szFailed = PortPathNotSavedText(),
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

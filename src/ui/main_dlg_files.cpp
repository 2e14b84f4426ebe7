// CMainDlg: the settings file and the list file, read at start-up and written at exit.
#include <QtCore/QString>
#include <cstdio>

#include "timer/list_file.h"
#include "ui/main_dlg.h"
#include "ui/timer_list_ctrl.h"
#include "ui/user_messages.h"

namespace pelkam {

namespace {

// The failure or caution of a save that nobody is asked about: one line on standard error.
void ReportOnStderr(const char* szWhat, const FileResult& result) {
    std::fprintf(stderr, "pelkam: %s %s: %s\n", szWhat,
                 result.bOk ? "was saved with a caution" : "was not saved", result.szError.c_str());
}

// Asks until the save works or the user gives up; gives whether it worked. Once the window asks
// nobody (a signal ended the program), a failure is reported on standard error instead, also
// when the signal came while the question was shown.
template <class Save>
bool SaveWithRetry(CMainDlg* pDlg, const QString& szWhat, const char* szWhatInLog, Save save) {
    for (;;) {
        const FileResult result = save();
        if (result.bOk) {
            if (result.szError.empty()) return true;
            if (pDlg->IsAskingNobody()) {
                ReportOnStderr(szWhatInLog, result);
            } else {
                CMainDlg::ShowMessage(
                    pDlg,
                    QStringLiteral("%1を保存しましたが、次の点に注意してください。\n%2")
                        .arg(szWhat, FileProblemText(result)),
                    false);
            }
            return true;
        }
        const QString szText =
            QStringLiteral(
                "%1を保存できませんでした。\n%2\n\n"
                "「再試行」でもう一度保存します。「キャンセル」で保存せずに終了します。")
                .arg(szWhat, FileProblemText(result));
        const bool bRetry = !pDlg->IsAskingNobody() && CMainDlg::ShowMessage(pDlg, szText, true);
        if (pDlg->IsAskingNobody()) {
            ReportOnStderr(szWhatInLog, result);
            return false;
        }
        if (!bRetry) return false;
    }
}

}  // namespace

int CMainDlg::ReadSettings() {
    // An unreadable file leaves the defaults; it is reported once the window shows.
    m_windowSettings = {};
    const FileResult result = LoadSettings(m_files.szDir, &m_settings, [this](const CProfile& p) {
        ReadWindowSettings(p, &m_windowSettings);
    });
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
    const FileResult result = LoadListFile(m_files.szDir, *m_pListTimer, &m_nLoadedKeys);
    m_bListLoadOk = result.bOk;
    m_szListLoadError = FileProblemText(result).toStdString();
}

bool CMainDlg::SaveListWithRetry() {
    // A list file that could not be read is kept as it is rather than replaced by this run's
    // rows, as the start-up message said.
    if (!m_bListLoadOk) return true;
    return SaveWithRetry(this, QStringLiteral("タイマーリスト"), "the timer list", [this] {
        return SaveListFile(m_files.szDir, *m_pListTimer, m_nLoadedKeys);
    });
}

bool CMainDlg::SaveSettingsWithRetry() {
    if (!m_bSettingsLoadOk) return true;  // kept as it is, as the start-up message said
    return SaveWithRetry(this, QStringLiteral("設定ファイル"), "the settings file", [this] {
        return SaveSettings(m_files.szDir, m_settings,
                            [this](CProfile& p) { WriteWindowSettings(m_windowSettings, p); });
    });
}

void CMainDlg::SavePortPathsNow(QWidget* pParent, const std::map<int, std::string>& changes) {
    const FileResult result = SavePortPaths(m_files.szDir, m_settings, changes);
    if (!result.bOk) {
        ShowMessage(pParent,
                    QStringLiteral("ポートのデバイスを設定ファイルに保存できませんでした。"
                                   "選んだデバイスはペルカムを終了するまで使われます。\n%1")
                        .arg(FileProblemText(result)),
                    false);
        return;
    }
    for (const auto& [nPort, szPath] : changes) {
        if (szPath.empty()) {
            m_settings.ports.erase(nPort);
        } else {
            m_settings.ports[nPort] = szPath;
        }
    }
}

}  // namespace pelkam

// CMainDlg: the settings file and the list file, read at start-up and written at exit.
#include <QtCore/QString>

#include "timer/list_file.h"
#include "ui/main_dlg.h"
#include "ui/timer_list_ctrl.h"

namespace pelkam {

namespace {

// Asks until the save works or the user gives up; gives whether it worked.
template <class Save>
bool SaveWithRetry(QWidget* pParent, const QString& szWhat, Save save) {
    for (;;) {
        const FileResult result = save();
        if (result.bOk) {
            if (!result.szError.empty()) {
                CMainDlg::ShowMessage(pParent,
                                      QStringLiteral("%1を保存しましたが、注意があります。\n%2")
                                          .arg(szWhat, QString::fromStdString(result.szError)),
                                      false);
            }
            return true;
        }
        const QString szText =
            QStringLiteral(
                "%1を保存できませんでした。\n%2\n\n"
                "「再試行」でもう一度保存します。「キャンセル」で保存せずに終了します。")
                .arg(szWhat, QString::fromStdString(result.szError));
        if (!CMainDlg::ShowMessage(pParent, szText, true)) return false;
    }
}

}  // namespace

int CMainDlg::ReadSettings() {
    // An unreadable file leaves the defaults; it is reported once the window shows.
    const FileResult result = LoadSettings(m_files.szDir, &m_settings);
    m_bSettingsLoadOk = result.bOk;
    m_szSettingsLoadError = result.szError;
    m_nCommSpeed = m_settings.nCommSpeed;
    m_nCommandWait = m_settings.nCommandWait;
    m_nDataWait = m_settings.nDataWait;
    m_nTimerSendWait = m_settings.nTimerSendWait;
    m_sio.SetPortMap(m_settings.ports);
    return m_settings.nCommPort;
}

void CMainDlg::LoadList() {
    const FileResult result = LoadListFile(m_files.szDir, *m_pListTimer, &m_nLoadedKeys);
    m_bListLoadOk = result.bOk;
    m_szListLoadError = result.szError;
}

bool CMainDlg::SaveListWithRetry() {
    // A list file that could not be read is kept as it is rather than replaced by this run's
    // rows, as the start-up message said.
    if (!m_bListLoadOk) return true;
    return SaveWithRetry(this, QStringLiteral("タイマーリスト"), [this] {
        return SaveListFile(m_files.szDir, *m_pListTimer, m_nLoadedKeys);
    });
}

bool CMainDlg::SaveSettingsWithRetry() {
    if (!m_bSettingsLoadOk) return true;  // kept as it is, as the start-up message said
    return SaveWithRetry(this, QStringLiteral("設定ファイル"),
                         [this] { return SaveSettings(m_files.szDir, m_settings); });
}

}  // namespace pelkam

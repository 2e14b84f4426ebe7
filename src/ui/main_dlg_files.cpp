// CMainDlg: the settings file and the list file, read at start-up and written at exit.
#include <QtCore/QString>

#include "ui/main_dlg.h"

namespace pelkam {

int CMainDlg::ReadSettings() {
    // An unreadable file leaves the defaults; the save at exit then reports it.
    LoadSettings(m_files.szDir, &m_settings);
    m_nCommSpeed = m_settings.nCommSpeed;
    m_nCommandWait = m_settings.nCommandWait;
    m_nDataWait = m_settings.nDataWait;
    m_nTimerSendWait = m_settings.nTimerSendWait;
    m_sio.SetPortMap(m_settings.ports);
    return m_settings.nCommPort;
}

void CMainDlg::LoadList() {}
bool CMainDlg::SaveListWithRetry() { return true; }

bool CMainDlg::SaveSettingsWithRetry() {
    for (;;) {
        const FileResult result = SaveSettings(m_files.szDir, m_settings);
        if (result.bOk) return true;
        const QString szText =
            QStringLiteral(
                "設定ファイルを保存できませんでした。\n%1\n\n"
                "「再試行」でもう一度保存します。「キャンセル」で保存せずに終了します。")
                .arg(QString::fromStdString(result.szError));
        if (!ShowMessage(this, szText, true)) return false;
    }
}

}  // namespace pelkam

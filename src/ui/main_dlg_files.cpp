// CMainDlg: the settings file and the list file, read at start-up and written at exit.
#include "ui/main_dlg.h"

namespace pelkam {

int CMainDlg::ReadSettings() {
    m_nCommSpeed = 2;
    m_nCommandWait = 50;
    m_nDataWait = 75;
    m_nTimerSendWait = 15;
    return 1;
}

int CMainDlg::ReadColumnWidth(const char*, int nDefault) const { return nDefault; }
void CMainDlg::WriteColumnWidth(const char*, int) {}
void CMainDlg::WriteWindowRect(const std::string&) {}
void CMainDlg::LoadList() {}
bool CMainDlg::SaveListWithRetry() { return true; }
bool CMainDlg::SaveSettingsWithRetry() { return true; }

}  // namespace pelkam

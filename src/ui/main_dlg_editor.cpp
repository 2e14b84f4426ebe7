// The timer entry editor of the main window: its handlers and the operations the list uses.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "ui/main_dlg.h"
#include "ui/tab_ctrl.h"

namespace pelkam {

void CMainDlg::ConnectEditorControls() {
    connect(m_pEditStartHour, &QLineEdit::textChanged, this, &CMainDlg::OnChangeStartHour);
    connect(m_pEditStartMinute, &QLineEdit::textChanged, this, &CMainDlg::OnChangeStartMinute);
    connect(m_pEditEndHour, &QLineEdit::textChanged, this, &CMainDlg::OnChangeEndHour);
    connect(m_pEditEndMinute, &QLineEdit::textChanged, this, &CMainDlg::OnChangeEndMinute);
    connect(m_pEditChannel, &QLineEdit::textChanged, this, &CMainDlg::OnChangeChannel);
    connect(m_pCheckBs, &QCheckBox::clicked, this, &CMainDlg::OnChangeChannel);
    connect(m_pTabVariant, &CTabCtrl::SelChange, this, &CMainDlg::OnSelChangeTab);
    connect(m_pComboWeeks, &QComboBox::activated, this, &CMainDlg::OnSelChangeWeeks);
    connect(m_pBtnSun, &QPushButton::clicked, this, &CMainDlg::OnClickedDaySun);
    connect(m_pBtnMon, &QPushButton::clicked, this, &CMainDlg::OnClickedDayMon);
    connect(m_pBtnTue, &QPushButton::clicked, this, &CMainDlg::OnClickedDayTue);
    connect(m_pBtnWed, &QPushButton::clicked, this, &CMainDlg::OnClickedDayWed);
    connect(m_pBtnThu, &QPushButton::clicked, this, &CMainDlg::OnClickedDayThu);
    connect(m_pBtnFri, &QPushButton::clicked, this, &CMainDlg::OnClickedDayFri);
    connect(m_pBtnSat, &QPushButton::clicked, this, &CMainDlg::OnClickedDaySat);
    connect(m_pBtnSunSat, &QPushButton::clicked, this, &CMainDlg::OnClickedDaySunSat);
    connect(m_pBtnMonSat, &QPushButton::clicked, this, &CMainDlg::OnClickedDayMonSat);
    connect(m_pBtnMonFri, &QPushButton::clicked, this, &CMainDlg::OnClickedDayMonFri);
    connect(m_pCheckWeekly, &QCheckBox::clicked, this, &CMainDlg::OnClickedWeekly);
    connect(m_pBtnCodeA, &QPushButton::clicked, this, &CMainDlg::OnClickedCodeA);
    connect(m_pBtnCodeB, &QPushButton::clicked, this, &CMainDlg::OnClickedCodeB);
    connect(m_pBtnOk, &QPushButton::clicked, this, &CMainDlg::OnOK);
}

void CMainDlg::RefreshEntry() {}
void CMainDlg::SelectVariant(int) {}
void CMainDlg::SelectDay(int, QAbstractButton*) {}
void CMainDlg::SelectAbCode(int) {}
void CMainDlg::OnOK() {}
void CMainDlg::OnChangeStartHour() {}
void CMainDlg::OnChangeStartMinute() {}
void CMainDlg::OnChangeEndHour() {}
void CMainDlg::OnChangeEndMinute() {}
void CMainDlg::OnChangeChannel() {}
void CMainDlg::OnSelChangeTab(int) {}
void CMainDlg::OnSelChangeWeeks(int) {}
void CMainDlg::OnClickedDaySun() {}
void CMainDlg::OnClickedDayMon() {}
void CMainDlg::OnClickedDayTue() {}
void CMainDlg::OnClickedDayWed() {}
void CMainDlg::OnClickedDayThu() {}
void CMainDlg::OnClickedDayFri() {}
void CMainDlg::OnClickedDaySat() {}
void CMainDlg::OnClickedDaySunSat() {}
void CMainDlg::OnClickedDayMonSat() {}
void CMainDlg::OnClickedDayMonFri() {}
void CMainDlg::OnClickedWeekly() {}
void CMainDlg::OnClickedCodeA() {}
void CMainDlg::OnClickedCodeB() {}

}  // namespace pelkam

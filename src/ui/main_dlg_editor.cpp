// The timer entry editor of the main window: its handlers keep the controls consistent and run
// the entry check after every change.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "timer/list_file.h"
#include "timer/timer_code.h"
#include "timer/timer_entry.h"
#include "ui/comment_filter.h"
#include "ui/main_dlg.h"
#include "ui/tab_ctrl.h"

namespace pelkam {

namespace {

// Keeps the timer entry editor consistent and decides when an entry may be sent or inserted.
// Handlers put what the user picked into m_nVariant, m_nDay, m_nWeeksAhead and m_nAbCode, then
// call RefreshEntry, which joins these members with the texts and check boxes into one
// EditorEntry, stores the resulting target date and sets the OK and Insert buttons. OnOK sends
// from the same state, so a change to a member has to be followed by RefreshEntry before the next
// send.
bool IsDayPattern(int nDay) {
    return nDay == DayCode::kSunToSat || nDay == DayCode::kMonToSat || nDay == DayCode::kMonToFri;
}

int EditValue(const QLineEdit* pEdit) { return TextToInt(pEdit->text().toStdString()); }

// A two-character time that is within its limit moves on to the next edit with its text
// selected; one above it is emptied, which changes the text again and so runs the rule again.
void ApplyTimeEditRule(QLineEdit* pEdit, int nLimit, QLineEdit* pNext) {
    // Emptying the edit leads back here with length 0, so this test also ends the nested run. A
    // single digit such as "7" waits for a second one.
    if (pEdit->text().size() != 2) return;
    if (EditValue(pEdit) <= nLimit) {
        pNext->setFocus(Qt::OtherFocusReason);
        pNext->selectAll();
    } else {
        pEdit->setText(QString());
    }
}

}  // namespace

// QLineEdit::textChanged also fires when code sets a text, so the time rule and the entry check
// run then too. QAbstractButton::clicked and QComboBox::activated report the user's actions only,
// so setChecked and setCurrentIndex below do not run these handlers.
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
    // The comment may take what the row Insert writes leaves of a list-file value.
    InstallCommentFilter(m_pEditComment,
                         [this] { return FormatListValue(FormatEditorRow(std::string())).size(); });
}

// Has to run after the members are set, since it reads them along with the controls.
void CMainDlg::RefreshEntry() {
    EditorEntry entry;
    entry.nVariant = m_nVariant;
    entry.nDay = m_nDay;
    entry.szStartHour = m_pEditStartHour->text().toStdString();
    entry.szStartMinute = m_pEditStartMinute->text().toStdString();
    entry.szEndHour = m_pEditEndHour->text().toStdString();
    entry.szEndMinute = m_pEditEndMinute->text().toStdString();
    entry.szChannel = m_pEditChannel->text().toStdString();
    entry.bTriple = m_pCheckTriple->isChecked();
    entry.bBs = m_pCheckBs->isChecked();
    entry.bWeekly = m_pCheckWeekly->isChecked();
    entry.nWeeksAhead = m_nWeeksAhead;
    entry.nAbCode = m_nAbCode;
    // The target date is read back from the entry, so the check has to come before the two
    // assignments.
    const bool bValid = CheckEditorEntry(entry);
    m_nTargetMonth = entry.nTargetMonth;
    m_nTargetDay = entry.nTargetDay;

    // A zero month or day shows dashes; 3 and 7 show 03/07. The label depends on the date alone,
    // the buttons below on bValid alone.
    if (m_nTargetMonth > 0 && m_nTargetDay > 0) {
        m_pStaticDate->setText(QString::asprintf("日時(%02d/%02d)", m_nTargetMonth, m_nTargetDay));
    } else {
        m_pStaticDate->setText(QStringLiteral("日時(--/--)"));
    }
    m_pBtnOk->setEnabled(bValid);
    m_pBtnInsert->setEnabled(bValid);
}

void CMainDlg::SelectVariant(int nIndex) {
    m_pTabVariant->SetCurSel(nIndex);
    // Rebuilding the box does not emit activated, so m_nWeeksAhead keeps its value until it is
    // shown again at the end.
    m_pComboWeeks->clear();
    m_pComboWeeks->addItem(QStringLiteral("今週"));
    m_pComboWeeks->addItem(QStringLiteral("一週間後"));
    QPushButton* const patterns[] = {m_pBtnSunSat, m_pBtnMonSat, m_pBtnMonFri};
    if (nIndex == CodeVariant::kVictor1) {
        // The button of a current day pattern stays pressed, so the buttons never disagree
        // with the day that would be sent (a row of variant 0 loaded by a double click).
        for (QPushButton* pButton : patterns) {
            pButton->setVisible(true);
            pButton->setChecked(IsDayPattern(m_nDay) && pButton == m_pDayButton);
        }
        // This variant offers only the items 0 and 1, so a value of 3 kept from another variant
        // becomes 0 before it is used as the index.
        if (m_nWeeksAhead > 1) m_nWeeksAhead = 0;
    } else {
        for (QPushButton* pButton : patterns) pButton->setVisible(false);
        // The pattern buttons are hidden here, so a pattern cannot stay chosen. With the day at
        // kNone, coming back to kVictor1 also unchecks the button that was pressed.
        if (IsDayPattern(m_nDay)) m_nDay = DayCode::kNone;
        m_pComboWeeks->addItem(QStringLiteral("二週間後"));
        m_pComboWeeks->addItem(QStringLiteral("三週間後"));
    }
    m_nVariant = nIndex;
    m_pComboWeeks->setCurrentIndex(m_nWeeksAhead);
    m_pComboWeeks->setEnabled(true);
    RefreshEntry();
}

void CMainDlg::SelectDay(int nDay, QAbstractButton* pButton) {
    // In this state a click changes neither the day nor the entry.
    if (m_nDay == DayCode::kNotReady) return;
    // The old button is released before the new one is pressed. In this order a second click on
    // the same button leaves it pressed instead of toggling it off.
    if (m_nDay != DayCode::kNone && m_pDayButton != nullptr) m_pDayButton->setChecked(false);
    m_nDay = nDay;
    pButton->setChecked(true);
    m_pDayButton = pButton;
    if (IsDayPattern(nDay)) {
        // setChecked does not run OnClickedWeekly, so the weeks are reset and the box is disabled
        // by hand here. A day pattern is thus held to weekly and to the current week.
        m_pCheckWeekly->setChecked(true);
        m_nWeeksAhead = 0;
        m_pComboWeeks->setCurrentIndex(0);
        m_pCheckWeekly->setEnabled(false);
        m_pComboWeeks->setEnabled(false);
    } else {
        m_pCheckWeekly->setEnabled(true);
        // Going from a pattern to a single day leaves the weekly box checked. With kVictor1 the
        // weeks box then stays disabled until the user clears the weekly box, which
        // OnClickedWeekly handles.
        if (m_nVariant == CodeVariant::kVictor2 || !m_pCheckWeekly->isChecked())
            m_pComboWeeks->setEnabled(true);
    }
    RefreshEntry();
}

void CMainDlg::SelectAbCode(int nCode) {
    // Both buttons are set from nCode, so exactly one is pressed for 0 or 1, and clicking the
    // pressed one again keeps it pressed.
    m_pBtnCodeA->setChecked(nCode == 0);
    m_pBtnCodeB->setChecked(nCode == 1);
    m_nAbCode = nCode;
    RefreshEntry();
}

// Makes no check of its own: it relies on RefreshEntry having enabled the button for a valid
// entry. The target day is the one stored by the last refresh, while the other values are read
// now.
void CMainDlg::OnOK() {
    WakeTick();
    m_scheduler.SendEntry({.nVariant = m_nVariant,
                           .nDay = m_nDay,
                           .nStartHour = EditValue(m_pEditStartHour),
                           .nStartMinute = EditValue(m_pEditStartMinute),
                           .nEndHour = EditValue(m_pEditEndHour),
                           .nEndMinute = EditValue(m_pEditEndMinute),
                           .nChannel = EditValue(m_pEditChannel),
                           .bTriple = m_pCheckTriple->isChecked(),
                           .bBs = m_pCheckBs->isChecked(),
                           .bWeekly = m_pCheckWeekly->isChecked(),
                           .nWeeksAhead = m_nWeeksAhead,
                           .nAbCode = m_nAbCode,
                           .nTargetDay = m_nTargetDay});
}

void CMainDlg::OnChangeStartHour() {
    // "23" moves on to the minutes and "24" is emptied. The four time edits pass the focus along
    // in order, start hour to end minute, and then to the channel.
    ApplyTimeEditRule(m_pEditStartHour, 23, m_pEditStartMinute);
    RefreshEntry();
}

void CMainDlg::OnChangeStartMinute() {
    ApplyTimeEditRule(m_pEditStartMinute, 59, m_pEditEndHour);
    RefreshEntry();
}

void CMainDlg::OnChangeEndHour() {
    ApplyTimeEditRule(m_pEditEndHour, 23, m_pEditEndMinute);
    RefreshEntry();
}

void CMainDlg::OnChangeEndMinute() {
    ApplyTimeEditRule(m_pEditEndMinute, 59, m_pEditChannel);
    RefreshEntry();
}

// The channel has no length rule and keeps the focus. The BS check box shares this handler, as it
// only needs the entry checked again.
void CMainDlg::OnChangeChannel() { RefreshEntry(); }

void CMainDlg::OnSelChangeTab(int nIndex) { SelectVariant(nIndex); }

void CMainDlg::OnSelChangeWeeks(int nIndex) {
    // The index is itself the number of weeks, so the items in SelectVariant must stay in
    // ascending order from the current week.
    m_nWeeksAhead = nIndex;
    RefreshEntry();
}

// Single days are numbered from 0 for Sunday to 6 for Saturday; the patterns use their own DayCode
// values.
void CMainDlg::OnClickedDaySun() { SelectDay(0, m_pBtnSun); }
void CMainDlg::OnClickedDayMon() { SelectDay(1, m_pBtnMon); }
void CMainDlg::OnClickedDayTue() { SelectDay(2, m_pBtnTue); }
void CMainDlg::OnClickedDayWed() { SelectDay(3, m_pBtnWed); }
void CMainDlg::OnClickedDayThu() { SelectDay(4, m_pBtnThu); }
void CMainDlg::OnClickedDayFri() { SelectDay(5, m_pBtnFri); }
void CMainDlg::OnClickedDaySat() { SelectDay(6, m_pBtnSat); }
void CMainDlg::OnClickedDaySunSat() { SelectDay(DayCode::kSunToSat, m_pBtnSunSat); }
void CMainDlg::OnClickedDayMonSat() { SelectDay(DayCode::kMonToSat, m_pBtnMonSat); }
void CMainDlg::OnClickedDayMonFri() { SelectDay(DayCode::kMonToFri, m_pBtnMonFri); }

void CMainDlg::OnClickedWeekly() {
    // With kVictor1 a weekly entry cannot start in a later week, so the choice goes back to 0 and
    // is locked. Clearing the box unlocks it but does not bring the earlier choice back.
    if (m_nVariant == CodeVariant::kVictor1 && m_pCheckWeekly->isChecked()) {
        m_nWeeksAhead = 0;
        m_pComboWeeks->setCurrentIndex(0);
        m_pComboWeeks->setEnabled(false);
    } else {
        m_pComboWeeks->setEnabled(true);
    }
    RefreshEntry();
}

void CMainDlg::OnClickedCodeA() { SelectAbCode(0); }
void CMainDlg::OnClickedCodeB() { SelectAbCode(1); }

}  // namespace pelkam

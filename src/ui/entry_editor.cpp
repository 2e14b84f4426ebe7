// CEntryEditor: the handlers keep the editor's controls consistent and check the entry after
// every change.
#include "ui/entry_editor.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "res/resource.h"
#include "timer/list_file.h"
#include "timer/list_row.h"
#include "ui/widgets/comment_filter.h"
#include "ui/widgets/dialog_builder.h"
#include "ui/widgets/tab_ctrl.h"

namespace pelkam {

namespace {

constexpr int kEditLimit = 2;

bool IsDayPattern(int nDay) {
    return nDay == DayCode::kSunToSat || nDay == DayCode::kMonToSat || nDay == DayCode::kMonToFri;
}

// A two-character time that is within its limit moves on to the next edit with its text
// selected; one above it is emptied, which changes the text again and so runs the rule again.
void ApplyTimeEditRule(QLineEdit* pEdit, int nLimit, QLineEdit* pNext) {
    if (pEdit->text().size() != 2) return;
    if (TextToInt(pEdit->text().toStdString()) <= nLimit) {
        pNext->setFocus(Qt::OtherFocusReason);
        pNext->selectAll();
    } else {
        pEdit->setText(QString());
    }
}

// Marks what ReadListRowForEditor leaves alone: no cell text is a lone NUL.
const std::string kNotRead(1, '\0');
constexpr int kNoDay = -100;

}  // namespace

void CEntryEditor::Bind(const BuiltDialog& built) {
    m_pTabVariant = built.Get<CTabCtrl>(IDC_TAB_VARIANT);
    m_pBtnSun = built.Get<QPushButton>(IDC_DAY_SUN);
    m_pBtnMon = built.Get<QPushButton>(IDC_DAY_MON);
    m_pBtnTue = built.Get<QPushButton>(IDC_DAY_TUE);
    m_pBtnWed = built.Get<QPushButton>(IDC_DAY_WED);
    m_pBtnThu = built.Get<QPushButton>(IDC_DAY_THU);
    m_pBtnFri = built.Get<QPushButton>(IDC_DAY_FRI);
    m_pBtnSat = built.Get<QPushButton>(IDC_DAY_SAT);
    m_pBtnSunSat = built.Get<QPushButton>(IDC_DAY_SUN_SAT);
    m_pBtnMonSat = built.Get<QPushButton>(IDC_DAY_MON_SAT);
    m_pBtnMonFri = built.Get<QPushButton>(IDC_DAY_MON_FRI);
    m_pCheckWeekly = built.Get<QCheckBox>(IDC_WEEKLY);
    m_pComboWeeks = built.Get<QComboBox>(IDC_WEEKS_AHEAD);
    m_pEditStartHour = built.Get<QLineEdit>(IDC_START_HOUR);
    m_pEditStartMinute = built.Get<QLineEdit>(IDC_START_MINUTE);
    m_pEditEndHour = built.Get<QLineEdit>(IDC_END_HOUR);
    m_pEditEndMinute = built.Get<QLineEdit>(IDC_END_MINUTE);
    m_pEditChannel = built.Get<QLineEdit>(IDC_CHANNEL);
    m_pCheckTriple = built.Get<QCheckBox>(IDC_TRIPLE);
    m_pCheckBs = built.Get<QCheckBox>(IDC_BS);
    m_pBtnCodeA = built.Get<QPushButton>(IDC_CODE_A);
    m_pBtnCodeB = built.Get<QPushButton>(IDC_CODE_B);
    m_pStaticDate = built.Get<QLabel>(IDC_TARGET_DATE);
    m_pEditComment = built.Get<QLineEdit>(IDC_COMMENT);
    m_pBtnOk = built.Get<QPushButton>(IDOK);
    // The comment may take what the row Insert writes leaves of a list-file value.
    InstallCommentFilter(m_pEditComment,
                         [this] { return FormatListValue(FormatRowWith(std::string())).size(); });

    connect(m_pEditStartHour, &QLineEdit::textChanged, this, &CEntryEditor::OnChangeStartHour);
    connect(m_pEditStartMinute, &QLineEdit::textChanged, this, &CEntryEditor::OnChangeStartMinute);
    connect(m_pEditEndHour, &QLineEdit::textChanged, this, &CEntryEditor::OnChangeEndHour);
    connect(m_pEditEndMinute, &QLineEdit::textChanged, this, &CEntryEditor::OnChangeEndMinute);
    connect(m_pEditChannel, &QLineEdit::textChanged, this, &CEntryEditor::OnChangeChannel);
    connect(m_pTabVariant, &CTabCtrl::SelChange, this, &CEntryEditor::OnSelChangeTab);
    // Any change of the choice counts, also one that a screen reader makes, which tells no
    // activation; the editor's own changes do not come back (ShowWeeksAhead).
    connect(m_pComboWeeks, &QComboBox::currentIndexChanged, this, &CEntryEditor::OnSelChangeWeeks);
    const std::pair<QAbstractButton*, void (CEntryEditor::*)()> clicked[] = {
        {m_pCheckBs, &CEntryEditor::OnChangeChannel},
        {m_pBtnSun, &CEntryEditor::OnClickedDaySun},
        {m_pBtnMon, &CEntryEditor::OnClickedDayMon},
        {m_pBtnTue, &CEntryEditor::OnClickedDayTue},
        {m_pBtnWed, &CEntryEditor::OnClickedDayWed},
        {m_pBtnThu, &CEntryEditor::OnClickedDayThu},
        {m_pBtnFri, &CEntryEditor::OnClickedDayFri},
        {m_pBtnSat, &CEntryEditor::OnClickedDaySat},
        {m_pBtnSunSat, &CEntryEditor::OnClickedDaySunSat},
        {m_pBtnMonSat, &CEntryEditor::OnClickedDayMonSat},
        {m_pBtnMonFri, &CEntryEditor::OnClickedDayMonFri},
        {m_pCheckWeekly, &CEntryEditor::OnClickedWeekly},
        {m_pBtnCodeA, &CEntryEditor::OnClickedCodeA},
        {m_pBtnCodeB, &CEntryEditor::OnClickedCodeB},
    };
    for (const auto& [pButton, pHandler] : clicked)
        connect(pButton, &QAbstractButton::clicked, this, pHandler);
}

void CEntryEditor::SetNotReady() { m_nDay = DayCode::kNotReady; }

void CEntryEditor::SetUp() {
    m_pTabVariant->InsertItem(0, QStringLiteral("ビクター１"));
    m_pTabVariant->InsertItem(1, QStringLiteral("ビクター2"));
    for (QLineEdit* p :
         {m_pEditStartHour, m_pEditStartMinute, m_pEditEndHour, m_pEditEndMinute, m_pEditChannel}) {
        p->setMaxLength(kEditLimit);
    }
    m_nWeeksAhead = 0;
    m_nDay = DayCode::kNone;
    m_nAbCode = -1;
    m_nTargetMonth = -1;
    m_nTargetDay = -1;
    m_pDayButton = nullptr;
}

void CEntryEditor::Start() {
    OnClickedCodeA();
    SelectVariant(0);
}

EditorEntry CEntryEditor::ReadEntry() const {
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
    entry.nTargetMonth = m_nTargetMonth;
    entry.nTargetDay = m_nTargetDay;
    return entry;
}

ListCells CEntryEditor::FormatRowWith(const std::string& szComment) const {
    const EditorEntry entry = ReadEntry();
    // Ａ and Ｂ are pressed as m_nAbCode says: SelectAbCode sets both.
    return FormatListRow(ToTimerEntry(entry), entry.nAbCode == 0, entry.nAbCode == 1, szComment);
}

ListCells CEntryEditor::FormatEditorRow() const {
    return FormatRowWith(m_pEditComment->text().toStdString());
}

bool CEntryEditor::RefreshEntry() {
    EditorEntry entry = ReadEntry();
    const bool bValid = CheckEditorEntry(entry);
    m_nTargetMonth = entry.nTargetMonth;
    m_nTargetDay = entry.nTargetDay;

    if (m_nTargetMonth > 0 && m_nTargetDay > 0) {
        m_pStaticDate->setText(QString::asprintf("日時(%02d/%02d)", m_nTargetMonth, m_nTargetDay));
    } else {
        m_pStaticDate->setText(QStringLiteral("日時(--/--)"));
    }
    // The date is the one "送信" would send for; a screen reader tells it with the button.
    if (m_pBtnOk->accessibleDescription() != m_pStaticDate->text())
        m_pBtnOk->setAccessibleDescription(m_pStaticDate->text());
    m_pBtnOk->setEnabled(bValid);
    if (!m_bTold || bValid != m_bToldValid || m_nTargetMonth != m_nToldMonth ||
        m_nTargetDay != m_nToldDay) {
        m_bTold = true;
        m_bToldValid = bValid;
        m_nToldMonth = m_nTargetMonth;
        m_nToldDay = m_nTargetDay;
        emit EntryChanged(bValid, m_nTargetMonth, m_nTargetDay);
    }
    return bValid;
}

void CEntryEditor::ShowWeeksAhead(int nIndex) {
    const QSignalBlocker blocker(m_pComboWeeks);
    m_pComboWeeks->setCurrentIndex(nIndex);
}

void CEntryEditor::SelectVariant(int nIndex) {
    m_pTabVariant->SetCurSel(nIndex);
    // Refilling the list moves its choice; the editor sets it below.
    const QSignalBlocker blocker(m_pComboWeeks);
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
        if (m_nWeeksAhead > 1) m_nWeeksAhead = 0;
    } else {
        for (QPushButton* pButton : patterns) pButton->setVisible(false);
        if (IsDayPattern(m_nDay)) m_nDay = DayCode::kNone;
        m_pComboWeeks->addItem(QStringLiteral("二週間後"));
        m_pComboWeeks->addItem(QStringLiteral("三週間後"));
    }
    m_nVariant = nIndex;
    m_pComboWeeks->setCurrentIndex(m_nWeeksAhead);
    m_pComboWeeks->setEnabled(true);
    RefreshEntry();
}

void CEntryEditor::SelectDay(int nDay, QAbstractButton* pButton) {
    if (m_nDay == DayCode::kNotReady) return;
    if (m_nDay != DayCode::kNone && m_pDayButton != nullptr) m_pDayButton->setChecked(false);
    m_nDay = nDay;
    pButton->setChecked(true);
    m_pDayButton = pButton;
    if (IsDayPattern(nDay)) {
        m_pCheckWeekly->setChecked(true);
        m_nWeeksAhead = 0;
        ShowWeeksAhead(0);
        m_pCheckWeekly->setEnabled(false);
        m_pComboWeeks->setEnabled(false);
    } else {
        m_pCheckWeekly->setEnabled(true);
        if (m_nVariant == CodeVariant::kVictor2 || !m_pCheckWeekly->isChecked())
            m_pComboWeeks->setEnabled(true);
    }
    RefreshEntry();
}

void CEntryEditor::SelectAbCode(int nCode) {
    m_pBtnCodeA->setChecked(nCode == 0);
    m_pBtnCodeB->setChecked(nCode == 1);
    m_nAbCode = nCode;
    RefreshEntry();
}

void CEntryEditor::OnChangeStartHour() {
    ApplyTimeEditRule(m_pEditStartHour, 23, m_pEditStartMinute);
    RefreshEntry();
}

void CEntryEditor::OnChangeStartMinute() {
    ApplyTimeEditRule(m_pEditStartMinute, 59, m_pEditEndHour);
    RefreshEntry();
}

void CEntryEditor::OnChangeEndHour() {
    ApplyTimeEditRule(m_pEditEndHour, 23, m_pEditEndMinute);
    RefreshEntry();
}

void CEntryEditor::OnChangeEndMinute() {
    ApplyTimeEditRule(m_pEditEndMinute, 59, m_pEditChannel);
    RefreshEntry();
}

void CEntryEditor::OnChangeChannel() { RefreshEntry(); }

void CEntryEditor::OnSelChangeTab(int nIndex) { SelectVariant(nIndex); }

void CEntryEditor::OnSelChangeWeeks(int nIndex) {
    m_nWeeksAhead = nIndex;
    RefreshEntry();
}

void CEntryEditor::OnClickedDaySun() { SelectDay(0, m_pBtnSun); }
void CEntryEditor::OnClickedDayMon() { SelectDay(1, m_pBtnMon); }
void CEntryEditor::OnClickedDayTue() { SelectDay(2, m_pBtnTue); }
void CEntryEditor::OnClickedDayWed() { SelectDay(3, m_pBtnWed); }
void CEntryEditor::OnClickedDayThu() { SelectDay(4, m_pBtnThu); }
void CEntryEditor::OnClickedDayFri() { SelectDay(5, m_pBtnFri); }
void CEntryEditor::OnClickedDaySat() { SelectDay(6, m_pBtnSat); }
void CEntryEditor::OnClickedDaySunSat() { SelectDay(DayCode::kSunToSat, m_pBtnSunSat); }
void CEntryEditor::OnClickedDayMonSat() { SelectDay(DayCode::kMonToSat, m_pBtnMonSat); }
void CEntryEditor::OnClickedDayMonFri() { SelectDay(DayCode::kMonToFri, m_pBtnMonFri); }

void CEntryEditor::OnClickedWeekly() {
    if (m_nVariant == CodeVariant::kVictor1 && m_pCheckWeekly->isChecked()) {
        m_nWeeksAhead = 0;
        ShowWeeksAhead(0);
        m_pComboWeeks->setEnabled(false);
    } else {
        m_pComboWeeks->setEnabled(true);
    }
    RefreshEntry();
}

void CEntryEditor::OnClickedCodeA() { SelectAbCode(0); }
void CEntryEditor::OnClickedCodeB() { SelectAbCode(1); }

// A damaged row may hold more than an edit takes from the keyboard. The text is shown whole, so
// the editor holds what the row holds (and the entry is not valid), rather than a cut value that
// could pass; the limit comes back once the user has shortened the text.
void CEntryEditor::AllowLongText(QLineEdit* pEdit, int nLength) {
    if (m_keyLimits.find(pEdit) == m_keyLimits.end()) {
        m_keyLimits[pEdit] = pEdit->maxLength();
        connect(pEdit, &QLineEdit::textChanged, this, [this, pEdit](const QString& szText) {
            const int nLimit = m_keyLimits[pEdit];
            if (pEdit->maxLength() > nLimit && szText.size() <= nLimit) pEdit->setMaxLength(nLimit);
        });
    }
    pEdit->setMaxLength(nLength);
}

// Every text given to an edit counts as a change, also one equal to what it holds, so loading a
// row runs each edit's handler whatever the editor showed before.
void CEntryEditor::SetEditText(QLineEdit* pEdit, const std::string& sz) {
    const QString szText = QString::fromStdString(sz);
    if (szText.size() > pEdit->maxLength()) AllowLongText(pEdit, static_cast<int>(szText.size()));
    if (pEdit->text() == szText) {
        emit pEdit->textChanged(szText);
    } else {
        pEdit->setText(szText);
    }
}

bool CEntryEditor::LoadEntry(const ListCells& cells) {
    EditorEntry row;
    row.nDay = kNoDay;
    row.szStartHour = row.szStartMinute = row.szEndHour = row.szEndMinute = kNotRead;
    std::string szComment;
    if (!ReadListRowForEditor(cells, &row, &szComment)) return false;

    // A day button runs as if clicked; the weekly box and the weeks list are only set.
    using DayHandler = void (CEntryEditor::*)();
    static constexpr DayHandler kDayClicked[10] = {
        &CEntryEditor::OnClickedDaySun,    &CEntryEditor::OnClickedDayMon,
        &CEntryEditor::OnClickedDayTue,    &CEntryEditor::OnClickedDayWed,
        &CEntryEditor::OnClickedDayThu,    &CEntryEditor::OnClickedDayFri,
        &CEntryEditor::OnClickedDaySat,    &CEntryEditor::OnClickedDaySunSat,
        &CEntryEditor::OnClickedDayMonSat, &CEntryEditor::OnClickedDayMonFri,
    };  // by DayCode 0 to 9
    if (row.nDay >= 0 && row.nDay <= DayCode::kMonToFri) (this->*kDayClicked[row.nDay])();
    m_pCheckWeekly->setChecked(row.bWeekly);
    m_nWeeksAhead = row.nWeeksAhead;
    ShowWeeksAhead(m_nWeeksAhead);
    // Setting an edit's text runs its handler, as typing does.
    if (row.szStartHour != kNotRead) {
        SetEditText(m_pEditStartHour, row.szStartHour);
        SetEditText(m_pEditStartMinute, row.szStartMinute);
    }
    if (row.szEndHour != kNotRead) {
        SetEditText(m_pEditEndHour, row.szEndHour);
        SetEditText(m_pEditEndMinute, row.szEndMinute);
    }
    m_pCheckBs->setChecked(row.bBs);
    SetEditText(m_pEditChannel, row.szChannel);
    m_pCheckTriple->setChecked(row.bTriple);
    SelectVariant(row.nVariant);
    SelectAbCode(row.nAbCode);
    // The comment as the row holds it, also when it is longer than typing would make it.
    SetCommentText(m_pEditComment, QString::fromStdString(szComment));
    return true;
}

}  // namespace pelkam

// The meta-object code goes with this file, so the class links only where it is used.
#include "moc_entry_editor.cpp"

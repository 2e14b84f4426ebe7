// CEntryEditor: the timer entry editor of the main window, its controls, its state and handlers.
#pragma once

#include <QtCore/QObject>
#include <map>
#include <string>

#include "timer/list_model.h"
#include "timer/timer_entry.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pelkam {

struct BuiltDialog;
class CTabCtrl;

// The controls on the tab strip in which one entry is composed, the date display and "送信".
// After every change the entry is checked; the check decides whether "送信" is enabled, and
// EntryChanged tells the window when the entry's validity or its date has changed.
class CEntryEditor : public QObject {
    Q_OBJECT

  public:
    // Binds the editor's controls of the main window's template and connects each to its
    // handler, as a widget does with its children; "送信" is the window's to connect.
    void Bind(const BuiltDialog& built);

    // While the window starts (the splash): day buttons are ignored until SetUp.
    void SetNotReady();
    // The tabs, the two-character limit of the number edits, the first state (no day, no A/B
    // code, no date).
    void SetUp();
    // The first entry: code Ａ, then the tab "ビクター１".
    void Start();

    // The entry as the controls and the members hold it; the target date is the last check's.
    EditorEntry ReadEntry() const;
    // The cells Insert writes: the entry and the comment.
    ListCells FormatEditorRow() const;
    // Loads a row as a double click does: the day button clicked, the edits set as typing sets
    // them, the rest set. False, changing nothing, for a separator row.
    bool LoadEntry(const ListCells& cells);

    // Checks the entry now: its target date (from the clock), the date shown, "送信"; true when it
    // is valid. The window calls it before a send and when the minute changes.
    bool RefreshEntry();

    int GetVariant() const { return m_nVariant; }
    int GetDay() const { return m_nDay; }
    const QAbstractButton* GetDayButton() const { return m_pDayButton; }
    int GetWeeksAhead() const { return m_nWeeksAhead; }
    int GetAbCode() const { return m_nAbCode; }
    int GetTargetMonth() const { return m_nTargetMonth; }
    int GetTargetDay() const { return m_nTargetDay; }

  signals:
    // The check's verdict or the target date differs from the last refresh's (the first refresh
    // always tells).
    void EntryChanged(bool bValid, int nTargetMonth, int nTargetDay);

  private:
    void SelectVariant(int nIndex);
    void SelectDay(int nDay, QAbstractButton* pButton);
    void SelectAbCode(int nCode);
    // Sets the weeks list's choice without running its handler.
    void ShowWeeksAhead(int nIndex);

    // The controls' handlers, connected by Bind; each ends in RefreshEntry.
    void OnChangeStartHour();
    void OnChangeStartMinute();
    void OnChangeEndHour();
    void OnChangeEndMinute();
    void OnChangeChannel();  // channel text and the ＢＳ box
    void OnSelChangeTab(int nIndex);
    void OnSelChangeWeeks(int nIndex);
    void OnClickedDaySun();
    void OnClickedDayMon();
    void OnClickedDayTue();
    void OnClickedDayWed();
    void OnClickedDayThu();
    void OnClickedDayFri();
    void OnClickedDaySat();
    void OnClickedDaySunSat();
    void OnClickedDayMonSat();
    void OnClickedDayMonFri();
    void OnClickedWeekly();
    void OnClickedCodeA();
    void OnClickedCodeB();

    ListCells FormatRowWith(const std::string& szComment) const;
    // A loaded text longer than the keyboard may type; the limit comes back once it is shorter.
    void AllowLongText(QLineEdit* pEdit, int nLength);
    void SetEditText(QLineEdit* pEdit, const std::string& sz);

    CTabCtrl* m_pTabVariant = nullptr;        // 1020
    QPushButton* m_pBtnSun = nullptr;         // 1009
    QPushButton* m_pBtnMon = nullptr;         // 1010
    QPushButton* m_pBtnTue = nullptr;         // 1011
    QPushButton* m_pBtnWed = nullptr;         // 1012
    QPushButton* m_pBtnThu = nullptr;         // 1013
    QPushButton* m_pBtnFri = nullptr;         // 1014
    QPushButton* m_pBtnSat = nullptr;         // 1015
    QPushButton* m_pBtnSunSat = nullptr;      // 1016
    QPushButton* m_pBtnMonSat = nullptr;      // 1019
    QPushButton* m_pBtnMonFri = nullptr;      // 1017
    QCheckBox* m_pCheckWeekly = nullptr;      // 1018
    QComboBox* m_pComboWeeks = nullptr;       // 1021
    QLineEdit* m_pEditStartHour = nullptr;    // 1022
    QLineEdit* m_pEditStartMinute = nullptr;  // 1023
    QLineEdit* m_pEditEndHour = nullptr;      // 1024
    QLineEdit* m_pEditEndMinute = nullptr;    // 1025
    QLineEdit* m_pEditChannel = nullptr;      // 1028
    QCheckBox* m_pCheckTriple = nullptr;      // 1026
    QCheckBox* m_pCheckBs = nullptr;          // 1027
    QPushButton* m_pBtnCodeA = nullptr;       // 1029
    QPushButton* m_pBtnCodeB = nullptr;       // 1030
    QLabel* m_pStaticDate = nullptr;          // 1031
    QLineEdit* m_pEditComment = nullptr;      // 1040
    QPushButton* m_pBtnOk = nullptr;          // 1 "送信"

    int m_nVariant = 0;
    int m_nDay = -1;
    QAbstractButton* m_pDayButton = nullptr;
    int m_nWeeksAhead = 0;
    int m_nAbCode = -1;
    int m_nTargetMonth = -1;
    int m_nTargetDay = -1;

    // What the last refresh told through EntryChanged; none before the first.
    bool m_bToldValid = false;
    int m_nToldMonth = -1;
    int m_nToldDay = -1;
    bool m_bTold = false;
    // The keyboard limit of each edit that holds a longer loaded text.
    std::map<QLineEdit*, int> m_keyLimits;
};

}  // namespace pelkam

// CMainDlg: the main window (dialog 102) with the editor, the timer list and the transfer tick.
#pragma once

#include <QtCore/QRect>
#include <QtGui/QIcon>
#include <QtWidgets/QDialog>
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/settings.h"
#include "device/transfer_scheduler.h"
#include "serial/tcomm_sio.h"
#include "ui/dialog_builder.h"
#include "ui/main_layout.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace pelkam {

class CInputLock;
class CTabCtrl;
class CTimerListCtrl;

// Where the settings file and the list file live: the working directory unless a test moves them.
struct MainFiles {
    std::string szDir = ".";
};

class CMainDlg : public QDialog, public CTransferHost {
    Q_OBJECT

  public:
    // Shows a warning over pParent; with bRetry the user chooses Retry (true) or Cancel (false).
    // Tests replace it to answer without a person.
    using MessageBoxFn = std::function<bool(QWidget* pParent, const QString& szText, bool bRetry)>;
    static void SetMessageBox(MessageBoxFn fn);
    static bool ShowMessage(QWidget* pParent, const QString& szText, bool bRetry);

    explicit CMainDlg(QWidget* pParent = nullptr, MainFiles files = {});
    ~CMainDlg() override;

    // Start-up steps 1-19: settings, port, splash, tick, tabs, columns, list file, editor,
    // window rectangle. Run once, before the window is shown; DoModal runs it itself.
    bool OnInitDialog();
    // Runs the window until it is closed; the destruction steps run on the way out.
    int DoModal();

    // The control of the template with that id (the first, for -1), or nullptr.
    QWidget* GetDlgItem(int nId) const { return m_built.Get(nId); }
    const BuiltDialog& GetBuiltDialog() const { return m_built; }

    // Opens the device information dialog in normal mode (About... and the context menu item).
    void OnAbout();
    // The context menu's system commands; 0x10..0x1F open the device information dialog.
    void OnSysCommand(int nId);

    // Ends the window as Esc does (the signal handler of the application uses it too).
    void EndFromOutside();
    // A signal asks the program to end. After a hang-up (bHangUp: the session is gone), or when
    // the window was already ending, nobody is asked any more: a save that fails is reported on
    // standard error and the program ends with status 1.
    void OnEndSignal(bool bHangUp);
    // Whether failed saves are reported on standard error instead of asked about.
    bool IsAskingNobody() const { return m_bAskNobody; }

    // Whether the list file and the settings file were read at start-up; one that could not be
    // read is reported when the window shows and is not overwritten at exit.
    bool IsListFileLoaded() const { return m_bListLoadOk; }
    bool IsSettingsFileLoaded() const { return m_bSettingsLoadOk; }
    const std::string& GetListLoadError() const { return m_szListLoadError; }

    // Destruction steps 1-3 and 5-7: window rectangle, column widths, list file, tick, settings,
    // port. Save failures are shown with Retry and Cancel. Runs once.
    void OnDestroy();

    // Column widths when the file has none: the sample texts' widths, and the rest of the list's
    // width for the comment.
    std::array<int, kListColumns> MeasureColumnDefaults() const;
    const Settings& GetSettings() const { return m_settings; }

    // Whether the last save of each file succeeded (for callers that want an exit status).
    bool IsSaveOk() const { return m_bSaveOk; }

    // CTransferHost. While a batch runs the window takes no input and only the list's Send
    // button is greyed; everything else keeps its look.
    void EnableBatchWindow(bool bEnable) override;
    void OnBatchRow(int nRow, bool bSent, int nRowsLeft) override;
    void OnTransferEnd(bool bAnswered) override;
    // Fits the batch's status text between the list's Send button and Insert.
    void PlaceBatchProgress();

    // Editor (main_dlg_editor.cpp).
    void RefreshEntry();
    void SelectVariant(int nIndex);
    void SelectDay(int nDay, QAbstractButton* pButton);
    void SelectAbCode(int nCode);
    void OnOK();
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

    // List commands (main_dlg_list.cpp).
    int FindNextSelected(int nStart) const;
    // The cells Insert writes: the editor's entry and the comment.
    ListCells FormatEditorRow(const std::string& szComment) const;
    void OnInsert();
    void OnSeparator();
    void OnDelete();
    void OnDeltaPosMove(int nDelta);
    void OnDblClkTimerList();
    void OnSendList();

    // Control objects bound by id.
    QPushButton* m_pBtnDelete = nullptr;      // 1038
    QPushButton* m_pBtnSeparator = nullptr;   // 1055
    QPushButton* m_pBtnSendList = nullptr;    // 1041
    QFrame* m_pFrameListBand = nullptr;       // 1056
    QWidget* m_pUpDown = nullptr;             // 1054
    QPushButton* m_pBtnInsert = nullptr;      // 1039
    QLineEdit* m_pEditComment = nullptr;      // 1040
    CTimerListCtrl* m_pListTimer = nullptr;   // 1037
    QLabel* m_pStaticDate = nullptr;          // 1031
    QPushButton* m_pBtnOk = nullptr;          // 1
    QPushButton* m_pBtnWed = nullptr;         // 1012
    QPushButton* m_pBtnCodeB = nullptr;       // 1030
    QPushButton* m_pBtnCodeA = nullptr;       // 1029
    QPushButton* m_pBtnTue = nullptr;         // 1011
    QPushButton* m_pBtnThu = nullptr;         // 1013
    QPushButton* m_pBtnSunSat = nullptr;      // 1016
    QPushButton* m_pBtnSun = nullptr;         // 1009
    QLineEdit* m_pEditStartMinute = nullptr;  // 1023
    QLineEdit* m_pEditStartHour = nullptr;    // 1022
    QPushButton* m_pBtnSat = nullptr;         // 1015
    QComboBox* m_pComboWeeks = nullptr;       // 1021
    QPushButton* m_pBtnMonSat = nullptr;      // 1019
    QPushButton* m_pBtnMonFri = nullptr;      // 1017
    QPushButton* m_pBtnMon = nullptr;         // 1010
    CTabCtrl* m_pTabVariant = nullptr;        // 1020
    QPushButton* m_pBtnFri = nullptr;         // 1014
    QLineEdit* m_pEditEndMinute = nullptr;    // 1025
    QLineEdit* m_pEditEndHour = nullptr;      // 1024
    QLineEdit* m_pEditChannel = nullptr;      // 1028
    QCheckBox* m_pCheckBs = nullptr;          // 1027
    QCheckBox* m_pCheckWeekly = nullptr;      // 1018
    QCheckBox* m_pCheckTriple = nullptr;      // 1026
    QPushButton* m_pBtnAbout = nullptr;       // 1003

    QIcon m_hIcon;
    CTcommSio m_sio;
    // The link procedures with their settings ("CommSpeed", "CommandWait", "DataWait"), and the
    // scheduler, which owns the transfer state ("TimerSendWait" is its setting); the window asks
    // it for SendState and the rest.
    CDeviceLink m_link{m_sio};
    CTransferScheduler m_scheduler{m_link};
    // The 100 ms tick, none until step 8. It rests while a tick would have nothing to do and
    // wakes on the same 100 ms grid when a send starts.
    QTimer* m_nTickTimer = nullptr;

    // Editor state.
    int m_nVariant = 0;
    int m_nDay = -1;
    QAbstractButton* m_pDayButton = nullptr;
    int m_nWeeksAhead = 0;
    int m_nAbCode = -1;
    int m_nTargetMonth = -1;
    int m_nTargetDay = -1;

    int m_nLoadedKeys = 0;
    int m_bLayoutReady = 0;

    // The geometry the layout last worked from, for tests.
    const MainLayoutInput& GetLastLayoutInput() const { return m_lastLayout; }
    MainLayoutInput ReadLayoutInput(int cx, int cy) const;
    void ApplyLayout(int cx, int cy);

  protected:
    void done(int nResult) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

  private:
    QWidget* CreateControl(const DlgItem& item, QWidget* pParent);
    // The list control and the up-down control are made by the list commands' file.
    QWidget* CreateTimerList(QWidget* pParent);
    QWidget* CreateUpDown(QWidget* pParent);
    void BindControls();
    void ConnectEditorControls();
    void ConnectListControls();
    void OnTimer();
    // Before anything that may start a transfer: a resting tick runs again, its next tick due
    // where it would have come had it never stopped.
    void WakeTick();
    void SetUpColumns();
    void LoadList();
    void RestoreWindowRect(const WindowRect& rect);
    // The window manager's frame around the client area; none until the window is shown.
    QMargins FrameMargins() const;
    bool SaveListWithRetry();
    bool SaveSettingsWithRetry();
    void RunAboutDlg(bool bAutoClose);
    // The settings file: section "Pelkam" into the members (gives CommPort), the two
    // "Timer List" widths and the window rectangle, and their writing at exit.
    int ReadSettings();

    MainFiles m_files;
    BuiltDialog m_built;
    bool m_bInitDone = false;
    bool m_bDestroyed = false;
    bool m_bEndRequested = false;
    bool m_bAskNobody = false;
    bool m_bListLoadOk = true;
    bool m_bSettingsLoadOk = true;
    std::string m_szSettingsLoadError;
    bool m_bLoadReported = false;
    Settings m_settings;  // as read at start-up; written back at exit
    std::string m_szListLoadError;
    bool m_bSaveOk = true;
    QRect m_rcRestore;  // outer rectangle read at start-up, fitted once the frame is known
    bool m_bRestorePending = false;
    MainLayoutInput m_lastLayout{};
    std::chrono::steady_clock::time_point m_tickDue{};  // when the tick timer fires next
    // Rows of the running or last batch that could not be sent, counted from 1.
    std::vector<int> m_batchSkipped;
    CInputLock* m_pInputLock = nullptr;  // engaged while a batch runs
};

}  // namespace pelkam

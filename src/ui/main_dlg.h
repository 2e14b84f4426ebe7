// CMainDlg: the main window (dialog 102): start-up, layout, list commands and the end.
#pragma once

#include <QtCore/QMargins>
#include <QtGui/QIcon>
#include <QtWidgets/QDialog>
#include <array>

#include "device/device_link.h"
#include "device/transfer_scheduler.h"
#include "serial/tcomm_sio.h"
#include "ui/batch_progress.h"
#include "ui/entry_editor.h"
#include "ui/list_edits.h"
#include "ui/main_files.h"
#include "ui/main_layout.h"
#include "ui/resting_tick.h"
#include "ui/widgets/dialog_builder.h"
#include "ui/window_fitter.h"

class QFrame;
class QPoint;
class QPushButton;
class QTimer;

namespace pelkam {

class CInputLock;
class CListPlan;
class CPlanDlg;
class CTimerListCtrl;

class CMainDlg : public QDialog, public TransferHost {
    Q_OBJECT

  public:
    explicit CMainDlg(QWidget* pParent = nullptr, MainFiles files = {});
    ~CMainDlg() override;

    // Start-up: settings, port, splash, tick, the controls, list file, editor, window rectangle.
    // Run once, before the window is shown; DoModal runs it itself.
    bool OnInitDialog();
    // The start-up of the controls, which needs neither files nor the port: the editor's tabs,
    // limits and first state, the list's columns (the widths read from the settings, else the
    // measured ones).
    void SetUpControls();
    // After the list file: the editor's first entry (code Ａ, the first tab), the up-down control
    // at its middle.
    void StartEditor();
    // Runs the window until it is closed; the destruction steps run on the way out.
    int DoModal();

    // The control of the template with that id (the first, for -1), or nullptr.
    QWidget* GetDlgItem(int nId) const { return m_built.Get(nId); }
    const BuiltDialog& GetBuiltDialog() const { return m_built; }

    // Opens the device information dialog in normal mode (About... and the context menu item).
    void OnAbout();
    // The context menu's system commands; 0x10..0x1F open the device information dialog.
    void OnSysCommand(int nId);
    // The context menu's "予約の予定": the plan dialog, modeless, made at its first use.
    void OnPlan();

    // Ends the window as Esc does (the signal handler of the application uses it too).
    void EndFromOutside();
    // A signal asks the program to end. After a hang-up (bHangUp: the session is gone), or when
    // the window was already ending, nobody is asked any more: a save that fails is reported on
    // standard error and the program ends with status 1.
    void OnEndSignal(bool bHangUp);

    // The end: window rectangle, column widths, list file, settings, tick, port. Save failures
    // are shown with Retry and Cancel. Runs once; false, with the window still running, when the
    // user chose to keep it open rather than write over a file another program changed.
    bool OnDestroy();
    // Whether the last save of each file succeeded (for callers that want an exit status).
    bool IsSaveOk() const { return m_files.IsSaveOk(); }

    // TransferHost. While a batch runs the window takes no input and only the list's Send
    // button is greyed; everything else keeps its look.
    void EnableBatchWindow(bool bEnable) override;
    void OnBatchRow(int nRow, bool bSent, int nRowsLeft) override;
    // The trouble of a send is told beside the list's "送信": an answer that did not come, a port
    // that failed under it.
    void OnTransferEnd(bool bAnswered) override;
    void OnPortLost() override;

    // The Send command: the editor's entry to the device.
    void OnOK();
    int FindNextSelected(int nStart) const;

    // What tests and benchmarks look at: the parts, the port, the scheduler and the tick.
    const CEntryEditor& GetEditor() const { return m_editor; }
    const CBatchProgress& GetBatchProgress() const { return m_progress; }
    CListEdits& GetListEdits() { return m_listEdits; }
    const CPlanDlg* GetPlanDlg() const { return m_pPlanDlg; }
    CListPlan& GetListPlan() { return *m_pListPlan; }
    CTcommSio& GetPort() { return m_sio; }
    CTransferScheduler& GetScheduler() { return m_scheduler; }
    const QTimer* GetTickTimer() const { return m_tick.GetTimer(); }
    bool IsLayoutReady() const { return m_bLayoutReady != 0; }
    // Until the window manager has told the frame, or long enough that there is none.
    bool IsWatchingFrame() const { return m_fitter.IsWatchingFrame(); }

    // These come first of all members, in a private section of their own between the public and
    // the protected ones: members are made in the order they are declared, and the parts below
    // that take the port, the link or the scheduler (the tick, the files) must be made after them
    // and go before them.
  private:
    QIcon m_hIcon;
    CTcommSio m_sio;
    // The link procedures with their settings ("CommSpeed", "CommandWait", "DataWait"), and the
    // scheduler, which owns the transfer state ("TimerSendWait" is its setting); the window asks
    // it for SendState and the rest.
    CDeviceLink m_link{m_sio};
    CTransferScheduler m_scheduler{m_link};

  protected:
    void done(int nResult) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

  private:
    QWidget* CreateControl(const DlgItem& item, QWidget* pParent);
    // The list control and the up-down control are made by the list commands' file.
    QWidget* CreateTimerList(QWidget* pParent);
    QWidget* CreateUpDown(QWidget* pParent);
    void BindControls();
    // Connects the signals of the list band's controls to the handlers below that take them
    // (the editor connects its own).
    void ConnectListControls();
    // The window's menu: at a place on the screen, and on the Menu key and Shift+F10.
    void ShowWindowMenu(const QPoint& ptGlobal);
    void ShowWindowMenuAt(const QWidget* pControl);
    void AddWindowMenuKeys();

    // The list commands (main_dlg_list.cpp).
    void OnInsert();
    void OnSeparator();
    void OnDelete();
    void OnDeltaPosMove(int nDelta);
    void OnDblClkTimerList();
    void OnSendList();
    // The list's clashes beside its "送信", whenever the plan has changed.
    void ShowClashes();

    // The layout on resize (main_layout.cpp does the arithmetic).
    MainLayoutInput ReadLayoutInput(int cx, int cy) const;
    void ApplyLayout(int cx, int cy);
    // Column widths when the file has none: the sample texts' widths, and the rest of the list's
    // width for the comment.
    std::array<int, kListColumns> MeasureColumnDefaults() const;
    void SetUpColumns();
    // The smallest outer size that the resize layout leaves as it is, with that frame: it holds
    // its minimum, an outer size, against the client size.
    LayoutSize SmallestKeptSize(const QMargins& frame) const;

    void RunAboutDlg(bool bAutoClose);
    // Where the up-down control rests, so that both arrows always have a step to go.
    static constexpr int kUpDownHome = 50;

    // Control objects bound by id; the editor's are the editor's.
    QPushButton* m_pBtnDelete = nullptr;     // 1038
    QPushButton* m_pBtnSeparator = nullptr;  // 1055
    QPushButton* m_pBtnSendList = nullptr;   // 1041
    QFrame* m_pFrameListBand = nullptr;      // 1056
    QWidget* m_pUpDown = nullptr;            // 1054
    QPushButton* m_pBtnInsert = nullptr;     // 1039
    CTimerListCtrl* m_pListTimer = nullptr;  // 1037
    QPushButton* m_pBtnAbout = nullptr;      // 1003

    CEntryEditor m_editor;
    CBatchProgress m_progress;
    // Every change of the list goes through it, as a step that can be undone.
    CListEdits m_listEdits;
    // The recordings of the list: its tooltips, its clashes, and the plan dialog.
    CListPlan* m_pListPlan = nullptr;
    CPlanDlg* m_pPlanDlg = nullptr;
    // The 100 ms tick; its timer starts once the splash has closed.
    CRestingTick m_tick{m_scheduler};
    int m_bLayoutReady = 0;

    CMainFiles m_files;
    BuiltDialog m_built;
    bool m_bInitDone = false;
    bool m_bDestroyed = false;
    bool m_bEndRequested = false;
    // The window's place at start, fitted into the screen with the frame it gets.
    CWindowFitter m_fitter;
    CInputLock* m_pInputLock = nullptr;  // engaged while a batch runs
};

}  // namespace pelkam

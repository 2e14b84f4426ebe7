// CMainDlg: building the main window, its start-up, its layout and its end.
#include "ui/main_dlg.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QResizeEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include "res/resource.h"
#include "timer/list_row.h"
#include "ui/dialogs/about_dlg.h"
#include "ui/dialogs/plan_dlg.h"
#include "ui/input_lock.h"
#include "ui/widgets/accessible_controls.h"
#include "ui/widgets/app_icon.h"
#include "ui/widgets/timer_list_ctrl.h"
#include "ui/widgets/up_down_ctrl.h"

namespace pelkam {

namespace {

// Set only while the layout resizes the window itself.
int g_bResizing = 0;

}  // namespace

CMainDlg::CMainDlg(QWidget* pParent, MainFiles files)
    : QDialog(pParent),
      m_hIcon(AppIcon()),
      m_files(std::move(files), m_scheduler, m_sio),
      m_fitter(
          this, [this](const QMargins& frame) { return SmallestKeptSize(frame); },
          [this] { ApplyLayout(width(), height()); }) {
    m_built =
        BuildDialog(this, *FindDialogTemplate(IDD_PELKAM_DIALOG),
                    [this](const DlgItem& item, QWidget* p) { return CreateControl(item, p); });
    BindControls();
    m_editor.Bind(m_built);
    m_files.Bind(this, m_pListTimer);
    m_progress.Bind(this, m_pListTimer, m_pBtnSendList, m_pBtnInsert);
    m_pInputLock = new CInputLock(this, m_pListTimer);
    m_scheduler.SetHost(this);
    m_scheduler.SetList(m_pListTimer);
    connect(m_built.Get<QPushButton>(IDOK), &QPushButton::clicked, this, &CMainDlg::OnOK);
    ConnectListControls();
    AddWindowMenuKeys();
    connect(m_pBtnAbout, &QPushButton::clicked, this, &CMainDlg::OnAbout);
    // "挿入" is there for a valid entry, as "送信" is.
    connect(&m_editor, &CEntryEditor::EntryChanged, this,
            [this](bool bValid) { m_pBtnInsert->setEnabled(bValid); });
    // The port's worker has one message for the user. It is posted to this thread, so the worker
    // never waits for a box that the user has not closed yet.
    m_sio.SetWarningCallback([](const char* szText, const char* szCaption) {
        QString text = QString::fromUtf8(szText);
        QString caption = QString::fromUtf8(szCaption);
        QMetaObject::invokeMethod(
            qApp,
            [text, caption] {
                QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
                ReadWhole(&box);
                box.exec();
            },
            Qt::QueuedConnection);
    });
}

CMainDlg::~CMainDlg() {
    if (!m_bDestroyed && m_bInitDone) OnDestroy();
}

QWidget* CMainDlg::CreateControl(const DlgItem& item, QWidget* pParent) {
    switch (item.kind) {
        case DlgKind::kListView:
            return CreateTimerList(pParent);
        case DlgKind::kUpDown:
            return CreateUpDown(pParent);
        default:
            return nullptr;
    }
}

void CMainDlg::BindControls() {
    m_pBtnDelete = m_built.Get<QPushButton>(IDC_DELETE);
    m_pBtnSeparator = m_built.Get<QPushButton>(IDC_SEPARATOR);
    m_pBtnSendList = m_built.Get<QPushButton>(IDC_SEND_LIST);
    m_pFrameListBand = m_built.Get<QFrame>(IDC_LIST_BAND);
    m_pUpDown = m_built.Get(IDC_MOVE);
    m_pBtnInsert = m_built.Get<QPushButton>(IDC_INSERT);
    m_pListTimer = m_built.Get<CTimerListCtrl>(IDC_TIMER_LIST);
    m_pBtnAbout = m_built.Get<QPushButton>(IDC_ABOUT);
}

void CMainDlg::OnOK() {
    m_tick.Wake();
    // The day is the one of this moment: a window left open past the start would send a day that
    // has gone.
    if (!m_editor.RefreshEntry()) return;
    m_progress.BeginEntrySend();
    m_scheduler.SendEntry(ToTimerEntry(m_editor.ReadEntry()));
}

// ---- Layout on resize

MainLayoutInput CMainDlg::ReadLayoutInput(int cx, int cy) const {
    MainLayoutInput in;
    // The frame as the fitter knows it: Qt's own copy may still be none, or a reading made while
    // the window manager took the window in, and would go into the minimum.
    const QRect rcClient = geometry();
    const QRect rcFrame = rcClient.marginsAdded(m_fitter.Frame());
    in.W = ToLayoutRect(rcFrame);
    // The controls' places from the same record as the window's: the platform's idea of where
    // the window is (mapToGlobal) may already be the window manager's newest while this one is
    // not yet, and the difference would go into the minimum.
    auto screenRect = [this, ptClient = rcClient.topLeft()](const QWidget* p) {
        return ToLayoutRect(QRect(p->mapTo(this, QPoint(0, 0)) + ptClient, p->size()));
    };
    in.T = screenRect(m_built.Get(IDC_TAB_VARIANT));
    in.F = screenRect(m_pFrameListBand);
    in.L = screenRect(m_pListTimer ? static_cast<QWidget*>(m_pListTimer)
                                   : m_built.Get(IDC_TIMER_LIST));
    in.I = screenRect(m_pBtnInsert);
    in.D = screenRect(m_pBtnDelete);
    in.S = screenRect(m_pBtnSeparator);
    in.P = screenRect(m_pUpDown);
    in.cx = cx;
    in.cy = cy;
    in.nFrameX = rcClient.left() - rcFrame.left();
    in.nFrameY = rcFrame.bottom() - rcClient.bottom();
    in.nCaption = (rcClient.top() - rcFrame.top()) - in.nFrameY;
    return in;
}

void CMainDlg::ApplyLayout(int cx, int cy) {
    if (!m_bLayoutReady) return;
    if (g_bResizing) return;
    const MainLayoutInput in = ReadLayoutInput(cx, cy);
    const MainLayoutResult out = LayOutMainWindow(in);
    const QMargins frame(in.nFrameX, in.nCaption + in.nFrameY, in.nFrameX, in.nFrameY);
    // The window manager stops a drag at the same minimum, so the window does not jump back
    // after the drag has ended.
    const LayoutSize sizeMin = MainMinimumSize(in);
    const QSize sizeClientMin(sizeMin.cx - frame.left() - frame.right(),
                              sizeMin.cy - frame.top() - frame.bottom());
    if (minimumSize() != sizeClientMin) {
        g_bResizing = 1;
        setMinimumSize(sizeClientMin);
        g_bResizing = 0;
    }
    // A size the window manager reports from before the fit's own (which keeps the minimum) is
    // on its way; pulling the window to the minimum now would undo the fit.
    if (out.bResizeWindow && !m_fitter.IsResizePending()) {
        g_bResizing = 1;
        resize(out.sizeWindow.cx - frame.left() - frame.right(),
               out.sizeWindow.cy - frame.top() - frame.bottom());
        g_bResizing = 0;
    }
    m_pFrameListBand->resize(out.sizeBand.cx, out.sizeBand.cy);
    QWidget* pList = m_built.Get(IDC_TIMER_LIST);
    pList->resize(out.sizeList.cx, out.sizeList.cy);
    QWidget* buttons[] = {m_pBtnInsert, m_pBtnDelete, m_pBtnSeparator, m_pUpDown};
    const LayoutPoint points[] = {out.ptInsert, out.ptDelete, out.ptSeparator, out.ptUpDown};
    // Hiding a button that has the focus would pass the focus on; it comes back afterwards.
    QWidget* pFocus = QApplication::focusWidget();
    for (QWidget* p : buttons) p->hide();
    for (int i = 0; i < 4; ++i) buttons[i]->move(points[i].x, points[i].y);
    for (QWidget* p : buttons) p->show();
    m_progress.Place();
    if (pFocus && pFocus != QApplication::focusWidget() && pFocus->isVisible()) pFocus->setFocus();
}

void CMainDlg::resizeEvent(QResizeEvent* pEvent) {
    QDialog::resizeEvent(pEvent);
    m_fitter.Resized(pEvent->size());
    ApplyLayout(pEvent->size().width(), pEvent->size().height());
}

// ---- The window's menu: the context menu holds the system menu's item, the plan and the
// list's edits

void CMainDlg::contextMenuEvent(QContextMenuEvent* pEvent) { ShowWindowMenu(pEvent->globalPos()); }

void CMainDlg::AddWindowMenuKeys() {
    // The menu holds the only way to the plan, so the keyboard opens it too, wherever the focus
    // is, with the keys the desktops give a context menu.
    auto* pShortcut = new QShortcut(this);
    pShortcut->setKeys({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    pShortcut->setContext(Qt::WindowShortcut);
    connect(pShortcut, &QShortcut::activated, this,
            [this] { ShowWindowMenuAt(focusWidget() != nullptr ? focusWidget() : this); });
    // Some platforms (X11) and the accessibility action turn the Menu key into a context menu
    // of the control with the focus, an edit's Undo and Copy; it is the window's menu here too.
    for (QWidget* p : findChildren<QWidget*>()) p->installEventFilter(this);
}

bool CMainDlg::eventFilter(QObject* pWatched, QEvent* pEvent) {
    // The shortcut above takes the keys first; where Qt does not give them to it (the window
    // not counted as active again yet after a menu closed), the control gets them.
    if (pEvent->type() == QEvent::KeyPress && pWatched->isWidgetType()) {
        const QKeyCombination key = static_cast<QKeyEvent*>(pEvent)->keyCombination();
        if (key == QKeyCombination(Qt::Key_Menu) ||
            key == QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)) {
            ShowWindowMenuAt(static_cast<QWidget*>(pWatched));
            return true;
        }
    }
    if (pEvent->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(pEvent)->reason() == QContextMenuEvent::Keyboard &&
        pWatched->isWidgetType()) {
        ShowWindowMenuAt(static_cast<QWidget*>(pWatched));
        return true;
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void CMainDlg::ShowWindowMenuAt(const QWidget* pControl) {
    // Under the control the keys came from, where the user is looking.
    ShowWindowMenu(pControl->mapToGlobal(pControl->rect().center()));
}

void CMainDlg::ShowWindowMenu(const QPoint& ptGlobal) {
    QMenu menu(this);
    // The chosen item runs once the menu has closed, not inside its event loop.
    std::function<void()> chosen;
    const std::string szAbout = LoadResString(IDS_ABOUTBOX);
    if (!szAbout.empty()) {
        connect(menu.addAction(QString::fromUtf8(szAbout)), &QAction::triggered, this,
                [this, &chosen] { chosen = [this] { OnSysCommand(IDM_ABOUTBOX); }; });
    }
    connect(menu.addAction(QStringLiteral("予約の予定")), &QAction::triggered, this,
            [this, &chosen] { chosen = [this] { OnPlan(); }; });
    // The list's edits act on the list wherever the focus is; they open no window, so they run
    // as they are chosen.
    menu.addSeparator();
    for (QAction* pAction : m_listEdits.MenuActions()) menu.addAction(pAction);
    menu.exec(ptGlobal);
    if (chosen) chosen();
}

void CMainDlg::OnSysCommand(int nId) {
    if ((nId & 0xFFF0) == IDM_ABOUTBOX) OnAbout();
}

void CMainDlg::OnAbout() { RunAboutDlg(false); }

void CMainDlg::OnPlan() {
    if (m_pPlanDlg == nullptr) m_pPlanDlg = new CPlanDlg(m_pListPlan, this);
    m_pPlanDlg->show();
    m_pPlanDlg->raise();
    m_pPlanDlg->activateWindow();
}

void CMainDlg::EndFromOutside() {
    m_bEndRequested = true;
    if (m_bInitDone && isVisible()) reject();
}

void CMainDlg::OnEndSignal(bool bHangUp) {
    if (bHangUp || m_bEndRequested || m_bDestroyed) m_files.AskNobody();
    m_bEndRequested = true;
}

}  // namespace pelkam

// ---- Start-up

namespace pelkam {

namespace {

// Alignment of the list's columns; their headers are kListHeaders.
constexpr Qt::Alignment kColumnAlignments[kListColumns] = {
    Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
    Qt::AlignLeft, Qt::AlignLeft,  Qt::AlignLeft,
};

}  // namespace

bool CMainDlg::OnInitDialog() {
    if (m_bInitDone) return true;
    // The controls were bound and the weeks list got its items when the window was built; the
    // system menu's About item lives in the window's context menu (contextMenuEvent).
    setWindowIcon(m_hIcon);
    const int nCommPort = m_files.ReadSettings();
    // Day buttons clicked during the splash change nothing.
    m_editor.SetNotReady();
    // The port object keeps its owner only for the device dialog's reopen to hand on, in 32
    // bits: the window's address cut to them names the window well enough for that.
    m_sio.Open(nCommPort, kControlBaud, 'n', 8, 1,
               static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)));
    if (!m_bEndRequested) RunAboutDlg(true);  // the splash, which closes itself after its probe
    m_tick.Start();
    SetUpControls();
    m_files.LoadList();
    StartEditor();
    // From here on a size change is laid out, the restored rectangle's too.
    m_bLayoutReady = 1;
    m_fitter.FitAtStart(m_files.GetWindowSettings().windowRect);
    GetDlgItem(IDC_START_HOUR)->setFocus();
    m_bInitDone = true;
    return true;
}

void CMainDlg::SetUpControls() {
    m_editor.SetUp();
    SetUpColumns();
}

void CMainDlg::StartEditor() {
    m_editor.Start();
    if (auto* pUpDown = qobject_cast<CUpDownCtrl*>(m_pUpDown)) pUpDown->SetPos(kUpDownHome);
}

int CMainDlg::DoModal() {
    OnInitDialog();
    return exec();
}

void CMainDlg::showEvent(QShowEvent* pEvent) {
    QDialog::showEvent(pEvent);
    m_fitter.Shown();
    if (m_bEndRequested) {
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    } else {
        m_files.ReportLoadProblems();
    }
}

void CMainDlg::RunAboutDlg(bool bAutoClose) {
    // Over a hidden main window (the splash) the dialog is placed by the desktop, not over
    // where the window will be.
    const bool bOverWindow = isVisible();
    CAboutDlg dlg(&m_sio, bAutoClose, bOverWindow ? this : nullptr);
    dlg.SetCommSpeed(m_link.m_nCommSpeed);
    dlg.SetPortPathSaver([this](QWidget* pParent, const std::map<int, std::string>& changes) {
        m_files.SavePortPathsNow(pParent, changes);
    });
    dlg.DoModal();
    if (bAutoClose) m_fitter.GuessFrameFrom(dlg);
    m_link.m_nCommSpeed = dlg.GetCommSpeed();
    // Not every window manager hands the keyboard back to the window under a closed dialog;
    // without it typed keys would go nowhere. The control that had the focus gets it again.
    if (bOverWindow && isVisible()) activateWindow();
}

std::array<int, kListColumns> CMainDlg::MeasureColumnDefaults() const {
    const CTimerListCtrl* pList = m_pListTimer;
    std::array<int, kListColumns - 1> measured{};
    for (int i = 0; i < kListColumns - 1; ++i) {
        measured[i] = pList->GetStringWidth(QString::fromUtf8(kColumnWidthSamples[i]));
    }
    // The viewport is laid out only when the list is shown; its width is the list's less the
    // frame.
    const int nClient = pList->width() - 2 * pList->frameWidth();
    const int nArrow = pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                   pList->verticalScrollBar());
    std::array<int, kListColumns> defaults{};
    std::copy(measured.begin(), measured.end(), defaults.begin());
    defaults[kListColumns - 1] = ComputeCommentWidthDefault(nClient, measured, nArrow);
    return defaults;
}

void CMainDlg::SetUpColumns() {
    const std::array<int, kListColumns> widths =
        GetColumnWidths(m_files.GetWindowSettings(), MeasureColumnDefaults());
    for (int i = 0; i < kListColumns; ++i) {
        m_pListTimer->InsertColumn(i, QString::fromUtf8(kListHeaders[i]), kColumnAlignments[i],
                                   widths[i]);
    }
}

LayoutSize CMainDlg::SmallestKeptSize(const QMargins& frame) const {
    const QWidget* pTab = m_built.Get(IDC_TAB_VARIANT);
    const QRect rcTab(pTab->mapTo(this, QPoint(0, 0)) + QPoint(frame.left(), frame.top()),
                      pTab->size());
    MainLayoutInput in;
    in.T = ToLayoutRect(rcTab);
    const LayoutSize sizeMin = MainMinimumSize(in);
    return {sizeMin.cx + frame.left() + frame.right(), sizeMin.cy + frame.top() + frame.bottom()};
}

// ---- End

void CMainDlg::done(int nResult) {
    if (!m_bDestroyed && m_bInitDone && !OnDestroy()) return;
    // The plan dialog is a window of its own, which would outlive the main one on the screen.
    if (m_pPlanDlg != nullptr) m_pPlanDlg->close();
    QDialog::done(nResult);
}

bool CMainDlg::OnDestroy() {
    if (m_bDestroyed) return true;
    m_bDestroyed = true;
    m_fitter.Stop();
    WindowSettings window;
    window.windowRect = m_fitter.RectToSave();
    for (int i = 0; i < kListColumns; ++i) window.columnWidths[i] = m_pListTimer->GetColumnWidth(i);
    // The tick runs on until the window is sure to end: a batch goes on behind a question.
    if (!m_files.SaveAtEnd(window)) {
        m_bDestroyed = false;
        return false;
    }
    m_tick.Stop();
    m_sio.WaitUntilSent();  // the close's purge would cut the end of a transfer
    m_sio.Close();
    return true;
}

}  // namespace pelkam

// The meta-object code goes with this file, so the class links only where it is used.
#include "moc_main_dlg.cpp"

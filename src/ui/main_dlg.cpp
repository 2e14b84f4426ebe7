// CMainDlg: building the main window, its start-up, its layout and its end.
#include "ui/main_dlg.h"

#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include "res/resource.h"
#include "timer/list_row.h"
#include "ui/about_dlg.h"
#include "ui/app_icon.h"
#include "ui/input_lock.h"
#include "ui/plan_dlg.h"
#include "ui/timer_list_ctrl.h"
#include "ui/up_down_ctrl.h"
#include "ui/user_messages.h"
#include "ui/window_fit.h"

namespace pelkam {

namespace {

// Set only while the layout resizes the window itself.
int g_bResizing = 0;

// After the first show the window manager frames the window and tells the frame a little later
// still; the window looks for it this often, and this long before it takes the window as
// unframed.
constexpr int kFrameWatchMs = 20;
constexpr int kFrameWaitMs = 2000;

LayoutRect ToLayoutRect(const QRect& rc) {
    return {rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
}

// The frame around a window's client area; none before the window manager has told it.
QMargins FrameMarginsOf(const QWidget& w) {
    const QRect rcFrame = w.frameGeometry(), rcClient = w.geometry();
    return {rcClient.left() - rcFrame.left(), rcClient.top() - rcFrame.top(),
            rcFrame.right() - rcClient.right(), rcFrame.bottom() - rcClient.bottom()};
}

// Wayland lets no window place itself or read its place.
bool PlacesItself() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

CMainDlg::CMainDlg(QWidget* pParent, MainFiles files)
    : QDialog(pParent), m_hIcon(AppIcon()), m_files(std::move(files), m_scheduler, m_sio) {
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
            qApp, [text, caption] { QMessageBox::warning(nullptr, caption, text); },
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

void CMainDlg::OnTransferEnd(bool bAnswered) { m_progress.TransferEnded(bAnswered); }

void CMainDlg::OnPortLost() {
    m_progress.PortLost(LostPortReasonText(m_sio.GetPortNo(), m_sio.GetDevicePath(),
                                           m_sio.GetLastErrno(), m_sio.GetLastError()));
}

// ---- Layout on resize

MainLayoutInput CMainDlg::ReadLayoutInput(int cx, int cy) const {
    MainLayoutInput in;
    const QRect rcFrame = frameGeometry();
    const QRect rcClient = geometry();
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
    const LayoutSize szMin = MainMinimumSize(in);
    const QSize szClientMin(szMin.cx - frame.left() - frame.right(),
                            szMin.cy - frame.top() - frame.bottom());
    if (minimumSize() != szClientMin) {
        g_bResizing = 1;
        setMinimumSize(szClientMin);
        g_bResizing = 0;
    }
    if (out.bResizeWindow) {
        g_bResizing = 1;
        resize(out.szWindow.cx - frame.left() - frame.right(),
               out.szWindow.cy - frame.top() - frame.bottom());
        g_bResizing = 0;
    }
    m_pFrameListBand->resize(out.szBand.cx, out.szBand.cy);
    QWidget* pList = m_built.Get(IDC_TIMER_LIST);
    pList->resize(out.szList.cx, out.szList.cy);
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
    ApplyLayout(pEvent->size().width(), pEvent->size().height());
}

// ---- System menu stand-in

void CMainDlg::contextMenuEvent(QContextMenuEvent* pEvent) {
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
    menu.exec(pEvent->globalPos());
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
    m_sio.Open(nCommPort, kControlBaud, 'n', 8, 1,
               static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)));
    if (!m_bEndRequested) RunAboutDlg(true);  // the splash, which closes itself after its probe
    m_tick.Start();
    SetUpControls();
    m_files.LoadList();
    StartEditor();
    // From here on a size change is laid out, the restored rectangle's too.
    m_bLayoutReady = 1;
    if (m_files.GetWindowSettings().windowRect) {
        RestoreWindowRect(*m_files.GetWindowSettings().windowRect);
    } else {
        FitToScreen();
    }
    m_bFitAtShow = true;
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
    if (m_bFitAtShow) {
        m_bFitAtShow = false;
        m_frameWatchAge.start();
        m_pFrameWatch = new QTimer(this);
        m_pFrameWatch->setInterval(kFrameWatchMs);
        connect(m_pFrameWatch, &QTimer::timeout, this, &CMainDlg::WatchFrame);
        m_pFrameWatch->start();
    }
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
    dlg.m_nCommSpeed = m_link.m_nCommSpeed;
    dlg.SetPortPathSaver([this](QWidget* pParent, const std::map<int, std::string>& changes) {
        m_files.SavePortPathsNow(pParent, changes);
    });
    dlg.DoModal();
    // The same window manager frames the main window, most likely alike.
    if (bAutoClose) m_frameGuess = FrameMarginsOf(dlg);
    m_link.m_nCommSpeed = dlg.m_nCommSpeed;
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

QMargins CMainDlg::FrameMargins() const { return FrameMarginsOf(*this); }

LayoutSize CMainDlg::SmallestKeptSize(const QMargins& frame) const {
    const QWidget* pTab = m_built.Get(IDC_TAB_VARIANT);
    const QRect rcTab(pTab->mapTo(this, QPoint(0, 0)) + QPoint(frame.left(), frame.top()),
                      pTab->size());
    MainLayoutInput in;
    in.T = ToLayoutRect(rcTab);
    const LayoutSize szMin = MainMinimumSize(in);
    return {szMin.cx + frame.left() + frame.right(), szMin.cy + frame.top() + frame.bottom()};
}

void CMainDlg::RestoreWindowRect(const WindowRect& rect) {
    m_rcRestore = QRect(rect.nLeft, rect.nTop, rect.nRight - rect.nLeft, rect.nBottom - rect.nTop);
    FitToScreen();
}

void CMainDlg::FitToScreen() {
    QMargins frame = FrameMargins();
    if (frame.isNull()) frame = m_frameGuess;
    const bool bPlaces = PlacesItself();
    // A window placed by nobody yet (a first start) goes where the platform puts it, and is
    // fitted once it is there.
    const bool bPlaced = m_rcRestore.has_value() || isVisible();
    const QRect rcWanted =
        m_rcRestore.value_or(QRect(frameGeometry().topLeft(), size().grownBy(frame)));

    const QScreen* pScreen = screen();
    if (bPlaces) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        std::vector<LayoutRect> rects;
        for (const QScreen* p : screens) rects.push_back(ToLayoutRect(p->geometry()));
        const int nPrimary = static_cast<int>(screens.indexOf(QGuiApplication::primaryScreen()));
        const int n = ChooseScreen(ToLayoutRect(rcWanted), rects, std::max(nPrimary, 0));
        if (n >= 0 && n < screens.size()) pScreen = screens[n];
    }
    if (pScreen == nullptr) return;

    WindowFitInput in;
    in.rcWanted = ToLayoutRect(rcWanted);
    in.frame = {frame.left(), frame.top(), frame.right(), frame.bottom()};
    in.rcArea = ToLayoutRect(pScreen->availableGeometry());
    in.szMinimum = SmallestKeptSize(frame);
    in.bCanPlace = bPlaces;
    const WindowFitResult out = FitWindowRect(in);

    const QPoint ptOuter(out.rcOuter.left, out.rcOuter.top);
    // A top-level window's move places its frame.
    if (bPlaces && bPlaced && frameGeometry().topLeft() != ptOuter) move(ptOuter);
    const QSize szClient(out.szClient.cx, out.szClient.cy);
    if (size() != szClient) {
        resize(szClient);
    } else {
        ApplyLayout(width(), height());  // the minimum the window manager keeps, for this frame
    }
}

void CMainDlg::WatchFrame() {
    // Once told, the frame stays as it is: the fit with it is the last.
    if (FrameMargins().isNull()) {
        if (m_frameWatchAge.elapsed() < kFrameWaitMs) return;
        m_frameGuess = QMargins();  // no frame came after all
    }
    m_pFrameWatch->deleteLater();
    m_pFrameWatch = nullptr;
    FitToScreen();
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
    delete m_pFrameWatch;  // the rectangle saved now is the one the window has
    m_pFrameWatch = nullptr;
    QRect rc = frameGeometry();
    // Where the window cannot read its place, the place it had stays in the file.
    if (!PlacesItself() && m_rcRestore) rc.moveTopLeft(m_rcRestore->topLeft());
    WindowSettings window;
    window.windowRect =
        WindowRect{rc.top(), rc.left(), rc.top() + rc.height(), rc.left() + rc.width()};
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

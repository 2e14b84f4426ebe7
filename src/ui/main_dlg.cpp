// CMainDlg: building the main window, its start-up, its tick, its layout and its end.
#include "ui/main_dlg.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <cstdio>

#include "device/about_dlg.h"
#include "res/resource.h"
#include "timer/list_row.h"
#include "ui/app_icon.h"
#include "ui/input_lock.h"
#include "ui/tab_ctrl.h"
#include "ui/timer_list_ctrl.h"
#include "ui/up_down_ctrl.h"

namespace pelkam {

namespace {

// Set only while the layout resizes the window itself.
int g_bResizing = 0;

constexpr int kTickMs = 100;

template <class T>
T* Bind(const BuiltDialog& built, int nId) {
    return qobject_cast<T*>(built.Get(nId));
}

LayoutRect ToLayoutRect(const QRect& rc) {
    return {rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
}

}  // namespace

CMainDlg::CMainDlg(QWidget* pParent, MainFiles files)
    : QDialog(pParent), m_hIcon(AppIcon()), m_files(std::move(files)) {
    m_built =
        BuildDialog(this, *FindDialogTemplate(IDD_PELKAM_DIALOG),
                    [this](const DlgItem& item, QWidget* p) { return CreateControl(item, p); });
    BindControls();
    m_pInputLock = new CInputLock(this, m_pListTimer);
    m_scheduler.SetHost(this);
    m_scheduler.SetList(m_pListTimer);
    ConnectEditorControls();
    ConnectListControls();
    connect(m_pBtnAbout, &QPushButton::clicked, this, &CMainDlg::OnAbout);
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
    m_pBtnDelete = Bind<QPushButton>(m_built, IDC_DELETE);
    m_pBtnSeparator = Bind<QPushButton>(m_built, IDC_SEPARATOR);
    m_pBtnSendList = Bind<QPushButton>(m_built, IDC_SEND_LIST);
    m_pFrameListBand = Bind<QFrame>(m_built, IDC_LIST_BAND);
    m_pUpDown = m_built.Get(IDC_MOVE);
    m_pBtnInsert = Bind<QPushButton>(m_built, IDC_INSERT);
    m_pEditComment = Bind<QLineEdit>(m_built, IDC_COMMENT);
    m_pListTimer = Bind<CTimerListCtrl>(m_built, IDC_TIMER_LIST);
    m_pStaticDate = Bind<QLabel>(m_built, IDC_TARGET_DATE);
    m_pBtnOk = Bind<QPushButton>(m_built, IDOK);
    m_pBtnWed = Bind<QPushButton>(m_built, IDC_DAY_WED);
    m_pBtnCodeB = Bind<QPushButton>(m_built, IDC_CODE_B);
    m_pBtnCodeA = Bind<QPushButton>(m_built, IDC_CODE_A);
    m_pBtnTue = Bind<QPushButton>(m_built, IDC_DAY_TUE);
    m_pBtnThu = Bind<QPushButton>(m_built, IDC_DAY_THU);
    m_pBtnSunSat = Bind<QPushButton>(m_built, IDC_DAY_SUN_SAT);
    m_pBtnSun = Bind<QPushButton>(m_built, IDC_DAY_SUN);
    m_pEditStartMinute = Bind<QLineEdit>(m_built, IDC_START_MINUTE);
    m_pEditStartHour = Bind<QLineEdit>(m_built, IDC_START_HOUR);
    m_pBtnSat = Bind<QPushButton>(m_built, IDC_DAY_SAT);
    m_pComboWeeks = Bind<QComboBox>(m_built, IDC_WEEKS_AHEAD);
    m_pBtnMonSat = Bind<QPushButton>(m_built, IDC_DAY_MON_SAT);
    m_pBtnMonFri = Bind<QPushButton>(m_built, IDC_DAY_MON_FRI);
    m_pBtnMon = Bind<QPushButton>(m_built, IDC_DAY_MON);
    m_pTabVariant = Bind<CTabCtrl>(m_built, IDC_TAB_VARIANT);
    m_pBtnFri = Bind<QPushButton>(m_built, IDC_DAY_FRI);
    m_pEditEndMinute = Bind<QLineEdit>(m_built, IDC_END_MINUTE);
    m_pEditEndHour = Bind<QLineEdit>(m_built, IDC_END_HOUR);
    m_pEditChannel = Bind<QLineEdit>(m_built, IDC_CHANNEL);
    m_pCheckBs = Bind<QCheckBox>(m_built, IDC_BS);
    m_pCheckWeekly = Bind<QCheckBox>(m_built, IDC_WEEKLY);
    m_pCheckTriple = Bind<QCheckBox>(m_built, IDC_TRIPLE);
    m_pBtnAbout = Bind<QPushButton>(m_built, IDC_ABOUT);
}

void CMainDlg::OnTransferEnd(bool) {}

void CMainDlg::OnTimer() {
    using std::chrono::milliseconds;
    // The next due time as the timer itself reckons it, from the moment it fired: one period on,
    // or one period from now when this tick came late.
    const auto now = std::chrono::steady_clock::now();
    if (m_nTickTimer->interval() != kTickMs) {
        m_nTickTimer->setInterval(kTickMs);  // the first tick after a wake: the period from now
        m_tickDue = now + milliseconds(kTickMs);
    } else {
        m_tickDue += milliseconds(kTickMs);
        if (m_tickDue < now) m_tickDue = now + milliseconds(kTickMs);
    }
    m_scheduler.Tick();
    // An idle tick changes nothing, and each costs the process a wake-up: rest until a send.
    if (!m_scheduler.NeedsTick()) m_nTickTimer->stop();
}

void CMainDlg::WakeTick() {
    if (m_nTickTimer == nullptr || m_nTickTimer->isActive()) return;
    using std::chrono::milliseconds;
    const auto now = std::chrono::steady_clock::now();
    // The ticks that fell due while the timer rested would each have found nothing to do.
    if (m_tickDue <= now) {
        const auto nPeriods = (now - m_tickDue) / milliseconds(kTickMs) + 1;
        m_tickDue += nPeriods * milliseconds(kTickMs);
    }
    const auto wait = std::chrono::ceil<milliseconds>(m_tickDue - now);
    m_nTickTimer->start(static_cast<int>(wait.count()));
}

// ---- Layout on resize

MainLayoutInput CMainDlg::ReadLayoutInput(int cx, int cy) const {
    MainLayoutInput in;
    const QRect rcFrame = frameGeometry();
    const QRect rcClient = geometry();
    in.W = ToLayoutRect(rcFrame);
    auto screenRect = [](const QWidget* p) {
        return ToLayoutRect(QRect(p->mapToGlobal(QPoint(0, 0)), p->size()));
    };
    in.T = screenRect(m_pTabVariant);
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
    m_lastLayout = ReadLayoutInput(cx, cy);
    const MainLayoutResult out = LayOutMainWindow(m_lastLayout);
    const QMargins frame(m_lastLayout.nFrameX, m_lastLayout.nCaption + m_lastLayout.nFrameY,
                         m_lastLayout.nFrameX, m_lastLayout.nFrameY);
    // The window manager stops a drag at the same minimum, so the window does not jump back
    // after the drag has ended.
    const LayoutSize szMin = MainMinimumSize(m_lastLayout);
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
    PlaceBatchProgress();
    if (pFocus && pFocus != QApplication::focusWidget() && pFocus->isVisible()) pFocus->setFocus();
}

void CMainDlg::resizeEvent(QResizeEvent* pEvent) {
    QDialog::resizeEvent(pEvent);
    ApplyLayout(pEvent->size().width(), pEvent->size().height());
}

// ---- System menu stand-in

void CMainDlg::contextMenuEvent(QContextMenuEvent* pEvent) {
    const std::string szAbout = LoadResString(IDS_ABOUTBOX);
    if (szAbout.empty()) return;
    QMenu menu(this);
    bool bChosen = false;
    connect(menu.addAction(QString::fromUtf8(szAbout)), &QAction::triggered, this,
            [&bChosen] { bChosen = true; });
    menu.exec(pEvent->globalPos());
    if (bChosen) OnSysCommand(IDM_ABOUTBOX);
}

void CMainDlg::OnSysCommand(int nId) {
    if ((nId & 0xFFF0) == IDM_ABOUTBOX) OnAbout();
}

void CMainDlg::OnAbout() { RunAboutDlg(false); }

void CMainDlg::EndFromOutside() {
    m_bEndRequested = true;
    if (m_bInitDone && isVisible()) reject();
}

void CMainDlg::OnEndSignal(bool bHangUp) {
    if (bHangUp || m_bEndRequested || m_bDestroyed) m_bAskNobody = true;
    m_bEndRequested = true;
}

}  // namespace pelkam

// ---- Start-up

namespace pelkam {

namespace {

CMainDlg::MessageBoxFn& MessageBoxHook() {
    static CMainDlg::MessageBoxFn fn;
    return fn;
}

constexpr int kEditLimit = 2;

// Alignment of the list's columns; their headers are kListHeaders.
constexpr Qt::Alignment kColumnAlignments[kListColumns] = {
    Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
    Qt::AlignLeft, Qt::AlignLeft,  Qt::AlignLeft,
};

}  // namespace

void CMainDlg::SetMessageBox(MessageBoxFn fn) { MessageBoxHook() = std::move(fn); }

bool CMainDlg::ShowMessage(QWidget* pParent, const QString& szText, bool bRetry) {
    if (MessageBoxHook()) return MessageBoxHook()(pParent, szText, bRetry);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("ペルカム"), szText,
                    bRetry ? (QMessageBox::Retry | QMessageBox::Cancel) : QMessageBox::Ok, pParent);
    return box.exec() == QMessageBox::Retry;
}

bool CMainDlg::OnInitDialog() {
    if (m_bInitDone) return true;
    // 1: the controls were bound and the weeks list got its items when the window was built.
    // 2: the system menu's About item lives in the window's context menu (contextMenuEvent).
    // 3
    setWindowIcon(m_hIcon);
    // 4
    const int nCommPort = ReadSettings();
    // 5: the scheduler starts idle, with no code and no time-out.
    m_nTickTimer = nullptr;
    m_nDay = DayCode::kNotReady;
    // 6
    m_sio.Open(nCommPort, kControlBaud, 'n', 8, 1,
               static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)));
    // 7
    if (!m_bEndRequested) RunAboutDlg(true);
    // 8
    m_nTickTimer = new QTimer(this);
    m_nTickTimer->setTimerType(Qt::PreciseTimer);
    m_nTickTimer->setInterval(kTickMs);
    connect(m_nTickTimer, &QTimer::timeout, this, &CMainDlg::OnTimer);
    m_nTickTimer->start();
    m_tickDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTickMs);
    // Whatever else starts a transfer, the tick is running again before the loop sleeps.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] {
                if (m_scheduler.NeedsTick()) WakeTick();
            });
    // 9
    m_pTabVariant->InsertItem(0, QStringLiteral("ビクター１"));
    m_pTabVariant->InsertItem(1, QStringLiteral("ビクター2"));
    // 10
    for (QLineEdit* p :
         {m_pEditStartHour, m_pEditStartMinute, m_pEditEndHour, m_pEditEndMinute, m_pEditChannel}) {
        p->setMaxLength(kEditLimit);
    }
    // 11
    m_nWeeksAhead = 0;
    m_nDay = DayCode::kNone;
    m_nAbCode = -1;
    m_nTargetMonth = -1;
    m_nTargetDay = -1;
    m_pDayButton = nullptr;
    // 12
    SetUpColumns();
    // 13
    LoadList();
    // 14, 15
    OnClickedCodeA();
    SelectVariant(0);
    // 16
    if (auto* pUpDown = qobject_cast<CUpDownCtrl*>(m_pUpDown)) pUpDown->SetPos(50);
    // 17
    m_bLayoutReady = 1;
    // 18
    if (m_settings.windowRect) RestoreWindowRect(*m_settings.windowRect);
    // 19
    m_pEditStartHour->setFocus();
    m_bInitDone = true;
    return true;
}

int CMainDlg::DoModal() {
    OnInitDialog();
    return exec();
}

void CMainDlg::showEvent(QShowEvent* pEvent) {
    QDialog::showEvent(pEvent);
    if (m_bRestorePending) {
        m_bRestorePending = false;
        // The window manager's frame is known only now; the saved rectangle is the outer one.
        const QMargins frame = FrameMargins();
        if (!frame.isNull()) {
            move(m_rcRestore.topLeft());
            resize(m_rcRestore.width() - frame.left() - frame.right(),
                   m_rcRestore.height() - frame.top() - frame.bottom());
        }
    }
    if (m_bEndRequested) {
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    } else if ((!m_bListLoadOk || !m_bSettingsLoadOk) && !m_bLoadReported) {
        m_bLoadReported = true;
        QString szText;
        if (!m_bSettingsLoadOk) {
            szText +=
                QStringLiteral("設定ファイルを読めませんでした。既定の設定で動きます。\n%1\n\n")
                    .arg(QString::fromStdString(m_szSettingsLoadError));
        }
        if (!m_bListLoadOk) {
            szText += QStringLiteral("タイマーリストのファイルを読めませんでした。\n%1\n\n")
                          .arg(QString::fromStdString(m_szListLoadError));
        }
        szText += QStringLiteral("読めなかったファイルは、終了するときにも書き換えません。");
        QMetaObject::invokeMethod(
            this, [this, szText] { ShowMessage(this, szText, false); }, Qt::QueuedConnection);
    }
}

void CMainDlg::RunAboutDlg(bool bAutoClose) {
    // Over a hidden main window (the splash) the dialog is placed by the desktop, not over
    // where the window will be.
    const bool bOverWindow = isVisible();
    CAboutDlg dlg(&m_sio, bAutoClose, bOverWindow ? this : nullptr);
    dlg.m_nCommSpeed = m_link.m_nCommSpeed;
    dlg.DoModal();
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
        GetColumnWidths(m_settings, MeasureColumnDefaults());
    for (int i = 0; i < kListColumns; ++i) {
        m_pListTimer->InsertColumn(i, QString::fromUtf8(kListHeaders[i]), kColumnAlignments[i],
                                   widths[i]);
    }
}

QMargins CMainDlg::FrameMargins() const {
    return QMargins(geometry().left() - frameGeometry().left(),
                    geometry().top() - frameGeometry().top(),
                    frameGeometry().right() - geometry().right(),
                    frameGeometry().bottom() - geometry().bottom());
}

void CMainDlg::RestoreWindowRect(const WindowRect& rect) {
    const int nLeft = rect.nLeft, nTop = rect.nTop;
    m_rcRestore = QRect(nLeft, nTop, rect.nRight - nLeft, rect.nBottom - nTop);
    const QMargins frame = FrameMargins();
    move(nLeft, nTop);
    resize(m_rcRestore.width() - frame.left() - frame.right(),
           m_rcRestore.height() - frame.top() - frame.bottom());
    m_bRestorePending = !isVisible();
}

// ---- End

void CMainDlg::done(int nResult) {
    if (!m_bDestroyed && m_bInitDone) OnDestroy();
    QDialog::done(nResult);
}

void CMainDlg::OnDestroy() {
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    // 1
    const QRect rc = frameGeometry();
    m_settings.windowRect =
        WindowRect{rc.top(), rc.left(), rc.top() + rc.height(), rc.left() + rc.width()};
    // 2
    for (int i = 0; i < kListColumns; ++i) {
        m_settings.columnWidths[i] = m_pListTimer->GetColumnWidth(i);
    }
    // 3
    bool bOk = SaveListWithRetry();
    // 4: the base handling has nothing left to do here.
    // 5
    if (m_nTickTimer) {
        m_nTickTimer->stop();
        delete m_nTickTimer;
        m_nTickTimer = nullptr;
    }
    // 6
    m_settings.nCommPort = m_sio.GetPortNo();
    m_settings.nCommSpeed = m_link.m_nCommSpeed;
    m_settings.nCommandWait = m_link.m_nCommandWait;
    m_settings.nDataWait = m_link.m_nDataWait;
    m_settings.nTimerSendWait = m_scheduler.m_nTimerSendWait;
    bOk = SaveSettingsWithRetry() && bOk;
    m_bSaveOk = bOk;
    // 7
    m_sio.WaitUntilSent();  // the close's purge would cut the end of a transfer
    m_sio.Close();
}

}  // namespace pelkam

// The meta-object code goes with this file, so the class links only where it is used.
#include "moc_main_dlg.cpp"

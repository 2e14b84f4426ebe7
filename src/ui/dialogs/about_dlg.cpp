// CAboutDlg: the device information dialog, showing what the probe finds.
#include "ui/dialogs/about_dlg.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "device/settings.h"
#include "platform/clock.h"
#include "res/resource.h"
#include "serial/port_problem.h"
#include "serial/serial_device.h"
#include "serial/tcomm_sio.h"
#include "ui/dialogs/comm_set_dlg.h"
#include "ui/widgets/user_messages.h"

namespace pelkam {

namespace {

constexpr int kProbeTimerMs = 100;

// What the port's last open tells, as the dialog explains it.
PortProblem DescribeSioProblem(const CTcommSio& sio) {
    return DescribePortProblem(sio.GetDevicePath(), sio.GetLastError(), sio.GetLastErrno());
}

QString PortToolTipOf(const CTcommSio& sio, const PortProblem& problem) {
    QString tip = QStringLiteral("デバイス: %1")
                      .arg(problem.szPath.empty() ? QStringLiteral("(なし)")
                                                  : QString::fromStdString(problem.szPath));
    if (sio.IsOpen() || problem.szReason.empty()) return tip;
    tip += QStringLiteral("\n開けませんでした: %1")
               .arg(PortReasonText(sio.GetPortNo(), problem.szPath, problem.szReason));
    if (!problem.szGroup.empty()) {
        tip += QStringLiteral(
                   "\nこのユーザーはデバイスを所有するグループ「%1」に属している必要があります"
                   "\n(sudo usermod -aG %1 $USER のあと、ログインし直してください)")
                   .arg(QString::fromStdString(problem.szGroup));
    }
    return tip;
}

}  // namespace

CAboutDlg::CAboutDlg(CTcommSio* pSio, bool bAutoClose, QWidget* pParent)
    : QDialog(pParent), m_probe(pSio, bAutoClose, this), m_pSio(pSio), m_bAutoClose(bAutoClose) {
    m_built = BuildDialog(this, *FindDialogTemplate(IDD_ABOUTBOX));
    m_editPort = m_built.Get<QLineEdit>(IDC_PORTNAME);
    m_editConnect = m_built.Get<QLineEdit>(IDC_CONNECT);
    m_editProduct = m_built.Get<QLineEdit>(IDC_PRODUCT);
    m_editRomVersion = m_built.Get<QLineEdit>(IDC_ROMVERSION);
    m_pStaticPortProblem = m_built.Get<QLabel>(IDC_PORT_PROBLEM);
    m_pStaticPortProblem->setWordWrap(true);
    m_pStaticPortProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the command
    m_pStaticPortProblem->hide();
    m_nBaseHeight = height();
    const int nProblemTop = m_pStaticPortProblem->y();
    for (const DlgControl& control : m_built.controls) {
        if (control.pWidget->y() > nProblemTop)
            m_below.push_back({control.pWidget, control.pWidget->pos()});
    }
    connect(m_built.Get<QPushButton>(IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(m_built.Get<QPushButton>(IDC_SETTINGS), &QPushButton::clicked, this,
            &CAboutDlg::OnSettings);
}

CAboutDlg::~CAboutDlg() { m_probe.SetHost(nullptr); }

int CAboutDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CAboutDlg::OnInitDialog() {
    m_nProbeTimer = new QTimer(this);
    m_nProbeTimer->setTimerType(Qt::PreciseTimer);
    m_nProbeTimer->setInterval(kProbeTimerMs);
    connect(m_nProbeTimer, &QTimer::timeout, this, &CAboutDlg::OnTimer);
    m_nProbeTimer->start();
    m_probe.Start();
}

void CAboutDlg::OnTimer() {
    m_probe.Tick();
    if (m_closeDue && GetClock().Monotonic() >= *m_closeDue) {
        m_closeDue.reset();
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
}

void CAboutDlg::HoldClose() {
    m_closeDue = GetClock().Monotonic() + std::chrono::milliseconds(kFailedSplashMs);
}

void CAboutDlg::done(int nResult) {
    if (m_nProbeTimer) {
        m_nProbeTimer->stop();
        delete m_nProbeTimer;
        m_nProbeTimer = nullptr;
    }
    QDialog::done(nResult);
}

void CAboutDlg::OnSettings() {
    CCommSetDlg dlg(this);
    dlg.m_nPort = m_pSio->GetPortNo() - 1;
    dlg.m_nSpeed = GetCommSpeed();
    dlg.m_ports = m_pSio->GetPortMap();
    // This dialog's timer runs under the settings: the splash must not go while they are open.
    const bool bHeld = m_closeDue.has_value();
    m_closeDue.reset();
    if (dlg.DoModal() != IDOK) {
        if (bHeld) HoldClose();  // "エラー" is shown for its time again
        return;
    }
    SetCommSpeed(dlg.m_nSpeed);
    const std::map<int, std::string> changes = ChangedPortPaths(m_pSio->GetPortMap(), dlg.m_ports);
    if (!changes.empty()) {
        m_pSio->SetPortMap(dlg.m_ports);
        if (m_savePortPaths) m_savePortPaths(this, changes);
    }
    m_probe.Reopen(dlg.m_nPort, dlg.m_nSpeed);
}

void CAboutDlg::SetFieldText(ProbeField field, const std::string& szText) {
    QLineEdit* pEdit = nullptr;
    switch (field) {
        case ProbeField::kPort:
            pEdit = m_editPort;
            break;
        case ProbeField::kConnect:
            pEdit = m_editConnect;
            break;
        case ProbeField::kProduct:
            pEdit = m_editProduct;
            break;
        case ProbeField::kRomVersion:
            pEdit = m_editRomVersion;
            break;
    }
    pEdit->setText(QString::fromUtf8(szText));
    pEdit->setCursorPosition(0);
    // The port's state is known whenever a field changes; the tooltip and the text follow it.
    // Describing it looks at the device's group, lock file and holder: once serves both.
    const PortProblem problem = DescribeSioProblem(*m_pSio);
    m_editPort->setToolTip(PortToolTipOf(*m_pSio, problem));
    ShowPortProblem(problem);
}

QString CAboutDlg::PortProblemNow(const PortProblem& problem) {
    if (!m_pSio->IsOpen()) return PortProblemText(m_pSio->GetPortNo(), problem);
    // The line waits for CTS before it sends: a probe that got no answer while CTS is off never
    // reached a device that is ready.
    const QString szError = QString::fromUtf8(kTextError);
    const bool bFailed = m_editConnect->text() == szError || m_editProduct->text() == szError ||
                         m_editRomVersion->text() == szError;
    std::uint32_t nStatus = 0;
    if (bFailed && m_pSio->GetModemStatus(&nStatus) && !(nStatus & kMsCtsOn))
        return DeviceNotReadyText();
    return {};
}

void CAboutDlg::ShowPortProblem(const PortProblem& problem) {
    const QString szText = PortProblemNow(problem);
    if (szText == m_pStaticPortProblem->text() &&
        szText.isEmpty() == m_pStaticPortProblem->isHidden())
        return;
    m_pStaticPortProblem->setText(szText);
    m_pStaticPortProblem->setHidden(szText.isEmpty());
    int nShift = 0;
    if (!szText.isEmpty()) {
        const int nHeight = m_pStaticPortProblem->heightForWidth(m_pStaticPortProblem->width());
        m_pStaticPortProblem->resize(m_pStaticPortProblem->width(), nHeight);
        nShift = nHeight + m_built.units.Y(2);
    }
    for (const PlacedControl& control : m_below)
        control.pWidget->move(control.ptBase + QPoint(0, nShift));
    setFixedHeight(m_nBaseHeight + nShift);
}

void CAboutDlg::RequestClose() {
    // A splash that closed as "エラー" appeared would tell the user nothing.
    if (m_probe.ShowsError()) {
        if (!m_closeDue) HoldClose();
        return;
    }
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

QString CAboutDlg::PortToolTip(const CTcommSio& sio) {
    return PortToolTipOf(sio, DescribeSioProblem(sio));
}

}  // namespace pelkam

// The meta-object code goes with this file, so the class links only where it is used.
#include "moc_about_dlg.cpp"

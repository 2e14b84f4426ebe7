// CAboutDlg: the device information dialog, showing what the probe finds.
#include "ui/about_dlg.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "device/settings.h"
#include "platform/serial_device.h"
#include "res/resource.h"
#include "serial/tcomm_sio.h"
#include "ui/comm_set_dlg.h"
#include "ui/user_messages.h"

namespace pelkam {

namespace {

// Runs a modal dialog with four text fields for the probe's findings. DoModal() starts a timer and
// the probe, then enters the event loop, where each timeout drives the probe one Tick() further.
// OnSettings() hands a changed port, speed or device path to the same probe, and done() ends the
// ticking however the dialog closes. The dialog and its probe share one CTcommSio, which has to
// outlive both.
constexpr int kProbeTimerMs = 100;

}  // namespace

CAboutDlg::CAboutDlg(CTcommSio* pSio, bool bAutoClose, QWidget* pParent)
    : QDialog(pParent), m_probe(pSio, bAutoClose, this), m_pSio(pSio), m_bAutoClose(bAutoClose) {
    m_built = BuildDialog(this, *FindDialogTemplate(IDD_ABOUTBOX));
    m_editPort = m_built.Get<QLineEdit>(IDC_PORTNAME);
    m_editConnect = m_built.Get<QLineEdit>(IDC_CONNECT);
    m_editProduct = m_built.Get<QLineEdit>(IDC_PRODUCT);
    m_editRomVersion = m_built.Get<QLineEdit>(IDC_ROMVERSION);
    connect(m_built.Get<QPushButton>(IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(m_built.Get<QPushButton>(IDC_SETTINGS), &QPushButton::clicked, this,
            &CAboutDlg::OnSettings);
}

// The probe was given this dialog as its host, so it is detached before the members and child
// widgets go.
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

void CAboutDlg::OnTimer() { m_probe.Tick(); }

// accept() and reject() both end here. The null check lets a second call pass, such as a queued
// reject() that arrives after the user has closed the dialog.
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
    // The settings dialog counts ports from 0, so port number 3 goes in as 2; Reopen() below takes
    // the same zero-based value.
    dlg.m_nPort = m_pSio->GetPortNo() - 1;
    dlg.m_nSpeed = m_nCommSpeed;
    dlg.m_ports = m_pSio->GetPortMap();
    if (dlg.DoModal() != IDOK) return;
    m_nCommSpeed = dlg.m_nSpeed;
    // Compared before SetPortMap() replaces the old paths, and set before Reopen(), so that the
    // port is opened with the new ones.
    const std::map<int, std::string> changes = ChangedPortPaths(m_pSio->GetPortMap(), dlg.m_ports);
    if (!changes.empty()) {
        m_pSio->SetPortMap(dlg.m_ports);
        if (m_savePortPaths) m_savePortPaths(this, changes);
    }
    m_probe.Reopen(dlg.m_nPort, dlg.m_nSpeed);
}

void CAboutDlg::SetFieldText(ProbeField field, const std::string& szText) {
    QLineEdit* pEdit = nullptr;
    // Each ProbeField needs its case here, because pEdit is used below without a null check.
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
    // setText() leaves the cursor at the end; moving it to 0 shows the beginning of a long text.
    pEdit->setCursorPosition(0);
    // The port's state is known whenever a field changes; the tooltip follows it.
    m_editPort->setToolTip(PortToolTip(*m_pSio));
}

void CAboutDlg::RequestClose() {
    // Queued, because a direct reject() from within Tick() would delete the timer while its
    // timeout signal is still running, and one before exec() would not stop the dialog from
    // opening.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

QString CAboutDlg::PortToolTip(const CTcommSio& sio) {
    const PortProblem problem = DescribePortProblem(sio.GetDevicePath(), sio.GetLastError());
    QString tip = QStringLiteral("デバイス: %1")
                      .arg(problem.szPath.empty() ? QStringLiteral("(なし)")
                                                  : QString::fromStdString(problem.szPath));
    if (sio.IsOpen() || problem.szReason.empty()) return tip;
    tip += QStringLiteral("\n開けませんでした: %1")
               .arg(PortReasonText(sio.GetPortNo(), problem.szPath, problem.szReason));
    if (!problem.szGroup.empty()) {
        // One arg() call fills both %1 places, the group's name and the usermod command.
        tip += QStringLiteral(
                   "\nこのユーザーはデバイスを所有するグループ「%1」に属している必要があります"
                   "\n(sudo usermod -aG %1 ユーザー名 のあと、ログインし直してください)")
                   .arg(QString::fromStdString(problem.szGroup));
    }
    return tip;
}

}  // namespace pelkam

// The meta-object code goes with this file, so the class links only where it is used.
#include "moc_about_dlg.cpp"

// CCommSetDlg: the port settings dialog, and the device list it offers for each port.
#include "ui/dialogs/comm_set_dlg.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <cstdlib>
#include <vector>

#include "res/resource.h"
#include "serial/serial_ports.h"

namespace pelkam {

// The devices found: the list shows each with what it is, the box's text is its path alone (an
// editable box takes an item's edit role as its text).
class CDeviceListModel : public QAbstractListModel {
  public:
    struct Row {
        QString szPath;
        QString szShown;
    };

    using QAbstractListModel::QAbstractListModel;

    void SetRows(std::vector<Row> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const std::vector<Row>& Rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int nRole) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) return {};
        const Row& row = m_rows[static_cast<std::size_t>(index.row())];
        switch (nRole) {
            case Qt::DisplayRole:
            case Qt::ToolTipRole:
                return row.szShown;
            case Qt::EditRole:
                return row.szPath;
            default:
                return {};
        }
    }

  private:
    std::vector<Row> m_rows;
};

namespace {

void SelectIndex(QComboBox* pCombo, int nIndex) {
    pCombo->setCurrentIndex(nIndex >= 0 && nIndex < pCombo->count() ? nIndex : -1);
}

QString Text(const std::string& sz) { return QString::fromStdString(sz); }

// The port's environment variable, when it names a device: it wins over the settings file.
const char* PortVariable(int nPort, std::string* pszName) {
    *pszName = PortPathVariable(nPort);
    return pszName->empty() ? nullptr : std::getenv(pszName->c_str());
}

// Choosing the console by mistake would send the device's bytes to the kernel's messages.
const QString kConsoleMark = QStringLiteral("（コンソール）");

// The description with a USB device's ids and, when the path is another name for it, the device
// node. The brackets are full-width, as the console mark's.
QString DescribePort(const SerialPortInfo& port) {
    QStringList parts;
    QString szName = Text(port.szDescription);
    if (!port.szVendorId.empty())
        szName += QStringLiteral("（%1:%2）").arg(Text(port.szVendorId), Text(port.szProductId));
    if (!szName.isEmpty()) parts << szName;
    if (!port.szNode.empty() && port.szNode != port.szPath) parts << Text(port.szNode);
    QString sz = parts.join(QStringLiteral(", "));
    if (port.bConsole) sz += kConsoleMark;
    return sz;
}

}  // namespace

CCommSetDlg::CCommSetDlg(QWidget* pParent) : QDialog(pParent) {
    m_built = BuildDialog(this, *FindDialogTemplate(IDD_COMMSET));
    m_pComboPort = m_built.Get<QComboBox>(IDC_COMBO_PORT);
    m_pComboSpeed = m_built.Get<QComboBox>(IDC_COMBO_SPEED);
    m_pComboDevice = m_built.Get<QComboBox>(IDC_COMBO_DEVICE);
    m_pStaticDevice = m_built.Get<QLabel>(IDC_DEVICE_INFO);
    m_pStaticDevice->setWordWrap(true);
    m_pDevices = new CDeviceListModel(this);
    m_pComboDevice->setModel(m_pDevices);
    connect(m_built.Get<QPushButton>(IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(m_built.Get<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pComboPort, &QComboBox::currentIndexChanged, this, &CCommSetDlg::OnSelChangePort);
    connect(m_pComboDevice, &QComboBox::editTextChanged, this, &CCommSetDlg::OnEditChangeDevice);
}

void CCommSetDlg::DoDataExchange(bool bSave) {
    if (bSave) {
        m_nPort = m_pComboPort->currentIndex();
        m_nSpeed = m_pComboSpeed->currentIndex();
        m_ports.clear();
        for (const auto& [nPort, szPath] : m_choices) {
            if (!szPath.empty()) m_ports[nPort] = szPath;
        }
    } else {
        m_choices = m_ports;
        FillDeviceList();
        SelectIndex(m_pComboPort, m_nPort);
        SelectIndex(m_pComboSpeed, m_nSpeed);
        ShowDevice();
    }
}

int CCommSetDlg::DoModal() {
    DoDataExchange(false);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CCommSetDlg::accept() {
    DoDataExchange(true);
    QDialog::accept();
}

void CCommSetDlg::FillDeviceList() {
    std::vector<CDeviceListModel::Row> rows;
    if (!m_szDeviceRoot.empty() || !SystemSerialPortsOff()) {
        for (const SerialPortInfo& port : ListSerialPorts(m_szDeviceRoot)) {
            const QString szAbout = DescribePort(port);
            const QString szPath = Text(port.szPath);
            rows.push_back({szPath, szAbout.isEmpty() ? szPath : szPath + "  " + szAbout});
        }
    }
    m_pDevices->SetRows(std::move(rows));
    // A by-id name with its description is wider than the box: the open list shows it whole.
    QAbstractItemView* pView = m_pComboDevice->view();
    const QFontMetrics fm(pView->font());
    int nWidth = 0;
    for (const auto& row : m_pDevices->Rows()) {
        nWidth = std::max(nWidth, fm.horizontalAdvance(row.szShown));
    }
    const int nExtra = 2 * pView->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                       pView->verticalScrollBar()->sizeHint().width() + fm.averageCharWidth() * 2;
    pView->setMinimumWidth(nWidth > 0 ? nWidth + nExtra : 0);
}

void CCommSetDlg::OnSelChangePort() {
    if (!m_bShowing) ShowDevice();
}

void CCommSetDlg::ShowDevice() {
    m_bShowing = true;
    const int nPort = m_pComboPort->currentIndex() + 1;
    QLineEdit* pEdit = m_pComboDevice->lineEdit();
    std::string szVariable;
    const char* szFromVariable = nPort >= 1 ? PortVariable(nPort, &szVariable) : nullptr;
    QString szInfo;
    QString szShown;
    if (nPort < 1) {
        m_pComboDevice->setEnabled(false);
        pEdit->setPlaceholderText(QString());
    } else if (szFromVariable) {
        m_pComboDevice->setEnabled(false);
        szShown = QString::fromLocal8Bit(szFromVariable);
        szInfo = QStringLiteral("環境変数 %1 で指定").arg(Text(szVariable));
        const QString szAbout = DescribeDevice(nPort, szFromVariable);
        if (!szAbout.isEmpty()) szInfo += "\n" + szAbout;
    } else {
        m_pComboDevice->setEnabled(true);
        auto it = m_choices.find(nPort);
        const std::string szChoice = it != m_choices.end() ? it->second : std::string();
        szShown = Text(szChoice);
        const std::string szDefault = ResolveSerialPortPath(nPort, {});
        pEdit->setPlaceholderText(szDefault.empty()
                                      ? QStringLiteral("なし")
                                      : QStringLiteral("既定: %1").arg(Text(szDefault)));
        szInfo = DescribeDevice(nPort, szChoice);
    }
    m_pComboDevice->setCurrentIndex(m_pComboDevice->findData(szShown, Qt::EditRole));
    m_pComboDevice->setEditText(szShown);
    pEdit->setCursorPosition(0);
    m_pStaticDevice->setText(szInfo);
    m_bShowing = false;
}

void CCommSetDlg::OnEditChangeDevice(const QString& szText) {
    if (m_bShowing) return;
    const int nPort = m_pComboPort->currentIndex() + 1;
    if (nPort < 1) return;
    // The file keeps a value without the blanks around it.
    const std::string szPath = szText.trimmed().toStdString();
    m_choices[nPort] = szPath;
    m_pStaticDevice->setText(DescribeDevice(nPort, szPath));
}

QString CCommSetDlg::DescribeDevice(int nPort, const std::string& szPath) const {
    std::string szDevice = szPath;
    if (szPath.empty()) {
        szDevice = ResolveSerialPortPath(nPort, {});
        if (szDevice.empty()) {
            return QStringLiteral(
                "PELKAM_NO_SYSTEM_PORTS が設定されているので、既定のデバイスはありません");
        }
    }
    const SerialPathInfo info = DescribeSerialPath(szDevice, m_szDeviceRoot);
    // What sysfs tells of a node counts before the node's own kind: a path that it describes is
    // a serial device, whatever else is there is not one when it is no character device.
    QString szAbout = DescribePort(info.port);
    if (!info.bExists) {
        szAbout = QStringLiteral("デバイスが見つかりません");
    } else if (info.port.kind == SerialPortKind::kUart && !info.port.bHardware) {
        // The 8250 driver makes its ports whether or not there is a UART behind them.
        szAbout = QStringLiteral("UART のないポートです");
    } else if (szAbout.isEmpty() && !info.bCharDevice) {
        szAbout = QStringLiteral("デバイスではありません");
    }
    if (!szPath.empty()) return szAbout;
    const QString szDefault = QStringLiteral("既定の %1").arg(Text(szDevice));
    return szAbout.isEmpty() ? szDefault : szDefault + QStringLiteral(": ") + szAbout;
}

}  // namespace pelkam

// The meta-object code goes with this file, so the class links only where it is used.
#include "moc_comm_set_dlg.cpp"

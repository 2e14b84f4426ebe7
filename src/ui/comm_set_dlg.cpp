// CCommSetDlg: the port settings dialog.
#include "ui/comm_set_dlg.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "res/resource.h"

namespace pelkam {

namespace {

void SelectIndex(QComboBox* pCombo, int nIndex) {
    pCombo->setCurrentIndex(nIndex >= 0 && nIndex < pCombo->count() ? nIndex : -1);
}

}  // namespace

CCommSetDlg::CCommSetDlg(QWidget* pParent) : QDialog(pParent) {
    m_built = BuildDialog(this, *FindDialogTemplate(IDD_COMMSET));
    m_pComboPort = m_built.Get<QComboBox>(IDC_COMBO_PORT);
    m_pComboSpeed = m_built.Get<QComboBox>(IDC_COMBO_SPEED);
    connect(m_built.Get<QPushButton>(IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(m_built.Get<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
}

void CCommSetDlg::DoDataExchange(bool bSave) {
    if (bSave) {
        m_nPort = m_pComboPort->currentIndex();
        m_nSpeed = m_pComboSpeed->currentIndex();
    } else {
        SelectIndex(m_pComboPort, m_nPort);
        SelectIndex(m_pComboSpeed, m_nSpeed);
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

}  // namespace pelkam

// The meta-object code goes with this file, so the class links only where it is used.
#include "moc_comm_set_dlg.cpp"

// CCommSetDlg: the port settings dialog (dialog 129), which edits a port index and a speed index.
#pragma once

#include <QtWidgets/QDialog>

#include "ui/dialog_builder.h"

class QComboBox;

namespace pelkam {

class CCommSetDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CCommSetDlg(QWidget* pParent = nullptr);

    // Selects the items of m_nPort and m_nSpeed, runs the dialog; on OK the members take the
    // selected indices (-1 for none). Gives IDOK or IDCANCEL.
    int DoModal();

    // Selection indices: 0 COM1 .. 3 COM4; 0 19200, 1 28800, 2 38400; -1 none.
    int m_nPort = -1;
    int m_nSpeed = -1;

    QComboBox* GetPortCombo() const { return m_pComboPort; }
    QComboBox* GetSpeedCombo() const { return m_pComboSpeed; }
    const BuiltDialog& GetBuiltDialog() const { return m_built; }

    // Moves the members into the lists (bSave false) or the lists' selections into the members.
    void DoDataExchange(bool bSave);

  protected:
    void accept() override;

  private:
    BuiltDialog m_built;
    QComboBox* m_pComboPort;
    QComboBox* m_pComboSpeed;
};

}  // namespace pelkam

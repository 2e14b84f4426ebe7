// CCommSetDlg: the port settings dialog (dialog 129): a port index, a speed index, and the device
// each port stands for.
#pragma once

#include <QtWidgets/QDialog>
#include <map>
#include <string>

#include "ui/widgets/dialog_builder.h"

class QComboBox;
class QLabel;

namespace pelkam {

class CDeviceListModel;

class CCommSetDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CCommSetDlg(QWidget* pParent = nullptr);

    // Selects the items of m_nPort and m_nSpeed, lists the serial devices and shows the device of
    // the selected port, runs the dialog; on OK the members take the selected indices (-1 for
    // none) and the devices chosen. Gives IDOK or IDCANCEL.
    int DoModal();

    // Selection indices: 0 COM1 .. 3 COM4; 0 19200, 1 28800, 2 38400; -1 none.
    int m_nPort = -1;
    int m_nSpeed = -1;
    // Port number -> device path, as the settings file's "Ports" holds them. On OK, the user's
    // choice for every port shown (a port left empty has no entry: its device is the default).
    // A port that PELKAM_COM<n> names keeps its entry: the variable wins and is not edited here.
    std::map<int, std::string> m_ports;

    QComboBox* GetPortCombo() const { return m_pComboPort; }
    QComboBox* GetSpeedCombo() const { return m_pComboSpeed; }
    QComboBox* GetDeviceCombo() const { return m_pComboDevice; }
    QLabel* GetDeviceInfo() const { return m_pStaticDevice; }
    const BuiltDialog& GetBuiltDialog() const { return m_built; }

    // The folder whose dev and sys the devices are read from ("": the system's, which are not
    // offered while PELKAM_NO_SYSTEM_PORTS is set); tests give a fake tree. Before DoModal.
    void SetDeviceTreeRoot(std::string szRoot) { m_szDeviceRoot = std::move(szRoot); }

    // Moves the members into the controls (bSave false: the device list is read again) or the
    // controls into the members.
    void DoDataExchange(bool bSave);

  protected:
    void accept() override;

  private:
    void OnSelChangePort();
    void OnEditChangeDevice(const QString& szText);
    void FillDeviceList();
    // The device of the selected port in the device box and the line below it.
    void ShowDevice();
    // What the path stands for, in a line ("" for the default device of nPort).
    QString DescribeDevice(int nPort, const std::string& szPath) const;

    BuiltDialog m_built;
    QComboBox* m_pComboPort;
    QComboBox* m_pComboSpeed;
    QComboBox* m_pComboDevice;
    QLabel* m_pStaticDevice;
    CDeviceListModel* m_pDevices;
    std::string m_szDeviceRoot;
    std::map<int, std::string> m_choices;  // m_ports as the user edits it
    bool m_bShowing = false;               // ShowDevice sets the box: no edit of the user's
};

}  // namespace pelkam

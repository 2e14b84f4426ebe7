// CAboutDlg: the device information dialog (dialog 100): title, version, and the device probe.
#pragma once

#include <QtCore/QPoint>
#include <QtWidgets/QDialog>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/device_probe.h"
#include "platform/clock.h"
#include "ui/widgets/dialog_builder.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace pelkam {

class CTcommSio;
struct PortProblem;

class CAboutDlg : public QDialog, public ProbeHost {
    Q_OBJECT

  public:
    // pSio: the main window's port object; bAutoClose: the start-up splash, which closes itself
    // when the probe ends (after a failed probe once it has shown "エラー" for kFailedSplashMs on
    // the program's clock, unless the user closes it first).
    CAboutDlg(CTcommSio* pSio, bool bAutoClose, QWidget* pParent = nullptr);
    ~CAboutDlg() override;

    // Runs the dialog until it closes; gives IDOK or IDCANCEL.
    int DoModal();

    // Shows the port and starts the 100 ms timer and the probe. DoModal runs it.
    void OnInitDialog();
    // Button 1004 "設定": the port settings dialog; on OK the port takes the devices chosen and
    // is reopened and probed again.
    void OnSettings();
    // Keeps the devices that the port settings changed (port number -> path, "" for a port that
    // no longer names one): the main window writes them into its settings file at once. Without
    // it a choice holds until the program ends.
    using PortPathSaver =
        std::function<void(QWidget* pParent, const std::map<int, std::string>& changes)>;
    void SetPortPathSaver(PortPathSaver saver) { m_savePortPaths = std::move(saver); }
    void OnTimer();

    // ProbeHost.
    void SetFieldText(ProbeField field, const std::string& szText) override;
    void RequestClose() override;

    CDeviceProbe& GetProbe() { return m_probe; }
    // The controls by their dialog ids: the four fields, the port's problem (IDC_PORT_PROBLEM).
    const BuiltDialog& GetBuiltDialog() const { return m_built; }

    // Copy of "CommSpeed", kept by the probe: written by the caller before the dialog runs, read
    // back after it; the port settings may change it.
    int GetCommSpeed() const { return m_probe.GetCommSpeed(); }
    void SetCommSpeed(int nSpeed) { m_probe.SetCommSpeed(nSpeed); }
    // The start-up splash, which closes itself when the probe ends.
    bool IsAutoClose() const { return m_bAutoClose; }

    // How long the splash of a failed probe shows "エラー" before it closes itself.
    static constexpr int kFailedSplashMs = 3000;

    // Tooltip of the port field: the device path, and why it could not be opened.
    static QString PortToolTip(const CTcommSio& sio);

  protected:
    void done(int nResult) override;

  private:
    // Says in m_pStaticPortProblem why the port cannot be used, if it cannot: the rows below the
    // port field make way for the text.
    void ShowPortProblem(const PortProblem& problem);
    QString PortProblemNow(const PortProblem& problem);

    // The splash's close after a failed probe: due then on the program's clock.
    void HoldClose();

    CDeviceProbe m_probe;
    CTcommSio* m_pSio;
    bool m_bAutoClose;
    QTimer* m_nProbeTimer = nullptr;
    QLineEdit* m_editPort;
    QLineEdit* m_editConnect;
    QLineEdit* m_editProduct;
    QLineEdit* m_editRomVersion;
    // Why the port cannot be used (it did not open, or the device does not signal ready), in
    // words under the port field; hidden while there is nothing to say.
    QLabel* m_pStaticPortProblem;
    BuiltDialog m_built;
    PortPathSaver m_savePortPaths;
    std::optional<Clock::MonoTime> m_closeDue;
    int m_nBaseHeight = 0;  // the dialog's height without the text
    struct PlacedControl {
        QWidget* pWidget;
        QPoint ptBase;
    };
    std::vector<PlacedControl> m_below;  // the controls under the port problem's text
};

}  // namespace pelkam

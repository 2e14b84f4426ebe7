// The port worker's one message reaches the user as a warning box, without holding the worker.
#include <QtCore/QTimer>
#include <QtWidgets/QMessageBox>

#include "sim/simulated_serial_line.h"
#include "tests/ui/editor_fixture.h"

namespace pelkam {
namespace {

class PortWarning : public EditorFixture {};

TEST_F(PortWarning, WorkerThatCannotWaitShowsCommunicationWarning) {
    CSimulatedSerialLine line;
    line.FailNextBeginWaits();
    Dlg().GetPort().SetDeviceFactory([&line](const std::string&) { return line.NewHandle(); });

    QString szTitle, szText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The box is modal: read it and close it from inside its own event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            szTitle = pBox->windowTitle();
            szText = pBox->text();
            icon = pBox->icon();
            pBox->accept();
        }
    });
    poll.start(10);

    ASSERT_EQ(Dlg().GetPort().Open(1, 9600, 'n', 8, 1, 0), 0);
    for (int i = 0; i < 1000 && szText.isEmpty(); ++i) QTest::qWait(5);
    poll.stop();

    EXPECT_EQ(szTitle, QStringLiteral("Communication"));
    EXPECT_EQ(szText, QStringLiteral("Failed to create event for thread!"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    // Without its worker the port still sends from this thread.
    Dlg().GetPort().PutChar(0x40);
    EXPECT_EQ(line.Written(), std::vector<std::uint8_t>{0x40});
    Dlg().GetPort().Close();
}

}  // namespace
}  // namespace pelkam

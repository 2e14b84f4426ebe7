// One QApplication for every window test of the program.
#include <gtest/gtest.h>
#include <QtCore/QtGlobal>
#include <QtWidgets/QApplication>

namespace {

class QtAppEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        // Plain offscreen has an 800 x 600 screen, into which the main window would fit itself.
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform.isEmpty() || platform == "offscreen")
            qputenv("QT_QPA_PLATFORM", PELKAM_TEST_QPA);
        if (QApplication::instance() == nullptr) m_pApp = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete m_pApp;
        m_pApp = nullptr;
    }

  private:
    QApplication* m_pApp = nullptr;
};

// Registered during static initialization, before the tests run; googletest owns and deletes the
// object.
[[maybe_unused]] ::testing::Environment* const g_pQtApp =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace

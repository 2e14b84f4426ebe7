// The program icon against the icon folder of the sources: every image there, at its own size,
// is in the main window's icon.
#include "ui/widgets/app_icon.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>

#include "tests/ui/ui_fixture.h"

namespace pelkam {
namespace {

class AppIconTest : public testing::WindowTest {};

TEST_F(AppIconTest, MainWindowIconHasEveryImageOfTheIconFolder) {
    const QDir folder(QStringLiteral(PELKAM_ICON_DIR));
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << PELKAM_ICON_DIR;
    testing::CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    const QIcon icon = dlg.windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const QFileInfo& file : files) {
        // Compared as a pixmap holds them.
        const QImage image =
            QImage(file.filePath()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(image.isNull()) << file.fileName().toStdString();
        EXPECT_EQ(sizes.count(image.size()), 1) << file.fileName().toStdString();
        // The image itself, not another size scaled to it.
        EXPECT_TRUE(icon.pixmap(image.size())
                        .toImage()
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied) == image)
            << file.fileName().toStdString();
    }
    EXPECT_EQ(sizes.size(), files.size());
    // Every window that the templates build carries the same icon.
    EXPECT_EQ(AppIcon().availableSizes(), sizes);
}

}  // namespace
}  // namespace pelkam

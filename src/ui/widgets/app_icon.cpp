// The program icon, from the images compiled into the program.
#include "ui/widgets/app_icon.h"

#include <QtCore/QDir>
#include <QtGui/QImageReader>

namespace pelkam {

QIcon AppIcon() {
    QIcon icon;
    // The build compiles in every image of the icon folder, whatever sizes it holds.
    const QDir images(QStringLiteral(":/pelkam/icons"));
    for (const QFileInfo& file :
         images.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        const QSize size = QImageReader(file.filePath()).size();
        if (size.isValid()) icon.addFile(file.filePath(), size);
    }
    return icon;
}

}  // namespace pelkam

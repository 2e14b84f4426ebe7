// The program icon, from the images compiled into the program.
#include "ui/app_icon.h"

namespace pelkam {

QIcon AppIcon() {
    QIcon icon;
    for (int nSize : {16, 32, 48, 256}) {
        icon.addFile(QStringLiteral(":/pelkam/icons/pelkam-%1.png").arg(nSize),
                     QSize(nSize, nSize));
    }
    return icon;
}

}  // namespace pelkam

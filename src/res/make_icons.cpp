// Draws the program icon (a video cassette with a clock) at the sizes the desktop asks for.
// usage: pelkam-make-icons OUTPUT_DIR   (writes pelkam-16.png ... pelkam-256.png)
#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

QImage DrawIcon(int nSize) {
    QImage image(nSize, nSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(nSize / 256.0, nSize / 256.0);
    // Small sizes get thicker strokes, or the clock hands vanish.
    const double k = nSize <= 16 ? 2.2 : nSize <= 32 ? 1.5 : 1.0;

    // Cassette shell.
    QRectF shell(8, 44, 240, 150);
    p.setPen(QPen(QColor(20, 20, 24), 6 * k));
    p.setBrush(QColor(52, 56, 66));
    p.drawRoundedRect(shell, 18, 18);
    // Label strip.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(232, 96, 44));
    p.drawRoundedRect(QRectF(26, 58, 204, 28), 6, 6);
    // Window with the two reels.
    p.setBrush(QColor(190, 200, 210));
    p.drawRoundedRect(QRectF(46, 98, 164, 58), 26, 26);
    p.setBrush(QColor(40, 40, 44));
    for (double cx : {84.0, 172.0}) {
        p.drawEllipse(QPointF(cx, 127), 22, 22);
    }
    p.setBrush(QColor(230, 230, 230));
    for (double cx : {84.0, 172.0}) {
        p.drawEllipse(QPointF(cx, 127), 8, 8);
    }

    // Clock face over the lower right corner.
    QPointF c(186, 188);
    double r = 62;
    p.setPen(QPen(QColor(20, 20, 24), 8 * k));
    p.setBrush(QColor(255, 255, 250));
    p.drawEllipse(c, r, r);
    if (nSize >= 48) {
        p.setPen(QPen(QColor(60, 60, 60), 6));
        for (int i = 0; i < 12; ++i) {
            double a = i * M_PI / 6;
            p.drawLine(QPointF(c.x() + std::sin(a) * (r - 14), c.y() - std::cos(a) * (r - 14)),
                       QPointF(c.x() + std::sin(a) * (r - 6), c.y() - std::cos(a) * (r - 6)));
        }
    }
    p.setPen(QPen(QColor(20, 20, 24), 10 * k, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, QPointF(c.x(), c.y() - r * 0.68));  // minute hand at 12
    p.drawLine(c, QPointF(c.x() + r * 0.48, c.y()));  // hour hand at 3
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 30, 30));
    p.drawEllipse(c, 9 * k, 9 * k);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelkam-make-icons OUTPUT_DIR\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    // The build compiles in every image of the icon folder and the window icon takes each, so
    // a size added here reaches the program without another change; the sizes installed into
    // the desktop's icon theme are listed in cmake/Packaging.cmake.
    for (int nSize : {16, 32, 48, 256}) {
        QString path = dir.filePath(QStringLiteral("pelkam-%1.png").arg(nSize));
        if (!DrawIcon(nSize).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

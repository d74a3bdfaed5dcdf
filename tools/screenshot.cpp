// Draws a sample logo, converts it in the real window and saves a picture of
// the window, so that the README's screenshot always shows the current window.
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

#include "app/form1.h"

namespace {

// The first text and the boxes lie in the top-left 140 by 16 pixels; the second text starts from
// column 150, outside that area.
QImage SampleLogo()
{
    QImage logo(300, 40, QImage::Format_RGB32);
    logo.fill(QColor(20, 20, 40));
    QPainter painter(&logo);
    painter.setPen(QColor(80, 160, 255));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    // Without smoothing, text pixels take the pen's colour rather than blends with the background.
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.drawText(QRect(2, 0, 138, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VFD 140x16"));
    // The black box inside leaves a blue frame, 4 pixels wide at the sides and 3 above and below.
    painter.fillRect(110, 3, 26, 10, QColor(0, 0, 255));
    painter.fillRect(114, 6, 18, 4, QColor(0, 0, 0));
    painter.setPen(QColor(230, 230, 230));
    painter.drawText(QRect(150, 0, 150, 40), Qt::AlignCenter, QStringLiteral("cut off by the display"));
    return logo;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // Has to exist before SampleLogo draws text and before the form is built.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vfdconv"));
    // Removes the folder when destroyed, so it is declared before the form that reads the logo
    // from it.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("logo.png"));
    SampleLogo().save(picture);

    QString error;
    // The first callback answers with the logo's path and the second keeps the message, so `error`
    // stays empty unless the form reports one.
    Form1 form{Form1::Seams{[&](QWidget*, const QString&) { return std::optional<QString>(picture); },
                            [&](QWidget*, const QString& text) { error = text; }}};
    form.show();
    form.Command1.click();
    QApplication::processEvents();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

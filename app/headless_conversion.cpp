#include "app/headless_conversion.h"

#include <QBuffer>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "app/picture_loader.h"
#include "app/view_composition.h"
#include "app/view_geometry.h"
#include "app/view_surface.h"
#include "capture/capture.h"
#include "display/preview.h"

namespace {

// The command line's standard error carries its own one-line messages only;
// Qt's and the decoders' chatter would break that.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "vfdconv: %s\n", qPrintable(message.section(QLatin1Char('\n'), 0, 0)));
        std::_Exit(1);
    }
}

}  // namespace

HeadlessApplication::HeadlessApplication(const char* programName)
    : programName_(programName != nullptr ? programName : "vfdconv"), argv_{programName_.data(), nullptr}
{
    // The minimal platform needs no display and starts fastest; its palette,
    // and so the views' background, is the window's default one.
    qputenv("QT_QPA_PLATFORM", "minimal");
    qInstallMessageHandler(QuietMessages);
    app_ = std::make_unique<QGuiApplication>(argc_, argv_.data());
}

HeadlessApplication::~HeadlessApplication() = default;

namespace {

void CaptureComposed(const QImage& picture)
{
    ViewSurface picFrom(kViewInterior, ButtonFaceColour());
    ViewSurface picTo(kViewInterior, ButtonFaceColour());
    picFrom.SetPicture(picture);
    CaptureInterior(picFrom, picTo);
}

}  // namespace

void CapturePictureFile(const std::string& path) { CaptureComposed(LoadPicture(QString::fromStdString(path), kViewInterior)); }

void CapturePictureData(const std::string& bytes, const std::string& name)
{
    CaptureComposed(LoadPictureData(QByteArray::fromStdString(bytes), QString::fromStdString(name), kViewInterior));
}

std::string DotPicturePng(const DisplayImage& image)
{
    QImage picture(kDisplayColumns, kDisplayRows, QImage::Format_RGB32);
    for (int row = 1; row <= kDisplayRows; ++row)
        for (int column = 0; column < kDisplayColumns; ++column)
            picture.setPixel(column, row - 1, DotIsLit(image, row, column) ? qRgb(0, 0, 255) : qRgb(0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png.toStdString();
}

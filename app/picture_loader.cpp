#include "app/picture_loader.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

[[noreturn]] void Refuse(const QString& name, const QString& reason)
{
    throw LoadError(QStringLiteral("Cannot load %1: %2").arg(name, reason).toStdString());
}

QImage Read(QImageReader& reader, const QString& name)
{
    reader.setAutoTransform(false);  // the picture keeps its own size and orientation
    QImage image = reader.read();
    if (image.isNull())
        Refuse(name, reader.errorString());
    return image;
}

}  // namespace

QImage LoadPicture(const QString& path)
{
    const QString name = QDir::toNativeSeparators(path);
    if (path.isEmpty())
        Refuse(QStringLiteral("\"\""), QStringLiteral("no file was named"));
    const QFileInfo info(path);
    if (!info.exists())
        Refuse(name, QStringLiteral("no such file"));
    if (info.isDir())
        Refuse(name, QStringLiteral("it is a folder"));
    QImageReader reader(path);
    return Read(reader, name);
}

QImage LoadPictureData(const QByteArray& data, const QString& name)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return Read(reader, name);
}

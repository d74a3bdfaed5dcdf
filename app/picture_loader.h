#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "capture/errors.h"

class LoadError : public VfdError {
public:
    using VfdError::VfdError;
};

// The picture at its own size; LoadError names the file and the reason.
QImage LoadPicture(const QString& path);

// The same for a picture held in memory; `name` stands for it in messages.
QImage LoadPictureData(const QByteArray& data, const QString& name);

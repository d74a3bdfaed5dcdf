#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstddef>

#include "capture/errors.h"

class LoadError : public VfdError {
public:
    using VfdError::VfdError;
};

// The most memory one picture may take to decode.
constexpr std::size_t kDecodeBudget = std::size_t(512) << 20;

// The top-left `visible` pixels of the picture, exactly as a whole decode
// would give them; a smaller picture comes back at its own size. Only the
// allowed formats are read, each by its own decoder, and what a format
// allows to be skipped is not decoded. LoadError names the file and the reason.
QImage LoadPicture(const QString& path, QSize visible);

// The same for a picture held in memory; `name` stands for it in messages.
QImage LoadPictureData(const QByteArray& data, const QString& name, QSize visible);

#pragma once

#include "base/errors.h"

#include <stdexcept>
#include <string>

// Why a picture could not be decoded; the loader names the file in front of it.
class PictureFault : public VfdError {
public:
    explicit PictureFault(const std::string& message, ErrorKind kind = ErrorKind::Damaged) : VfdError(message, kind) { }
};

#pragma once

#include <stdexcept>
#include <string>

// Why a picture could not be decoded; the loader names the file in front of it.
class PictureFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

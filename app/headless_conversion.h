#pragma once

#include <array>
#include <memory>
#include <string>

#include "display/display_geometry.h"

class QGuiApplication;

// What the command line needs of Qt, without a window or a display.
class HeadlessApplication {
public:
    explicit HeadlessApplication(const char* programName);
    ~HeadlessApplication();
    HeadlessApplication(const HeadlessApplication&) = delete;
    HeadlessApplication& operator=(const HeadlessApplication&) = delete;

private:
    // Qt's own options stay out of the command's arguments.
    std::string programName_;
    int argc_ = 1;
    std::array<char*, 2> argv_{};
    std::unique_ptr<QGuiApplication> app_;
};

// Loads the picture, composes it into a source view of the window's size and
// background, and captures that view into Module1::PixelBuffer, exactly as
// the window does. LoadError and the capture's errors carry the message.
void CapturePictureFile(const std::string& path);
void CapturePictureData(const std::string& bytes, const std::string& name);

// A 140 x 16 PNG of the display: lit dots blue, dark dots black.
std::string DotPicturePng(const DisplayImage& image);

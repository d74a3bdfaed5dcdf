#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <functional>

#include "capture/capture_view.h"

// A picture view without a window: its persistent image, the picture drawn
// into it, and what the capture needs to read and write it.
class ViewSurface : public CaptureView {
public:
    ViewSurface(QSize interior, const QColor& background, std::function<void()> onShow = {});
    ViewSurface(const ViewSurface&) = delete;  // the bitmap refers to this surface's own image
    ViewSurface& operator=(const ViewSurface&) = delete;

    void SetPicture(const QImage& picture);
    const QImage& PersistentImage() const { return image_; }

    float InteriorWidth() const override { return static_cast<float>(image_.width()); }
    float InteriorHeight() const override { return static_cast<float>(image_.height()); }
    HDC hDC() override { return &dc_; }
    HBITMAP Image() override { return &bitmap_; }
    void ShowImage() override;

private:
    class ImageBitmap : public Bitmap {
    public:
        explicit ImageBitmap(QImage& image) : image_(image) {}
        std::int32_t Width() const override { return image_.width(); }
        std::int32_t Height() const override { return image_.height(); }
        std::int32_t BytesPerLine() const override { return static_cast<std::int32_t>(image_.bytesPerLine()); }
        const std::uint8_t* Bits() const override { return image_.constBits(); }
        std::uint8_t* MutableBits() override { return image_.bits(); }

    private:
        QImage& image_;
    };

    QColor background_;
    QImage image_;
    DeviceContext dc_;
    ImageBitmap bitmap_{image_};
    std::function<void()> onShow_;
};

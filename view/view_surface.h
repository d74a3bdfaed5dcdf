#pragma once

#include <functional>

#include "capture/capture_view.h"
#include "view/view_composition.h"

// A picture view without a window: its persistent image, the picture drawn
// into it, and what the capture needs to read and write it.
class ViewSurface : public CaptureView {
public:
    ViewSurface(Size interior, Rgb background, std::function<void()> onShow = {});
    ViewSurface(const ViewSurface&) = delete;  // the bitmap refers to this surface's own image
    ViewSurface& operator=(const ViewSurface&) = delete;

    void SetPicture(const Picture& picture);
    // An image composed elsewhere, of the interior's size.
    void SetImage(const ViewImage& image);
    const ViewImage& PersistentImage() const { return image_; }

    float InteriorWidth() const override { return static_cast<float>(image_.Dimensions().width); }
    float InteriorHeight() const override { return static_cast<float>(image_.Dimensions().height); }
    HDC hDC() override { return &dc_; }
    HBITMAP Image() override { return &bitmap_; }
    void ShowImage() override;

private:
    class ImageBitmap : public Bitmap {
    public:
        explicit ImageBitmap(ViewImage& image) : image_(image) { }
        std::int32_t Width() const override { return image_.Dimensions().width; }
        std::int32_t Height() const override { return image_.Dimensions().height; }
        std::int32_t BytesPerLine() const override { return image_.BytesPerLine(); }
        const std::uint8_t* Bits() const override { return image_.Bits(); }
        std::uint8_t* MutableBits() override { return image_.Bits(); }

    private:
        ViewImage& image_;
    };

    Rgb background_;
    ViewImage image_;
    DeviceContext dc_;
    ImageBitmap bitmap_{image_};
    std::function<void()> onShow_;
};

#pragma once

#include <QProxyStyle>

// A group frame whose top border runs through the vertical middle of its
// caption, which stands on the line, so that the dot grid can start right
// below the frame's top edge and the whole grid lies inside the frame.
class CaptionFrameStyle : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
};

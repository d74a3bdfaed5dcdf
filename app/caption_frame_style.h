#pragma once

#include <QProxyStyle>

// A group frame as the layout's toolkit draws it: the top border runs
// through the vertical middle of the caption, which stands on the line, so
// the frame's contents start right below its top edge.
class CaptionFrameStyle : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
};

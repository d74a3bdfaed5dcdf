#include "app/caption_frame_style.h"

#include <QPainter>
#include <QStyleOptionGroupBox>

namespace {

constexpr int kCaptionLeft = 8;  // from the frame's left edge
constexpr int kCaptionGap = 2;  // cleared on each side of the caption

}  // namespace

QRect CaptionFrameStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                        const QWidget* widget) const
{
    const QRect base = QProxyStyle::subControlRect(control, option, part, widget);
    if (control != CC_GroupBox || (part != SC_GroupBoxLabel && part != SC_GroupBoxFrame))
        return base;
    const QRect label = QProxyStyle::subControlRect(control, option, SC_GroupBoxLabel, widget);
    if (part == SC_GroupBoxLabel)
        return label.translated(option->rect.left() + kCaptionLeft + kCaptionGap - label.left(), 0);
    QRect frame = option->rect;
    frame.setTop(label.center().y());
    return frame;
}

void CaptionFrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                           const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // One line on each side, where the style would put its left, right and
    // bottom edges; the top one at the caption's middle. The style's own
    // frame would start below the caption whatever rectangle it is given.
    const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
    painter->save();
    painter->setPen(box->palette.color(QPalette::Mid));
    painter->drawLine(frame.topLeft(), frame.topRight());
    painter->drawLine(frame.topLeft(), frame.bottomLeft());
    painter->drawLine(frame.topRight(), frame.bottomRight());
    painter->drawLine(frame.bottomLeft(), frame.bottomRight());
    painter->restore();

    if (box->text.isEmpty())
        return;
    const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
    painter->fillRect(label.adjusted(-kCaptionGap, 0, kCaptionGap, 0), box->palette.window());
    proxy()->drawItemText(painter, label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, box->palette,
                          box->state & State_Enabled, box->text, QPalette::WindowText);
}

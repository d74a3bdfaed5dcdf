#include "app/picture_view.h"

#include <QPainter>

#include "app/view_composition.h"
#include "app/view_geometry.h"

PictureView::PictureView(QWidget* parent)
    : QFrame(parent), surface_(kViewInterior, ButtonFaceColour(), [this] { update(); })
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kViewBorder);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), surface_.PersistentImage());
}

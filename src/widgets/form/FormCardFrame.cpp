/*
 * Paints a raised, rounded card behind a column layout that callers fill, and makes scroll areas
 * that blend into such a card. The layout's margins and the painted rectangle are both inset by
 * kShadow, so the content keeps its distance from the card's visible edge.
 */
#include "widgets/form/FormCardFrame.h"

#include "common/controls/Surface.h"
#include "common/controls/ScrollStyle.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"

#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace dv {

namespace {
// Room for the shadow of the raised card around its edges.
constexpr int kShadow = 2;
} // namespace

FormCardFrame::FormCardFrame(QWidget *parent, double radius, int margin)
    : QWidget(parent), m_radius(radius), m_column(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // With the default margin of 15 the content starts 17 from the widget's edge: 2 for the
    // shadow, then 15 inside the painted card.
    m_column->setContentsMargins(margin + kShadow, margin + kShadow, margin + kShadow, margin + kShadow);
    m_column->setSpacing(0);
}

void FormCardFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    paintSurface(painter, card, CornerRadii::all(m_radius), AppPalette::card(), 1);
}

QScrollArea *cardScrollArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    followTheme(scroll, [scroll] {
        QPalette palette = scroll->palette();
        // Both roles get the card's colour, so the fill is the same whichever of them a widget
        // uses as its background.
        palette.setColor(QPalette::Window, AppPalette::card());
        palette.setColor(QPalette::Base, AppPalette::card());
        scroll->setPalette(palette);
        scroll->viewport()->setPalette(palette);
    });
    scroll->viewport()->setAutoFillBackground(true);
    styleKitScrollBars(scroll);
    return scroll;
}

} // namespace dv

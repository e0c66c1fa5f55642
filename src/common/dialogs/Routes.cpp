/*
 * Places and paints three kinds of modal content: a centred card, a sheet on the bottom edge and a
 * small popup at a point. Opening, closing and the animation stay in ModalRoute; the subclasses
 * turn progress() into geometry in placeContent(). The sheet and the popup move their live widget,
 * while the card is drawn as a scaled picture in paintEvent() and its widget shows once settled.
 * With blur, the card also keeps a blurred picture of the window below it, taken on construction
 * and again after a theme change.
 */
#include "Routes.h"

#include "common/theme/ThemeChange.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsBlurEffect>
#include <QtWidgets/QGraphicsPixmapItem>
#include <QtWidgets/QGraphicsScene>

#include <cmath>

namespace dv {

QImage blurredImage(const QImage &image, double sigma)
{
    if (image.isNull() || sigma <= 0)
        return image;
    // Blurring a quarter-size copy looks the same at this strength and is far cheaper.
    constexpr int kShrink = 4;
    const QImage small = image.scaled(std::max(1, image.width() / kShrink), std::max(1, image.height() / kShrink),
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QGraphicsScene scene;
    auto *item = new QGraphicsPixmapItem(QPixmap::fromImage(small));
    auto *blur = new QGraphicsBlurEffect;
    // The radius shrinks with the copy, so the blur has its full strength after enlarging: sigma
    // 20 gives 20 * 2.5 / 4 = 12.5.
    blur->setBlurRadius(sigma * 2.5 / kShrink);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    QImage out(small.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        scene.render(&painter, QRectF(out.rect()), QRectF(small.rect()));
    }
    return out.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// DialogRoute

DialogRoute::DialogRoute(QWidget *context, QWidget *content, Style style)
    : ModalRoute(context, style.dismissible, style.barrier, style.durationMs, style.durationMs), m_style(style)
{
    if (content)
        setContent(content);
    if (m_style.blur && parentWidget())
        m_blurred = blurredImage(windowBehind(), 20);
}

QImage DialogRoute::windowBehind() const
{
    QWidget *window = parentWidget();
    const double ratio = window->devicePixelRatioF();
    QImage picture((QSizeF(window->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Draws the window's own background without its children; rendering them all at once would put
    // this route into its own backdrop.
    window->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // Children stack in their order: those before this route lie under it.
    for (QObject *child : window->children()) {
        if (child == this)
            break;
        auto *below = qobject_cast<QWidget *>(child);
        if (below && below->isVisible() && !below->isWindow())
            below->render(&painter, below->pos());
    }
    return picture;
}

bool DialogRoute::event(QEvent *event)
{
    // The content's size hint changed (a part of it shown or hidden): the card takes its
    // new size, centred again.
    if (event->type() == QEvent::LayoutRequest && content() && progress() >= 1 && !isClosing())
        placeContent();
    if (isThemeChange(event) && m_style.blur && parentWidget()) {
        // The window behind takes its new colours in the same change: blur it again
        // once every widget has them.
        QTimer::singleShot(0, this, [this] {
            m_blurred = blurredImage(windowBehind(), 20);
            // The card's picture has the old colours as well; the next animated placement takes a
            // new one.
            m_snapped = false;
            update();
        });
    }
    return ModalRoute::event(event);
}

// The content's preferred size, held within its own limits and at least 10 pixels clear of the
// route's edges. A hint of 500 x 200 in a 400 x 300 route becomes 380 x 200 at (10, 50).
QRect DialogRoute::contentRect() const
{
    QSize size = content()->sizeHint().expandedTo(content()->minimumSize()).boundedTo(content()->maximumSize());
    if (content()->hasHeightForWidth())
        size.setHeight(content()->heightForWidth(size.width()));
    size = size.boundedTo(this->size() - QSize(20, 20));
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void DialogRoute::takeSnapshots()
{
    content()->setGeometry(contentRect());
    content()->show();
    m_contentPicture = content()->grab();
    m_snapped = true;
}

void DialogRoute::placeContent()
{
    if (!content())
        return;
    const bool settled = progress() >= 1 && !isClosing();
    if (settled) {
        content()->setGeometry(contentRect());
        // Focus moves only when the widget replaces its picture, so a later relayout leaves it
        // where the user put it. Clearing m_snapped makes the leaving animation take a fresh
        // picture, with any text typed meanwhile.
        if (!content()->isVisible()) {
            content()->show();
            content()->setFocus(Qt::OtherFocusReason);
            m_snapped = false;
        }
        return;
    }
    if (!m_snapped)
        takeSnapshots();
    // While the widget is hidden, paintEvent() draws the picture in its place.
    content()->hide();
}

void DialogRoute::paintBackdrop(QPainter &painter)
{
    if (!m_blurred.isNull() && progress() > 0) {
        painter.save();
        painter.setOpacity(progress());
        painter.drawImage(rect(), m_blurred);
        painter.restore();
    }
    ModalRoute::paintBackdrop(painter);
}

void DialogRoute::paintEvent(QPaintEvent *event)
{
    ModalRoute::paintEvent(event);
    if (content() && !content()->isVisible() && !m_contentPicture.isNull()) {
        const double v = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(progress(), 0.0, 1.0));
        // The scale is eased, the opacity below stays linear. At progress 0.5 and startScale 0.8,
        // v = 1 - 0.5^3 = 0.875, so the scale is 0.8 + 0.2 * 0.875 = 0.975 at opacity 0.5.
        const double scale = m_style.startScale + (1 - m_style.startScale) * v;
        const QRectF target = contentRect();
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(std::clamp(progress(), 0.0, 1.0));
        painter.translate(target.center());
        painter.scale(scale, scale);
        painter.drawPixmap(QRectF(-target.width() / 2, -target.height() / 2, target.width(), target.height()),
                           m_contentPicture, QRectF(m_contentPicture.rect()));
    }
}

// SheetRoute

SheetRoute::SheetRoute(QWidget *context, QWidget *content, Style style)
    : ModalRoute(context, style.dismissible, style.barrier, 250, 200), m_style(style)
{
    setContent(content);
}

QRect SheetRoute::restingRect() const
{
    const int w = std::min(width(), static_cast<int>(m_style.maxWidth));
    int h = content()->hasHeightForWidth() ? content()->heightForWidth(w) : content()->sizeHint().height();
    h = std::clamp(h, 0, height());
    return QRect((width() - w) / 2, height() - h, w, h);
}

void SheetRoute::placeContent()
{
    if (!content())
        return;
    const double v = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(progress(), 0.0, 1.0));
    QRect rest = restingRect();
    // The top edge climbs from the route's bottom, so at progress 0 the sheet is just out of view.
    // A sheet 300 high in a route 800 high shows 263 pixels at progress 0.5 (v = 0.875), with its
    // top at 537.
    rest.moveTop(height() - static_cast<int>(std::lround(rest.height() * v)));
    content()->setGeometry(rest);
    content()->show();
    // Placement runs again after settling; without the focus checks it would pull the focus out of
    // a field inside the sheet.
    if (progress() >= 1 && !isClosing() && !content()->hasFocus() && !content()->isAncestorOf(focusWidget()))
        content()->setFocus(Qt::OtherFocusReason);
}

// PopupRoute

PopupRoute::PopupRoute(QWidget *context, QWidget *content, QPoint bottomLeft)
    : ModalRoute(context, true, Qt::transparent, 300, 300), m_bottomLeft(bottomLeft)
{
    setContent(content);
}

void PopupRoute::placeContent()
{
    if (!content())
        return;
    const QSize size = content()->sizeHint();
    const double v = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(progress(), 0.0, 1.0));
    // The offset is the part still to rise. For a height of 100 resting at y = 500, progress 0.5
    // leaves 13 pixels, so the top is at 413 instead of 400.
    const int offset = static_cast<int>(std::lround(size.height() * (1 - v)));
    content()->setGeometry(QRect(QPoint(m_bottomLeft.x(), m_bottomLeft.y() - size.height() + offset), size));
    content()->show();
}

} // namespace dv

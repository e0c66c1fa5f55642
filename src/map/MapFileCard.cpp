/*
 * Draws the pop-up that a tapped file marker opens over the map page and runs its entrance and
 * exit. open() fills the rows, places the card beside the marker, takes a picture of it and starts
 * two animations, one for opacity and one for scale. While they run, paintEvent() draws that
 * picture; when the fade in ends, the real card widget takes its place so that its button can be
 * used. dismiss() goes the other way, from widget to picture, and hides the whole cover when the
 * fade has run back to zero.
 */
#include "map/MapFileCard.h"

#include "common/controls/Buttons.h"
#include "common/controls/Surface.h"
#include "common/icons/IconView.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/Motion.h"
#include "services/files/FileLabels.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {
constexpr double kCardRadius = 10;

// The card's own surface.
class CardSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSurface(painter, QRectF(rect()).adjusted(2, 2, -2, -2), CornerRadii::all(kCardRadius), AppPalette::card(),
                     2);
    }
};

QString inToman(const QString &amount) { return amount + u" تومان"_s; }
} // namespace

// For a 50 × 50 marker at (300, 400), a rent card goes to (97.5, 200): 400 - 200 = 200 is above 5,
// and 300 - (250 - 47.5) = 97.5. At y 150 the difference is -50, so the top becomes 150 + 50 + 5 =
// 205, under the marker.
QPointF MapFileCard::placement(const QRectF &marker, bool rent)
{
    const double above = marker.y() - (rent ? 200 : 170);
    const double top = above > 5 ? above : marker.y() + marker.height() + 5;
    const double start = marker.x() - (kWidth - 0.95 * marker.width());
    return {start > 5 ? start : 5, top};
}

// Multiplies two clamped steps, so the second stays at 1.05 until the first is done: 0.8 × 1.05 =
// 0.84 at 0 ms, 1.05 × 1.05 = 1.1025 at 90 ms and 1.05 × 0.95 = 0.9975 from 180 ms on.
double MapFileCard::scaleAt(int ms)
{
    static const QEasingCurve curve = easeInOutCurve();
    const double first = curve.valueForProgress(std::clamp(ms / double(kScaleStepMs), 0.0, 1.0));
    const double second = curve.valueForProgress(std::clamp((ms - kScaleStepMs) / double(kScaleStepMs), 0.0, 1.0));
    return (0.8 + (1.05 - 0.8) * first) * (1.05 + (0.95 - 1.05) * second);
}

QString MapFileCard::titleOf(const MapFileItem &item)
{
    return tradeTypeLabel(item.tradeType) + u' ' + propertyTypeNameOfCode(item.propertyType);
}

MapFileCard::MapFileCard(QWidget *page, OpenFile openFile) : QWidget(page), m_openFile(std::move(openFile))
{
    hide();
    setLayoutDirection(Qt::RightToLeft);
    m_card = new CardSurface(this);
    // A press on the card's blank parts stops here; passed on to this widget, it would dismiss the
    // card.
    m_card->setAttribute(Qt::WA_NoMousePropagation);
    m_card->setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(4);
    m_title = new AppText({}, {.size = 16, .bold = true, .maxLines = 1});
    column->addWidget(m_title);
    m_rows = new QWidget;
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    column->addWidget(m_rows);
    m_button = new AppButton({.height = 40, .margin = QMargins(0, 6, 0, 0), .label = kOpenLabel.toString(),
                              .labelSize = 15, .radii = CornerRadii::all(10)});
    column->addWidget(m_button);
    connect(m_button, &TapArea::tapped, this, [this] {
        // At once: the details open without waiting for the card to fade.
        m_fade.stop();
        m_grow.stop();
        hide();
        if (m_openFile)
            m_openFile(m_item.fileId);
    });

    m_fade.setDuration(kFadeMs);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        update();
    });
    // Not sent when stop() cuts the fade short, so only a fade that ran to its end hides the cover
    // or swaps in the widget.
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        if (m_fade.direction() == QAbstractAnimation::Backward) {
            hide();
            return;
        }
        m_card->show();
        update();
    });
    m_grow.setDuration(2 * kScaleStepMs);
    m_grow.setStartValue(0);
    m_grow.setEndValue(2 * kScaleStepMs);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = scaleAt(value.toInt());
        update();
    });
    page->installEventFilter(this);
}

void MapFileCard::addRow(const QString &icon, const QString &text)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(new IconView(AppIcon::mdi(icon), 18, PaletteSlot::listIcon));
    line->addWidget(new AppText(text, {.size = 14, .overflow = TextOverflow::ellipsis, .maxLines = 1}), 1);
    m_rows->layout()->addWidget(row);
}

QStringList MapFileCard::rowTexts() const
{
    QStringList texts;
    for (const AppText *text : m_rows->findChildren<AppText *>())
        texts << text->text();
    return texts;
}

void MapFileCard::build()
{
    m_title->setText(titleOf(m_item));
    // Deleted at once, not later, so that rowTexts() and the new size don't count the rows of the
    // last file.
    while (QLayoutItem *old = m_rows->layout()->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    addRow(u"account"_s, u"مالک : "_s + m_item.ownerName);
    if (m_item.isRent()) {
        addRow(u"currencyRial"_s, u"مبلغ رهن : "_s + inToman(m_item.firstAmount));
        addRow(u"currencyRial"_s, u"مبلغ اجاره : "_s + inToman(m_item.secondAmount));
    } else {
        addRow(u"currencyRial"_s, u"مبلغ کل : "_s + inToman(m_item.secondAmount));
    }
    // open() takes its picture right after this, so the layout must be settled and the height must
    // fit the number of rows now.
    m_card->layout()->activate();
    m_card->adjustSize();
}

void MapFileCard::open(const MapFileItem &item, const QRectF &markerOnPage, const QPixmap &icon)
{
    m_item = item;
    m_marker = markerOnPage;
    m_icon = icon;
    build();
    m_card->move(placement(markerOnPage, item.isRent()).toPoint());
    // Resizes of the page are ignored while the cover is hidden, so it catches up here.
    setGeometry(parentWidget()->rect());
    raise();
    show();
    m_card->show();
    m_picture = m_card->grab();
    m_card->hide();
    m_opacity = 0;
    m_scale = scaleAt(0);
    m_fade.stop();
    m_fade.setDirection(QAbstractAnimation::Forward);
    m_fade.start();
    m_grow.stop();
    m_grow.start();
}

void MapFileCard::dismiss()
{
    if (!isVisible() || m_fade.direction() == QAbstractAnimation::Backward)
        return;
    if (m_card->isVisible()) {
        m_picture = m_card->grab();
        m_card->hide();
    }
    m_scale = scaleAt(2 * kScaleStepMs);
    m_grow.stop();
    m_fade.stop();
    m_fade.setDirection(QAbstractAnimation::Backward);
    // Read before start(), which sets the opacity to 1 as it begins at the end. Dismissed at
    // opacity 0.4, the fade resumes at 100 ms and takes 100 ms to go.
    const int reached = int(m_opacity * kFadeMs);
    m_fade.start(); // from the end; then back to where the fade in had come
    m_fade.setCurrentTime(reached);
}

void MapFileCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * kDim)));
    painter.drawPixmap(m_marker.topLeft(), m_icon);
    if (m_card->isVisible())
        return;
    const QRectF card = QRectF(m_card->geometry());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scales about the card's centre rather than the page's corner, so that it grows in place.
    painter.translate(card.center());
    painter.scale(m_scale, m_scale);
    painter.translate(-card.center());
    painter.drawPixmap(card.topLeft(), m_picture);
}

void MapFileCard::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    dismiss();
}

bool MapFileCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace dv

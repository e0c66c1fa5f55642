/*
 * Paints a fixed-size sample card whose colours and text sizes come largely from the ItemLook held
 * in m_look. setLook replaces that look and schedules a repaint, and paintEvent rebuilds the whole
 * card from it each time, so no layout is kept between paints. The ribbon picture is the one part
 * that arrives through a callback: loadRibbon requests it, and a plain blue rectangle stands in
 * until it is there. m_ribbonDark remembers which appearance was last requested, which decides
 * both when to load again and which answers to accept. The texts are constants except the date,
 * which is read from the clock.
 */
#include "settings/appearance/FileCardPreview.h"

#include "common/assets/AssetImage.h"
#include "common/geometry/Placement.h"
#include "common/icons/AppIcon.h"
#include "common/text/AppFont.h"
#include "common/text/NumberTexts.h"
#include "widgets/filecard/FileListItem.h"

#include <QtCore/QDateTime>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The sample file every preview shows.
const QString kCode = u"162"_s;
const QString kBadge = u"6"_s;
const QString kTitle = u"مشتری"_s;
const QString kArea = u"120"_s;
const QString kAreaWord = u"متری"_s;
const QString kRooms = u"3"_s;
const QString kRoomsWord = u"تعداد اتاق"_s;
const QString kFloorWord = u"طبقه"_s;
const QString kFloor = u"3"_s;
const QString kPriceLabel = u"متری"_s;
const QString kTotalLabel = u"مبلغ کل"_s;
const QString kAddress = u"خیابان نمونه - کوچه آزمایشی - پلاک تصادفی"_s;
constexpr qint64 kPrice = 12000000;
constexpr qint64 kTotal = 1600000000;
// Paired by index with iconColors in paintEvent, whose loop runs to a literal 5: a new icon needs
// a colour and a higher loop bound as well.
const char16_t *const kFeatureIcons[] = {u"book", u"mapMarker", u"fileLock", u"parking", u"elevatorPassenger"};

// Evaluated on each call, so a repaint after midnight shows the new date without any reload.
QString today()
{
    return formatJalaliDate(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

// m_look is set in the initialiser list because loadRibbon reads its dark flag. Mouse events pass
// through to whatever lies beneath, so the preview never reacts to clicks itself.
FileCardPreview::FileCardPreview(QWidget *parent) : QWidget(parent), m_look(ItemLook::current())
{
    setObjectName(u"fileCardPreview"_s);
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    loadRibbon();
}

// Clears the old picture and notes the requested appearance before asking for the new one. With
// that order even an answer delivered during the call would match m_ribbonDark and not be wiped
// afterwards.
void FileCardPreview::loadRibbon()
{
    const bool dark = m_look.dark;
    m_ribbonDark = dark;
    m_ribbon = QPixmap();
    loadAssetImage(fileLabelImage(0, dark), true, this, [this, dark](const QPixmap &ribbon) {
        // An answer for the other appearance, asked before the last change, is dropped.
        if (dark != m_ribbonDark)
            return;
        m_ribbon = ribbon;
        update();
    });
}

// The look is stored first because loadRibbon takes the appearance from m_look. A change of sizes
// or colours within the same appearance keeps the loaded ribbon and only repaints.
void FileCardPreview::setLook(const ItemLook &look)
{
    m_look = look;
    if (look.dark != m_ribbonDark)
        loadRibbon();
    update();
}

// Shared by paintEvent and outside callers, so the colour reported is the colour painted. Only
// m_look varies here; the other arguments are fixed.
QColor FileCardPreview::background() const
{
    return itemFrameColor(m_look, false, false, std::nullopt, 0);
}

QColor FileCardPreview::dividerColor() const
{
    return cardDividerColor(m_look, false, false, 0);
}

// Kept in step with paintEvent by hand: a text added, removed or moved there has to change here
// too. The amounts go through the same groupThousands call as in the painting, so the strings
// match exactly.
QStringList FileCardPreview::drawnTexts() const
{
    return {kCode,     kBadge,    kTitle,       kArea,       kAreaWord,
            kRooms,    kRoomsWord, kFloorWord,  kFloor,      kPriceLabel,
            groupThousands({}, kPrice), kTotalLabel, groupThousands({}, kTotal), kAddress, today()};
}

void FileCardPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ItemLook &look = m_look;
    // At 270 by 400 the inset leaves a card of 268 by 398 starting at (1, 1). The media part is
    // then 398 * 3 / 8 = 149.25 high and ends at y = 150.25.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath frame;
    frame.addRoundedRect(card, look.cornerRadius, look.cornerRadius);
    painter.fillPath(frame, background());
    // Stays in force for everything painted below, so the square-cornered fills cannot spill over
    // the rounded corners.
    painter.setClipPath(frame);

    // The media part: three eighths of the card.
    const QRectF media(card.left(), card.top(), card.width(), card.height() * 3 / 8);
    painter.fillRect(media.adjusted(6, 6, -6, 0), look.dark ? QColor(0x26, 0x32, 0x38) : QColor(0xec, 0xef, 0xf1));
    AppIcon::mdi(u"image"_s).paint(painter, media.toRect(), 70,
                                   look.dark ? QColor(0x60, 0x7d, 0x8b) : QColor(0x90, 0xa4, 0xae));
    const Placement placement(this);
    const QRectF ribbon = placement.atStart(QRectF(media.left() + 10, media.top() + 6, media.width() - 20, 34), 56);
    if (!m_ribbon.isNull())
        painter.drawPixmap(ribbon, m_ribbon, QRectF(m_ribbon.rect()));
    else
        painter.fillRect(ribbon, QColor(0x19, 0x76, 0xd2));
    drawItemText(painter, ribbon, kCode, 14, Qt::white, true);

    // The badge strip along the media's bottom.
    const double stripY = media.bottom() - 34;
    const QRectF badge(media.left() + 12, stripY, 28, 28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x43, 0xa0, 0x47));
    painter.drawEllipse(badge);
    drawItemText(painter, badge, kBadge, 13, Qt::white, true);
    // The badge spans x = 13 to 41, so the first icon starts at 49. With a step of 32 the fifth
    // starts at 177 and ends at 205, well inside the card.
    double x = badge.right() + 8;
    const QColor iconColors[] = {QColor(0x6d, 0x4c, 0x41), QColor(0xe5, 0x39, 0x35), QColor(0x54, 0x6e, 0x7a),
                                 QColor(0x1e, 0x88, 0xe5), QColor(0x8e, 0x24, 0xaa)};
    for (int i = 0; i < 5; ++i) {
        const QRectF box(x, stripY, 28, 28);
        // The light circle is translucent (alpha 0xd8) and lets the media ground show through a
        // little; the dark one is opaque.
        painter.setBrush(look.dark ? QColor(0x37, 0x47, 0x4f) : QColor(0xff, 0xff, 0xff, 0xd8));
        painter.drawEllipse(box);
        AppIcon::mdi(QString::fromUtf16(kFeatureIcons[i])).paint(painter, box.toRect(), 18, iconColors[i]);
        x += 32;
    }

    // The details part, its rows between dividers.
    const QRectF body = QRectF(card.left() + 12, media.bottom() + 4, card.width() - 24, card.bottom() - media.bottom() - 8);
    // Six rows share the height: title, figures, two amounts, address and date. Here the body is
    // 240.75 high, so a row is 40.125. Adding a row means changing this divisor, or the last one
    // runs out of the card.
    const double row = body.height() / 6;
    // The line lies on the first pixel of the row that begins at y, so it takes no height from the
    // sum of the rows.
    const auto divider = [&](double y) {
        painter.fillRect(QRectF(body.left(), y, body.width(), 1), dividerColor());
    };
    double y = body.top();
    drawItemText(painter, QRectF(body.left(), y, body.width(), row), kTitle, look.valueTextSize, look.valueColor, true);
    y += row;
    divider(y);
    // Three figures: each number bold in the value colour, its word in the label colour.
    const struct {
        QString first;
        bool firstBold;
        QString second;
        bool secondBold;
    } pairs[] = {{kArea, true, kAreaWord, false}, {kRooms, true, kRoomsWord, false}, {kFloorWord, false, kFloor, true}};
    // With a body from x = 13 to 257 each cell is about 81.3 wide; the first begins near 175.7 and
    // the third at 13.
    const double third = body.width() / 3;
    for (int i = 0; i < 3; ++i) {
        // Read right to left: the first pair stands at the right.
        const QRectF cellBox(body.right() - third * (i + 1), y, third, row);
        const auto &pair = pairs[i];
        // The pair as one run, centred in its cell: the first at the right, read right to left.
        const double firstSize = pair.firstBold ? look.valueTextSize : look.titleTextSize;
        const double secondSize = pair.secondBold ? look.valueTextSize : look.titleTextSize;
        // Measured with the same size and weight that drawItemText gets below; otherwise the pair
        // would sit off centre or be cut short.
        const double firstWidth = QFontMetricsF(appFont(firstSize, pair.firstBold)).horizontalAdvance(pair.first);
        const double secondWidth = QFontMetricsF(appFont(secondSize, pair.secondBold)).horizontalAdvance(pair.second);
        const double gap = 4;
        // Widths of 30 and 20 give 30 + 4 + 20 = 54, centred in the cell. Widths of 60 and 40
        // would need 104 and are held to about 77.3: the first keeps its 60 and the second is left
        // about 13.3.
        const double total = std::min(cellBox.width() - 4, firstWidth + gap + secondWidth);
        const double right = cellBox.center().x() + total / 2;
        const double shownFirst = std::min(firstWidth, total);
        drawItemText(painter, QRectF(right - shownFirst, y, shownFirst, row), pair.first, firstSize,
                     pair.firstBold ? look.valueColor : look.titleColor, pair.firstBold, Qt::AlignRight | Qt::AlignVCenter);
        // Never negative: when the first text takes the whole run, the second gets a width of zero
        // rather than an inverted rectangle.
        const double secondRoom = std::max(0.0, total - shownFirst - gap);
        drawItemText(painter, QRectF(right - shownFirst - gap - secondRoom, y, secondRoom, row), pair.second, secondSize,
                     pair.secondBold ? look.valueColor : look.titleColor, pair.secondBold, Qt::AlignRight | Qt::AlignVCenter);
    }
    y += row;
    divider(y);
    // Label and amount are drawn into the same row rectangle, one aligned right and the other
    // left, so nothing here keeps a very long pair from meeting in the middle.
    for (const auto &[label, value] : {std::pair{kPriceLabel, kPrice}, std::pair{kTotalLabel, kTotal}}) {
        drawItemText(painter, QRectF(body.left(), y, body.width(), row), label, look.titleTextSize, look.titleColor, false,
                     Qt::AlignRight | Qt::AlignVCenter);
        drawItemText(painter, QRectF(body.left(), y, body.width(), row), groupThousands({}, value), look.valueTextSize,
                     look.valueColor, true, Qt::AlignLeft | Qt::AlignVCenter);
        y += row;
        divider(y);
    }
    drawItemText(painter, QRectF(body.left(), y, body.width(), row), kAddress, look.titleTextSize, look.valueColor, false,
                 Qt::AlignCenter, 2);
    y += row;
    divider(y);
    // The last row, closed by the card's edge instead of a divider.
    drawItemText(painter, QRectF(body.left(), y, body.width(), row), today(), 12, look.titleColor, false,
                 Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace dv

/*
 * Draws the theme's colours as labelled chips in a grid. A page collects pairs of a name and a
 * function that returns the colour, and the grid turns them into chips. Since a chip calls its
 * function while painting, a repaint is enough to show the colours of a changed appearance.
 */
#include "GalleryRegistry.h"

#include "common/icons/IconView.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>

#include <functional>

namespace {

using namespace dv;

// Where a chip reads its colour: when it is drawn, so that it follows the appearance.
using ColorSource = std::function<QColor()>;

// A swatch of one colour with its name and value under it.
class ColorChip : public QWidget {
public:
    // The height of 58 is the sum of the painted rows: the swatch down to 29, the name from 30 to
    // 44 and the value from 44 to 58.
    ColorChip(QString name, ColorSource color, QWidget *parent = nullptr)
        : QWidget(parent), m_name(std::move(name)), m_source(std::move(color))
    {
        setFixedSize(118, 58);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Read once per paint, so that the swatch and the value written under it agree.
        const QColor color = m_source();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(128, 128, 128));
        p.setBrush(color);
        p.drawRoundedRect(QRectF(1, 1, width() - 2, 28), 4, 4);
        p.setPen(AppPalette::text());
        QFont f = appFont(10);
        p.setFont(f);
        // Keeps names and values such as "#1565C0" in left-to-right order whatever the
        // application's direction.
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(QRectF(0, 30, width(), 14), Qt::AlignHCenter, m_name);
        // The name of a QColor is "#rrggbb" without alpha, so a translucent colour shows only its
        // base value.
        p.drawText(QRectF(0, 44, width(), 14), Qt::AlignHCenter, color.name().toUpper());
    }

private:
    QString m_name;
    ColorSource m_source;
};

// Fills the grid row by row; the column count must not be zero. With 8 columns, index 10 lands in
// row 1, column 2. The page is the chips' parent and deletes them.
QWidget *chipGrid(const std::vector<std::pair<QString, ColorSource>> &chips, int columns)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setSpacing(6);
    int i = 0;
    for (const auto &[name, color] : chips) {
        grid->addWidget(new ColorChip(name, color, page), i / columns, i % columns);
        ++i;
    }
    return page;
}

} // namespace

DV_GALLERY_PAGE(palette, 1000, 640)
{
    std::vector<std::pair<QString, ColorSource>> chips;
    // The cast relies on the slots being numbered from 0 without gaps.
    for (int i = 0; i < kPaletteSlotCount; ++i) {
        const auto slot = static_cast<PaletteSlot>(i);
        // The slot is captured by value, because the function is called long after this loop has
        // ended.
        chips.emplace_back(QString::fromLatin1(AppPalette::slotName(slot)), [slot] { return AppPalette::color(slot); });
    }
    chips.emplace_back(QStringLiteral("white"), &AppPalette::white);
    chips.emplace_back(QStringLiteral("black"), &AppPalette::black);
    chips.emplace_back(QStringLiteral("green"), &AppPalette::green);
    return chipGrid(chips, 8);
}

DV_GALLERY_PAGE(colorCodes, 1000, 520)
{
    std::vector<std::pair<QString, ColorSource>> chips;
    // The upper bounds are inclusive: 22 + 7 + 7 + 12 chips make 48, six full rows of eight.
    for (int code = 0; code <= 21; ++code)
        chips.emplace_back(QStringLiteral("binder %1").arg(code), [code] { return swatchForColorCode(code); });
    for (int label = 0; label <= 6; ++label)
        chips.emplace_back(QStringLiteral("label %1").arg(label), [label] { return accentColorForCode(label); });
    for (int label = 0; label <= 6; ++label)
        chips.emplace_back(QStringLiteral("shade200 %1").arg(label), [label] { return labelSwatchShade(label); });
    for (int code = 0; code <= 11; ++code)
        chips.emplace_back(QStringLiteral("code %1").arg(code), [code] { return paletteColorForCode(code); });
    return chipGrid(chips, 8);
}

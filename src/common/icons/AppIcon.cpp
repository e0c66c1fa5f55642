/*
 * Turns icon names into font glyphs and draws them as text. The first lookup reads the bundled
 * stylesheet, scans it into a table of camel-case names and code points, and keeps that table for
 * the rest of the run. An icon is then just a font and a code point, with code point 0 meaning no
 * icon. Painting builds a font of the wanted size and draws the glyph as a one-character string;
 * the pixmap path runs the same painting on a transparent image.
 */
#include "AppIcon.h"

#include "common/AppFonts.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

namespace dv {

namespace {

// Upper-case letters are left out, so a name ends at the first one.
bool isNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isCssSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// "check-circle" → "checkCircle", "battery-10" → "battery10".
QString camelFromKebab(QByteArrayView kebab)
{
    QString camel;
    camel.reserve(kebab.size());
    bool upper = false;
    for (const char c : kebab) {
        if (c == '-') {
            upper = true;
            continue;
        }
        // Only a letter can be raised: a digit after a dash is kept as it is and still uses up the
        // flag, so "a-1b" gives "a1b".
        camel.append(QLatin1Char(upper && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c));
        upper = false;
    }
    return camel;
}

// The names come from the stylesheet bundled with the font, so the table always
// matches the font's own code points.
const QHash<QString, char32_t> &mdiTable()
{
    // Filled once, on first use. A failed read is kept too: the table then stays empty and every
    // name is unknown until the program ends.
    static const QHash<QString, char32_t> table = [] {
        QFile css(QStringLiteral(":/assets/fonts/materialdesignicons.css"));
        if (!css.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "icons: cannot read the icon names";
            return QHash<QString, char32_t>();
        }
        return mdiNamesFromStylesheet(css.readAll());
    }();
    return table;
}

} // namespace

// A scan by hand rather than a regular expression: the table is read on the interface
// thread when the first icon is drawn, and a pattern over the 7 000 rules took most of a
// frame there.
QHash<QString, char32_t> mdiNamesFromStylesheet(QByteArrayView css)
{
    static constexpr QByteArrayView kRule(".mdi-");
    static constexpr QByteArrayView kBefore("::before");
    static constexpr QByteArrayView kContent("content:");
    QHash<QString, char32_t> names;
    names.reserve(8000);
    const qsizetype size = css.size();
    const auto skipSpace = [&](qsizetype at) {
        while (at < size && isCssSpace(css[at]))
            ++at;
        return at;
    };
    // Needs at <= size, which holds because every step before a call stops at the end of the text.
    const auto startsAt = [&](qsizetype at, QByteArrayView word) { return css.sliced(at).startsWith(word); };
    qsizetype at = 0;
    // .mdi-NAME::before { content: "\HEX" — anything else is not an icon's rule.
    while ((at = css.indexOf(kRule, at)) >= 0) {
        // Stepping past the prefix before any check makes each round advance, so a rejected rule
        // cannot be found again.
        at += kRule.size();
        const qsizetype nameStart = at;
        while (at < size && isNameByte(css[at]))
            ++at;
        const QByteArrayView name = css.sliced(nameStart, at - nameStart);
        if (name.isEmpty() || !startsAt(at, kBefore))
            continue;
        at = skipSpace(at + kBefore.size());
        if (at >= size || css[at] != '{')
            continue;
        at = skipSpace(at + 1);
        if (!startsAt(at, kContent))
            continue;
        at = skipSpace(at + kContent.size());
        if (at + 1 >= size || css[at] != '"' || css[at + 1] != '\\')
            continue;
        at += 2;
        char32_t code = 0;
        qsizetype digits = 0;
        // Stops growing once past the last Unicode code point, so a long run of digits cannot wrap
        // round to a valid value. "F05E0" builds up as F, F0, F05, F05E, F05E0.
        for (int value; at < size && (value = hexValue(css[at])) >= 0; ++at, ++digits)
            code = code > 0x10FFFF ? code : code * 16 + char32_t(value);
        // The closing quote must follow the digits directly, so content with a second character is
        // passed over.
        if (digits == 0 || at >= size || css[at] != '"' || code > 0x10FFFF)
            continue;
        // When a name occurs twice, the later rule wins.
        names.insert(camelFromKebab(name), code);
    }
    return names;
}

char32_t AppIcon::mdiCodePoint(const QString &name)
{
    return mdiTable().value(name, 0);
}

AppIcon AppIcon::mdi(const QString &name)
{
    const char32_t code = mdiCodePoint(name);
    if (code == 0) {
        // Remembers the names already reported, so that asking again on each repaint does not
        // flood the log.
        static QSet<QString> warned;
        if (!warned.contains(name)) {
            warned.insert(name);
            qWarning().noquote() << "icons: no icon named" << name;
        }
        return {};
    }
    return AppIcon(Font::materialDesign, code);
}

AppIcon AppIcon::material(char32_t codePoint)
{
    return AppIcon(Font::material, codePoint);
}

QString AppIcon::glyph() const
{
    return QString::fromUcs4(&m_codePoint, 1);
}

QFont AppIcon::qfont(double pixelSize) const
{
    QFont font(QString::fromUtf16(m_font == Font::materialDesign ? AppFonts::kMaterialDesignIcons
                                                                  : AppFonts::kMaterialIcons));
    // Icon sizes are the glyph's em box, in logical pixels.
    const auto *screen = QGuiApplication::primaryScreen();
    // Converts pixels to points with the screen's own density, which Qt then turns back into
    // pixels: 24 px at 96 dpi is 18 pt. Without a screen 96 is assumed.
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(pixelSize * 72.0 / dpi);
    // Keeps Qt from taking a glyph this font lacks out of another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void AppIcon::paint(QPainter &painter, const QRectF &rect, double size, const QColor &color) const
{
    if (isNull())
        return;
    // The caller gets its own font, pen and direction back afterwards.
    painter.save();
    painter.setFont(qfont(size));
    painter.setPen(color);
    painter.setLayoutDirection(Qt::LeftToRight);
    // The square is centred on the rectangle and may be larger than it: size 24 in a 40 by 40
    // rectangle starts at (8, 8).
    const QRectF box(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    painter.drawText(box, Qt::AlignCenter, glyph());
    painter.restore();
}

QPixmap AppIcon::pixmap(double size, const QColor &color, double devicePixelRatio) const
{
    // Rounded up so that a fractional scale does not cut the edge: 25 at 1.25 is 31.25, hence 32
    // device pixels.
    const int side = static_cast<int>(std::ceil(size * devicePixelRatio));
    QPixmap pixmap(side, side);
    // Set before the painter is opened, so that the drawing below works in logical units.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined contents until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(0, 0, size, size), size, color);
    return pixmap;
}

} // namespace dv

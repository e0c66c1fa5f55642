#include "AppIcon.h"

#include "common/AppFonts.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

namespace dv {

namespace {

// "check-circle" → "checkCircle", "battery-10" → "battery10".
QString camelFromKebab(QStringView kebab)
{
    QString camel;
    camel.reserve(kebab.size());
    bool upper = false;
    for (const QChar c : kebab) {
        if (c == u'-') {
            upper = true;
            continue;
        }
        camel.append(upper ? c.toUpper() : c);
        upper = false;
    }
    return camel;
}

// The names come from the stylesheet bundled with the font, so the table always
// matches the font's own code points.
const QHash<QString, char32_t> &mdiTable()
{
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> names;
        QFile css(QStringLiteral(":/assets/fonts/materialdesignicons.css"));
        if (!css.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "icons: cannot read the icon names";
            return names;
        }
        const QString text = QString::fromUtf8(css.readAll());
        static const QRegularExpression rule(
            QStringLiteral(R"(\.mdi-([a-z0-9-]+)::before\s*\{\s*content:\s*"\\([0-9A-Fa-f]+)\")"));
        auto it = rule.globalMatch(text);
        names.reserve(8000);
        while (it.hasNext()) {
            const auto match = it.next();
            names.insert(camelFromKebab(match.capturedView(1)), match.capturedView(2).toUInt(nullptr, 16));
        }
        return names;
    }();
    return table;
}

} // namespace

char32_t AppIcon::mdiCodePoint(const QString &name)
{
    return mdiTable().value(name, 0);
}

AppIcon AppIcon::mdi(const QString &name)
{
    const char32_t code = mdiCodePoint(name);
    if (code == 0) {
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
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(pixelSize * 72.0 / dpi);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void AppIcon::paint(QPainter &painter, const QRectF &rect, double size, const QColor &color) const
{
    if (isNull())
        return;
    painter.save();
    painter.setFont(qfont(size));
    painter.setPen(color);
    painter.setLayoutDirection(Qt::LeftToRight);
    const QRectF box(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    painter.drawText(box, Qt::AlignCenter, glyph());
    painter.restore();
}

QPixmap AppIcon::pixmap(double size, const QColor &color, double devicePixelRatio) const
{
    const int side = static_cast<int>(std::ceil(size * devicePixelRatio));
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(0, 0, size, size), size, color);
    return pixmap;
}

} // namespace dv

#pragma once

#include "common/theme/ThemeColor.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QPixmap>

namespace dv {

// A glyph of one of the two bundled icon fonts. Most icons are named by their
// Material Design Icons name ("checkCircle"); a few are Material Icons glyphs
// given by code point.
class AppIcon {
public:
    enum class Font { materialDesign, material };

    AppIcon() = default;
    // An unknown name gives a null icon (and a warning once).
    static AppIcon mdi(const QString &name);
    static AppIcon material(char32_t codePoint);

    bool isNull() const { return m_codePoint == 0; }
    char32_t codePoint() const { return m_codePoint; }
    Font font() const { return m_font; }
    QString glyph() const;
    QFont qfont(double pixelSize) const;
    bool operator==(const AppIcon &) const = default;

    // Draws the glyph centred in the rectangle, never mirrored.
    void paint(QPainter &painter, const QRectF &rect, double size, const QColor &color) const;
    QPixmap pixmap(double size, const QColor &color, double devicePixelRatio = 1.0) const;

    // The code point of a Material Design Icons name, 0 when the set has no such icon.
    static char32_t mdiCodePoint(const QString &name);

private:
    AppIcon(Font font, char32_t codePoint) : m_font(font), m_codePoint(codePoint) {}
    Font m_font = Font::materialDesign;
    char32_t m_codePoint = 0;
};

// The names and code points of the icon font's stylesheet: each ".mdi-check-circle::before
// { content: "\F05E0" }" gives "checkCircle" → U+F05E0. Other rules are passed over.
QHash<QString, char32_t> mdiNamesFromStylesheet(QByteArrayView css);

} // namespace dv

#pragma once

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace dv {

// The picture repeated behind a thread, blended with a palette colour of its code.
// The note threads tint it (the colour's hue over the picture's lightness by day, added
// at night); the conversations add the colour to it at 90 %.
class ThreadWallpaper : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kName = u"wallpaper/img_wall_19";
    enum class Blend { tint, plus };
    static constexpr double kPlusOpacity = 0.9;

    explicit ThreadWallpaper(QWidget *parent = nullptr, Blend blend = Blend::tint);
    void setColorCode(int code);
    int colorCode() const { return m_code; }
    Blend blend() const { return m_blend; }
    // The tile as drawn now (null before the picture is read).
    QPixmap tintedTile() const { return m_tinted; }

    // The tile tinted with the colour: its hue and saturation over the picture's
    // lightness by day, added to it at night, at the given opacity.
    static QImage tint(const QImage &tile, const QColor &color, bool night);
    // The colour at that opacity added to every pixel, alpha as well, each channel at
    // most full: a transparent pixel becomes the colour at that opacity.
    static QImage plus(const QImage &tile, const QColor &color, double opacity);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void load();
    void retint();

    Blend m_blend;
    int m_code = 1;
    QImage m_tile;
    QPixmap m_tinted;
};

} // namespace dv

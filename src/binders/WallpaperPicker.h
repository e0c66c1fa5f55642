#pragma once

#include "store/entities/Wallpapers.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class QVariantAnimation;

namespace dv {

class ColorDotButton;
class SheetRoute;

// One wallpaper of the picker: its picture from the top (tinted with the chosen colour from
// the 18th on), a tick while it is the chosen one and, for a wallpaper that takes a colour,
// the six colour dots. A tap on a dot chooses that colour, anywhere else the wallpaper.
class WallpaperCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    WallpaperCard(Wallpapers wallpaper, int index, int height, QWidget *parent = nullptr);

    const Wallpapers &wallpaper() const { return m_wallpaper; }
    int index() const { return m_index; }
    bool tinted() const;
    // The chosen wallpaper and colour, drawn again.
    void setChosen(qint64 wallpaperId, qint64 color);
    bool showsTick() const { return m_wallpaper.id == m_chosenId; }
    const std::vector<ColorDotButton *> &colorDots() const { return m_dots; }
    // How far the card is moved down now, and where it goes.
    double slide() const { return m_slide; }
    double slideTarget() const { return m_target; }
    // Where the card rests in its list (its top at offset 0).
    void setRest(QPoint rest, double offset);
    void slideTo(double offset);

Q_SIGNALS:
    void wallpaperTapped(qint64 id);
    void colorTapped(qint64 number);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Wallpapers m_wallpaper;
    int m_index;
    qint64 m_chosenId = 0;
    qint64 m_color = 1;
    QPixmap m_picture;
    QWidget *m_chooser = nullptr;
    std::vector<ColorDotButton *> m_dots;
    double m_slide = 0;
    double m_target = 0;
    QPoint m_rest;
    QVariantAnimation *m_animation;
};

// The wallpaper chooser of the home wall, a sheet along the bottom: one card per wallpaper,
// rising one after another 200 ms after the first is drawn. It stays open after a choice.
class WallpaperPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr double kStartOffset = 400;
    static constexpr int kRiseDelayMs = 200;

    WallpaperPicker(std::vector<Wallpapers> wallpapers, qint64 chosenId, qint64 chosenColor,
                    std::function<void(qint64 id)> onWallpaper, std::function<void(qint64 number)> onColor,
                    int screenHeight, QWidget *parent = nullptr);

    // Opens the picker as a sheet over the context's window.
    static SheetRoute *open(QWidget *context, std::vector<Wallpapers> wallpapers, qint64 chosenId, qint64 chosenColor,
                            std::function<void(qint64 id)> onWallpaper, std::function<void(qint64 number)> onColor);

    // What the picker keeps free under its cards: the desktop taskbar's band while it shows.
    static int bottomRoom();
    double slideOffset() const { return m_offset; }
    const std::vector<WallpaperCard *> &cards() const { return m_cards; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choose(qint64 id, qint64 color);

    std::function<void(qint64)> m_onWallpaper;
    std::function<void(qint64)> m_onColor;
    qint64 m_chosenId;
    qint64 m_color;
    int m_height;
    double m_offset = kStartOffset;
    bool m_riseArmed = false;
    QScrollArea *m_scroll;
    std::vector<WallpaperCard *> m_cards;
};

} // namespace dv

#pragma once

#include "common/controls/TapArea.h"
#include "common/icons/AppIcon.h"
#include "common/text/AppText.h"

#include <QtCore/QMargins>
#include <QtCore/QVariantAnimation>

#include <functional>
#include <optional>

namespace dv {

// A round (or rounded) card with an icon in its middle; a tap emits tapped().
class AppIconButton : public TapArea {
    Q_OBJECT
public:
    struct Options {
        double radius = 20;
        ThemeColor background = PaletteSlot::background;
        AppIcon icon;
        double iconSize = 22;
        ThemeColor iconColor = PaletteSlot::accent;
        double elevation = 0;
        QMargins margin;
        std::optional<double> width;  // twice the radius when unset
        std::optional<double> height; // twice the radius when unset
    };
    explicit AppIconButton(Options options, QWidget *parent = nullptr);
    const Options &options() const { return m_options; }
    void setIconColor(const ThemeColor &color);
    void setBackground(const ThemeColor &color);
    void setIcon(const AppIcon &icon);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
};

// The text button of the forms: a card with a centred label of up to two lines; a
// tap emits tapped(). Disabled, it turns grey whatever its colours and ignores taps.
class AppButton : public TapArea {
    Q_OBJECT
public:
    struct Options {
        std::optional<double> width;  // the space given when unset
        double height = 50;
        ThemeColor background = QColor(0x0D, 0x47, 0xA1);
        ThemeColor labelColor = QColor(0xFF, 0xFF, 0xFF);
        QMargins margin;
        QString label;
        double labelSize = kAppTextSize;
        bool enabled = true;
        double elevation = 1;
        CornerRadii radii = CornerRadii::all(15);
        bool tapFeedback = true;
    };
    explicit AppButton(Options options, QWidget *parent = nullptr);
    const Options &options() const { return m_options; }
    void setLabel(const QString &label);
    void setButtonEnabled(bool enabled);
    QColor shownBackground() const;
    QColor shownLabelColor() const;
    AppText *labelText() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();
    Options m_options;
    AppText *m_label;
};

// A small coloured button that grows in from zero width when shown (150 ms).
class PopInIconButton : public TapArea {
    Q_OBJECT
public:
    PopInIconButton(bool shown, ThemeColor color, AppIcon icon, QWidget *parent = nullptr);
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    double currentWidth() const { return m_width; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_shown;
    ThemeColor m_color;
    AppIcon m_icon;
    double m_width;
    QVariantAnimation m_grow;
};

// A colour choice: a filled circle, optionally ringed, with a tick while selected.
class ColorDotButton : public TapArea {
    Q_OBJECT
public:
    struct Options {
        int value = 0;
        std::function<QColor(int)> colorOfValue;
        std::optional<ThemeColor> color;
        double diameter = 40;
        double ringWidth = 0;
        bool selected = false;
        std::optional<ThemeColor> ringColor; // also the tick's colour
        double tickSize = 16;
    };
    explicit ColorDotButton(Options options, QWidget *parent = nullptr);
    const Options &options() const { return m_options; }
    void setSelected(bool selected);
    QColor fillColor() const;
    // The fill's diameter: the whole button without a ring.
    double fillDiameter() const;
    double tickOpacity() const { return m_tick; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
    double m_tick;
    QVariantAnimation m_fade;
};

// The collapsed quick action bar of the home page: a 60 × 60 square with a plus.
class QuickActionButton : public TapArea {
    Q_OBJECT
public:
    explicit QuickActionButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(60, 60); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace dv

#pragma once

#include "common/controls/Surface.h"
#include "common/icons/AppIcon.h"
#include "common/theme/ThemeColor.h"

#include <QtCore/QMargins>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace dv {

// A card of equal segments, the first on the right, with a sliding indicator
// behind the chosen one. A tap on a segment emits changed() with its index.
class SegmentedTabBar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QStringList labels;
        int selectedIndex = 0;
        double width = 300;
        ThemeColor background = PaletteSlot::background;
        ThemeColor indicator = QColor(0x0D, 0x47, 0xA1);
        QList<AppIcon> icons;
        std::optional<QList<int>> counts;
        double cornerRadius = 10;
        QMargins margin;
        QMargins padding;
        double elevation = 0;
    };
    explicit SegmentedTabBar(Options options, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selected; }
    double segmentWidth() const;
    // The indicator's distance from the right edge of the inner area, as drawn now.
    double indicatorOffset() const { return m_offset; }
    // A tap's work: shows the segment and reports it.
    void select(int index);
    // New inputs from the owner: the selected index is taken again from them (the
    // indicator slides there) and nothing is reported.
    void setOptions(Options options);
    const Options &options() const { return m_options; }
    QRectF segmentRect(int index) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void changed(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF innerRect() const;
    void slideTo(int index);
    Options m_options;
    int m_selected;
    double m_offset;
    QVariantAnimation m_slide;
};

} // namespace dv

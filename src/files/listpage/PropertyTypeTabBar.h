#pragma once

#include "services/files/FileListState.h"

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <optional>

namespace dv {

// The strip of a filtered or channel list's property types: fixed 120-wide tabs with the
// title, the count and a selection bar that grows over 220 ms. It keeps no selection of
// its own: the next state says which tab is chosen.
class PropertyTypeTabBar : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;
    static constexpr int kTabWidth = 120;
    static constexpr int kBarMs = 220;

    explicit PropertyTypeTabBar(QWidget *parent = nullptr);
    void setTabs(std::vector<PropertyTypeTab> tabs, std::optional<QColor> background);
    const std::vector<PropertyTypeTab> &tabs() const { return m_tabs; }
    // The selection bar's width of a tab as drawn now (60 chosen, 0 others).
    double barWidth(int index) const;
    QRect tabRect(int index) const;

Q_SIGNALS:
    void tabSelected(const PropertyTypeTab &tab);

private:
    class Strip;
    // The ground: the list's colour, or the header's of the appearance.
    void applyFill();
    std::vector<PropertyTypeTab> m_tabs;
    std::vector<double> m_from;
    std::optional<QColor> m_background;
    QVariantAnimation m_grow;
    Strip *m_strip;
};

} // namespace dv

#pragma once

#include "common/controls/TapArea.h"
#include "common/icons/AppIcon.h"
#include "common/theme/ThemeColor.h"

#include <optional>

namespace dv {

class AppText;

// One entry of a searchable list dialog.
struct ListDialogItem {
    QString title;
    std::optional<int> value; // the entry's own index, when it has one
    std::optional<AppIcon> icon;
    std::optional<ThemeColor> iconColor;
    std::optional<double> titleSize;
    std::optional<ThemeColor> titleColor;
};

// A 55-high tappable row of a list dialog: the icon and the title, or the
// centred title over a thin line when there is no icon. A tap emits tapped().
class ListDialogRow : public TapArea {
    Q_OBJECT
public:
    explicit ListDialogRow(ListDialogItem item, QWidget *parent = nullptr);
    const ListDialogItem &item() const { return m_item; }
    AppText *titleText() const { return m_title; }
    bool drawsDivider() const { return !m_item.icon; }
    QSize sizeHint() const override { return QSize(300, 55); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ListDialogItem m_item;
    AppText *m_title;
};

} // namespace dv

#pragma once

#include <QtWidgets/QWidget>

namespace dv {

// The plain card of the settings and report pages: the palette's card colour inside a thin
// outline, corners of radius 10. paintCardBox draws it over a whole widget for those that
// cannot derive from CardBox.
void paintCardBox(QWidget *widget);

class CardBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace dv

#pragma once

#include "common/dialogs/ModalRoute.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>

namespace dv {

// A centred dialog: the content grows from slightly smaller and fades in (and
// back on leaving); with blur, the window behind is blurred as it darkens.
class DialogRoute : public ModalRoute {
    Q_OBJECT
public:
    struct Style {
        bool dismissible = true;
        QColor barrier = QColor(0, 0, 0, 0x61);
        int durationMs = 200;
        bool blur = true;
        double startScale = 0.8;
    };
    DialogRoute(QWidget *context, QWidget *content, Style style);

protected:
    bool event(QEvent *event) override;
    void placeContent() override;
    void paintBackdrop(QPainter &painter) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect contentRect() const;
    void takeSnapshots();
    // The window as it shows under this route: what lies below it, without it.
    QImage windowBehind() const;

    Style m_style;
    QImage m_blurred;
    QPixmap m_contentPicture;
    bool m_snapped = false;
};

// A sheet rising from the bottom edge, at most maxWidth wide and centred; it
// takes the height its content needs, up to the whole window.
class SheetRoute : public ModalRoute {
    Q_OBJECT
public:
    struct Style {
        bool dismissible = true;
        double maxWidth = 500;
        QColor barrier = QColor(0, 0, 0, 0x8A);
    };
    SheetRoute(QWidget *context, QWidget *content, Style style);
    QRect restingRect() const;

protected:
    void placeContent() override;

private:
    Style m_style;
};

// A small popup placed at a point of the window, sliding up from one full height
// below over 300 ms, over a transparent barrier.
class PopupRoute : public ModalRoute {
    Q_OBJECT
public:
    // bottomLeft: where the popup's bottom-left corner rests, in window coordinates.
    PopupRoute(QWidget *context, QWidget *content, QPoint bottomLeft);

protected:
    void placeContent() override;

private:
    QPoint m_bottomLeft;
};

QImage blurredImage(const QImage &image, double sigma);

} // namespace dv

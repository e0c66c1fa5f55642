#pragma once

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace dv {

// The dark hint bubble that hangs 10 below an anchor, centred on it, with a small
// pointer up to it. It pops in (a fade and a scale that overshoots to 1.1 and
// settles at 1) as soon as it is made; whoever shows it removes it.
class AnchoredPopupContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kPointerWidth = 20;
    static constexpr int kPointerHeight = 10;
    static constexpr int kEntranceMs = 200;
    // Room under the box for its shadow.
    static constexpr int kShadowRoom = 9;

    struct Options {
        QString text;
        QPointF targetOffset; // the anchor's top-left corner, in the parent's coordinates
        QSizeF targetSize;
    };

    // The parent is the overlay the bubble lies on.
    explicit AnchoredPopupContent(Options options, QWidget *parent = nullptr);
    ~AnchoredPopupContent() override;

    // Where the bubble's top-left corner goes for an anchor.
    static QPointF placement(const QPointF &targetOffset, const QSizeF &targetSize);
    // The entrance's opacity and scale at a point of its time, 0..1.
    static double opacityAt(double t);
    static double scaleAt(double t);

    double progress() const { return m_t; }
    QVariantAnimation &entrance() { return m_entrance; }
    QString text() const { return m_options.text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF textSize() const;

    Options m_options;
    double m_t = 0;
    QVariantAnimation m_entrance;
};

} // namespace dv

#pragma once

#include "common/theme/ThemeColor.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace dv {

// Diameters by declared position: 18, 25, 35, 55, 85.
enum class SpinnerSize { small, normal, big, large, humongous };
double spinnerDiameter(SpinnerSize size);

// The round waiting indicator: an arc that grows, shrinks and turns.
class AppSpinner : public QWidget {
    Q_OBJECT
public:
    explicit AppSpinner(SpinnerSize size = SpinnerSize::normal, ThemeColor color = QColor(0x0D, 0x47, 0xA1),
                        double strokeWidth = 4, QWidget *parent = nullptr);
    SpinnerSize spinnerSize() const { return m_size; }
    double diameter() const { return spinnerDiameter(m_size); }
    QColor color() const { return m_color.resolve(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    SpinnerSize m_size;
    ThemeColor m_color;
    double m_stroke;
    double m_phase = 0;
    QVariantAnimation m_turn;
};

// "لطفا منتظر بمانید ..." beside a red spinner.
class PleaseWaitRow : public QWidget {
    Q_OBJECT
public:
    explicit PleaseWaitRow(QWidget *parent = nullptr);
    static QString text() { return QStringLiteral("لطفا منتظر بمانید ..."); }
};

// A dark layer rising from the bottom of a round picture while it uploads: done ÷
// total × 120 pixels high, animated over 50 ms.
class ProgressFillOverlay : public QWidget {
    Q_OBJECT
public:
    ProgressFillOverlay(qint64 total, qint64 done, QWidget *parent = nullptr);
    void setProgress(qint64 total, qint64 done);
    double layerHeight() const { return m_height; }
    double targetHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_total;
    qint64 m_done;
    double m_height;
    QVariantAnimation m_move;
};

// The curtain over the home page and the first download: the logo over a
// repeated line pattern; it slides up out of sight when opened.
class DoorCurtain : public QWidget {
    Q_OBJECT
public:
    // covered is the widget whose area the curtain covers; it follows its size.
    DoorCurtain(bool closed, QWidget *covered);
    void setClosed(bool closed);
    bool isClosed() const { return m_closed; }
    // 2000 ms, or 10 ms when the settings ask not to show the opening door.
    static int openingDuration();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    struct CachedImage {
        QString path;
        QPixmap pixmap;
        bool requested = false;
        const QPixmap &get(const QString &name, QWidget *owner);
    };
    bool m_closed;
    double m_offset = 0; // 0 covered, 1 moved up by the whole height
    QVariantAnimation m_slide;
    CachedImage m_line;
    CachedImage m_logo;
};

} // namespace dv

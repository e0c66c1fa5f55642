#pragma once

#include "map/MapFileItem.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>

namespace dv {

class AppButton;
class AppText;

// The card of a file marker, over the whole page it is shown on: the page darkened, the
// tapped marker bright at its place, and next to it a card with the file's trade and
// property type, its owner and its amounts in Toman, and a button that opens the file.
// It fades in over 250 ms while the card grows from 0.8 to 1.05 in 90 ms and then to
// 0.95 of that in the next 90 ms. A tap on the darkened page fades it out again; the
// button closes it at once and opens the file.
class MapFileCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 250;
    static constexpr int kFadeMs = 250;
    static constexpr int kScaleStepMs = 90;
    static constexpr double kDim = 0.45;
    static constexpr QStringView kOpenLabel = u"مشــــاهده فایــل";

    // Where the card's top-left corner goes for a marker at that rectangle: above the
    // marker where there is room (200 px up for a rent file, 170 for others), else below
    // it; ending at the marker's right where there is room, else 5 px from the left.
    static QPointF placement(const QRectF &marker, bool rent);
    // The card's scale at a moment of its entrance.
    static double scaleAt(int ms);
    // The card's title: the trade's label, a blank and the property type's.
    static QString titleOf(const MapFileItem &item);

    using OpenFile = std::function<void(qint64 fileId)>;
    // Covers the page; hidden until opened.
    MapFileCard(QWidget *page, OpenFile openFile);

    void open(const MapFileItem &item, const QRectF &markerOnPage, const QPixmap &icon);
    // Fades out, then hides.
    void dismiss();
    bool isOpen() const { return isVisible(); }
    const MapFileItem &item() const { return m_item; }
    QWidget *card() const { return m_card; }
    AppButton *openButton() const { return m_button; }
    QStringList rowTexts() const;
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void addRow(const QString &icon, const QString &text);

    OpenFile m_openFile;
    MapFileItem m_item;
    QRectF m_marker;
    QPixmap m_icon;
    QWidget *m_card;
    AppText *m_title;
    QWidget *m_rows;
    AppButton *m_button;
    QPixmap m_picture; // the card as drawn, for its entrance and its exit
    double m_opacity = 0;
    double m_scale = 1;
    QVariantAnimation m_fade;
    QVariantAnimation m_grow;
};

} // namespace dv

#pragma once

#include <QtCore/QtGlobal>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

class FileViewModel;

// The amounts and the thumb of the rent/deposit converter of a convertible rent offer:
// the thumb at the right end shows the file's first pair (first price as deposit, second
// as rent), at the left end its second pair (third and fourth), and between them the
// amounts move in proportion. The panel draws it and feeds it the pointer.
class RentDepositConversion {
public:
    static constexpr double kThumbWidth = 120;
    static constexpr double kThumbHeight = 40;

    // A rent offer (code 2, not the archived 10) with the convertible condition (toggle 722
    // of "condition") and all four prices.
    static bool appliesTo(const FileViewModel &file);

    // The start: the first pair shown, the thumb at the left end.
    RentDepositConversion(std::optional<qint64> price1, std::optional<qint64> price2, std::optional<qint64> price3,
                          std::optional<qint64> price4);
    explicit RentDepositConversion(const FileViewModel &file);

    // The panel's width: the thumb travels over 0 .. width - 150.
    void layout(double width);
    // A press inside the thumb's box (panel coordinates) starts a drag; true when it did.
    bool press(double x, double y);
    void move(double x);
    void release() { m_dragging = false; }

    qint64 deposit() const { return m_deposit; }
    qint64 rent() const { return m_rent; }
    double offset() const { return m_offset; }
    double maximum() const { return m_maximum; }
    bool isDragging() const { return m_dragging; }
    // 0 at the left end, 100 at the right end.
    static qint64 percentAt(double offset, double maximum);

private:
    void showAt(qint64 percent);

    qint64 m_price1;
    qint64 m_price2;
    qint64 m_price3;
    qint64 m_price4;
    qint64 m_deposit;
    qint64 m_rent;
    double m_offset = 0;
    double m_maximum = 0;
    bool m_dragging = false;
    double m_dragOffset = 0;
    double m_dragX = 0;
};

class DetailPairRow;
class FileLocationBox;

// The converter panel of a convertible rent offer: the shown deposit and rent, the
// title and the slider whose thumb moves them, then the file's place when it has one.
// It reports while its thumb is held, so that its owner holds still meanwhile.
class RentDepositConverter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideSpace = 15;
    static constexpr int kSliderHeight = 60;

    struct Colors {
        QColor track; // the line and the resting thumb
        QColor held;  // the thumb while it is dragged
    };
    // The panel's two colours in the current appearance, from the design's shade 200.
    static Colors colorsFor(bool dark, const QString &shade200);

    RentDepositConverter(const FileViewModel &file, const QString &locationText, Colors colors, QColor rowColor,
                         QColor headerColor, QWidget *parent = nullptr);

    const RentDepositConversion &conversion() const { return m_conversion; }
    DetailPairRow *amounts() const { return m_amounts; }
    FileLocationBox *location() const { return m_location; }
    // The slider row; pointer positions of the conversion are measured in it.
    QWidget *slider() const { return m_slider; }
    Colors colors() const { return m_colors; }

Q_SIGNALS:
    void held(bool held);

private:
    friend class ConverterSlider;
    void press(QPointF at);
    void drag(QPointF at);
    void letGo();
    void showAmounts();

    RentDepositConversion m_conversion;
    Colors m_colors;
    DetailPairRow *m_amounts;
    QWidget *m_slider;
    FileLocationBox *m_location = nullptr;
};

} // namespace dv

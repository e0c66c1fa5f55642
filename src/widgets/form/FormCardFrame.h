#pragma once

#include <QtWidgets/QWidget>

class QScrollArea;
class QVBoxLayout;

namespace dv {

// The frame of a card of the file form: a raised card in the palette's card colour
// around a column of the card's content.
class FormCardFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 10;
    static constexpr int kMargin = 15;

    explicit FormCardFrame(QWidget *parent = nullptr, double radius = kRadius, int margin = kMargin);
    QVBoxLayout *column() const { return m_column; }
    double radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    QVBoxLayout *m_column;
};

// A frameless scroll area inside a card: it scrolls by moving pixels, so it paints the
// card's colour itself, in either appearance.
QScrollArea *cardScrollArea(QWidget *parent);

} // namespace dv

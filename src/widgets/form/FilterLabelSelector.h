#pragma once


#include <QtWidgets/QWidget>

namespace dv {

class ColorDotButton;

// The filter's choice of colour label: 1 to 6, or -1 for no label filter.
struct FilterLabelSelected {
    qint64 label = -1;
    bool operator==(const FilterLabelSelected &) const = default;
};

// Whoever holds the filter (the filter form's state holder) hears the choice here.
class FilterLabelReceiver {
public:
    virtual ~FilterLabelReceiver() = default;
    virtual void filterLabelSelected(FilterLabelSelected event) = 0;
};

// The row of label colours in the filter form: a card of six equal cells, labels 6 to 1.
// A tap tells the receiver; the row shows the new choice only when the form draws it
// again from the filter's new state.
class FilterLabelSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    static constexpr int kDotDiameter = 34;

    FilterLabelSelector(qint64 selected, FilterLabelReceiver *receiver, QWidget *parent = nullptr);

    qint64 selected() const { return m_selected; }
    QList<ColorDotButton *> dots() const { return m_dots; }
    // -1 for the chosen dot (the label filter goes off), else the dot's code.
    void onDotTap(qint64 code);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_selected;
    FilterLabelReceiver *m_receiver;
    QList<ColorDotButton *> m_dots;
};

} // namespace dv

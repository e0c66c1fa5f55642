#pragma once

#include <QtWidgets/QWidget>

namespace dv {

// A pill with a count in decimal digits: the number of files of a row of the hashtags
// and districts pages.
class CountBadge : public QWidget {
    Q_OBJECT
public:
    explicit CountBadge(qint64 count, QWidget *parent = nullptr);
    qint64 count() const { return m_count; }
    void setCount(qint64 count);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_count;
};

} // namespace dv

#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace dv {

class AppText;

// A box filled with one colour, rounded when asked; the rows of the details body are
// made of them.
class FilledBox : public QWidget {
    Q_OBJECT
public:
    explicit FilledBox(QColor color, double radius = 0, QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    double m_radius;
};

// Two details side by side in equal columns, the first at the start edge: each its
// label in a band and its value under it, bold. 60 high.
class DetailPairRow : public FilledBox {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    static constexpr int kBandHeight = 23;

    struct Texts {
        QString label1;
        QString value1;
        QString label2;
        QString value2;
    };
    DetailPairRow(Texts texts, QColor bandColor, QColor rowColor, QWidget *parent = nullptr);

    Texts texts() const;
    void setValues(const QString &value1, const QString &value2);
    QColor bandColor() const { return m_bandColor; }

private:
    QColor m_bandColor;
    AppText *m_labels[2];
    AppText *m_values[2];
};

// A line of place names centred in a box of the row colour.
class FileLocationBox : public FilledBox {
    Q_OBJECT
public:
    FileLocationBox(const QString &text, QColor rowColor, QWidget *parent = nullptr);
    QString text() const;

private:
    AppText *m_text;
};

} // namespace dv

#pragma once

#include "store/entities/FormInput.h"

#include <QtWidgets/QWidget>

namespace dv {

class AppIconButton;

// The plus and minus counter of a card's stepper input: its label at the start of the
// line, then a dark blue bar 200 wide with plus, the number and minus. Plus has no
// limit; minus stops at 0. Each change emits changed(); the owner sets the value again
// on every rebuild (setValue, which never emits).
class FormStepper : public QWidget {
    Q_OBJECT
public:
    FormStepper(FormInput input, QString label, qint64 start, QWidget *parent = nullptr);

    qint64 value() const { return m_value; }
    void setValue(qint64 value);
    const QString &label() const { return m_label; }
    const FormInput &input() const { return m_input; }
    void increment();
    void decrement();
    AppIconButton *plusButton() const { return m_plus; }
    AppIconButton *minusButton() const { return m_minus; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void changed(qint64 value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRectF barRect() const;

    FormInput m_input;
    QString m_label;
    qint64 m_value = 0;
    AppIconButton *m_plus;
    AppIconButton *m_minus;
};

} // namespace dv

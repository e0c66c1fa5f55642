#pragma once

#include "common/controls/TapArea.h"
#include "common/icons/AppIcon.h"

#include <QtWidgets/QWidget>

namespace dv {

// The SMS panel's small widgets: a rounded chip with a label, and a box that wraps its
// chips into rows from the start edge.
// The panel's icon, in its header and its dialogs' headers.
AppIcon smsIcon();
// Puts the keyboard on the first field of a dialog body, once the body sits in its dialog:
// a settling dialog hands the focus to its card, a redrawn one leaves it on the tapped row
// that the redraw removed.
void focusFirstField(QWidget *field);

class SmsChip : public TapArea {
    Q_OBJECT
public:
    SmsChip(const QString &label, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
};

class ChipWrap : public QWidget {
    Q_OBJECT
public:
    explicit ChipWrap(QWidget *parent = nullptr);
    void add(QWidget *chip);
    QList<QWidget *> chips() const { return m_chips; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override { return QSize(500, arrange(500, false)); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int arrange(int width, bool apply) const;
    QList<QWidget *> m_chips;
};

} // namespace dv

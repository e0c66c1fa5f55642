#pragma once

#include "common/controls/TapArea.h"

#include <QtCore/QVariantAnimation>

#include <optional>

namespace dv {

// The check box of forms and lists: ticked in green, an empty box in the
// secondary text colour. The shown value follows the input whenever the owner
// sets it, and every change through change() or a tap emits changed().
class AppCheckBox : public TapArea {
    Q_OBJECT
public:
    explicit AppCheckBox(bool value, QWidget *parent = nullptr);

    bool value() const { return m_value; }
    // The owner gives a new input value; nothing is reported.
    void setValue(bool value);
    // Sets the shown value (none counts as false), redraws and reports it.
    void change(std::optional<bool> value);
    // What a tap does.
    void toggle() { change(!m_value); }
    QSize sizeHint() const override { return QSize(32, 32); }

Q_SIGNALS:
    void changed(bool value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_value;
};

// The switch of forms, laid out left to right whatever the page's direction:
// on, a green track with a white thumb and a tick; off, a track in the panel
// colour with a thumb holding a cross. A tap flips it and emits changed().
class AppSwitch : public TapArea {
    Q_OBJECT
public:
    explicit AppSwitch(bool enabled, QWidget *parent = nullptr);

    bool value() const { return m_value; }
    // Through this the owner sets the shown value; nothing is reported.
    void setShownValue(bool value);
    void setSwitchEnabled(bool enabled);
    bool isSwitchEnabled() const { return m_enabled; }
    QSize sizeHint() const override { return QSize(52, 32); }

Q_SIGNALS:
    void changed(bool value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void flip();
    bool m_value = false;
    bool m_enabled;
    double m_position = 0;
    QVariantAnimation m_slide;
};

} // namespace dv

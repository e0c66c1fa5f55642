#pragma once

#include "common/controls/TapArea.h"
#include "common/theme/ThemeColor.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

class AppCheckBox;
class AppSwitch;
class AppText;

// A check-box list row: the box at the leading side (the right, right to left)
// and the label beside it; a tap anywhere on the row flips the box and emits changed().
class LabeledCheckbox : public TapArea {
    Q_OBJECT
public:
    struct Options {
        QString label;
        std::optional<bool> value;
        std::optional<double> fontSize;
    };

    explicit LabeledCheckbox(Options options, QWidget *parent = nullptr);
    // A parent that draws again with new inputs: the shown value is taken again.
    void setConfiguration(Options options);

    bool value() const { return m_value; }
    AppCheckBox *box() const { return m_box; }
    AppText *labelText() const { return m_label; }
    // Shows the value (none counts as false), then reports it.
    void change(std::optional<bool> value);

Q_SIGNALS:
    void changed(bool value);

private:
    Options m_options;
    bool m_value = false;
    AppCheckBox *m_box;
    AppText *m_label;
};

// A row as narrow as its content: the app's check box and its label. A tap on the
// label sets the box to the opposite of the row's value; the box's change is
// reported by changed().
class CheckboxLabelRow : public TapArea {
    Q_OBJECT
public:
    struct Options {
        QString label;
        ThemeColor labelColor = PaletteSlot::text;
        bool value = false;
        double width = 0; // the width of the tappable row; 0 follows the content
    };

    explicit CheckboxLabelRow(Options options, QWidget *parent = nullptr);
    void setConfiguration(Options options);

    bool value() const { return m_value; }
    AppCheckBox *box() const { return m_box; }
    AppText *labelText() const { return m_label; }

Q_SIGNALS:
    void changed(bool value);

private:
    Options m_options;
    bool m_value = false;
    AppCheckBox *m_box;
    AppText *m_label;
};

// A title and the app's switch. The switch always shows the row's input value:
// after a toggle it shows the new value only once the parent passes it back in.
// A toggle emits changed() with the value the user asked for.
class RadioOptionRow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        bool value = false;
    };

    explicit RadioOptionRow(Options options, QWidget *parent = nullptr);
    void setConfiguration(Options options);

    bool value() const { return m_value; }
    AppSwitch *toggle() const { return m_switch; }
    AppText *titleText() const { return m_title; }

Q_SIGNALS:
    void changed(bool value);

private:
    Options m_options;
    bool m_value = false;
    AppSwitch *m_switch;
    AppText *m_title;
};

} // namespace dv

#pragma once

#include "common/controls/TapArea.h"
#include "common/controls/TapPulse.h"
#include "store/entities/FormToggle.h"

#include <QtGui/QColor>

#include <functional>

namespace dv {

// One option of a form card as a selectable pill, an equal share of its row. A tap
// swells it to 1.2 and back (80 ms each way), flips its own flag unless the owner
// controls the look, and then emits tapped(). The owner sets the flag again on every
// rebuild (setSelected, which never emits).
class FormToggleChip : public TapArea {
    Q_OBJECT
public:
    struct Options {
        bool selected = false;
        // Read only: no taps, no pulse.
        bool disabled = false;
        FormToggle toggle;
        // The owner's selected state now, for chips it controls.
        std::function<bool()> selectedState;
        bool controlled = false;
    };

    explicit FormToggleChip(Options options, QWidget *parent = nullptr);

    void setSelected(bool selected);
    const FormToggle &toggle() const { return m_options.toggle; }
    // The title; the applicant trades drop their "متقاضی ".
    QString label() const;
    // Trade and property chips choose cards: their look follows the owner.
    bool isExternallyControlled() const;
    bool isSelected() const;
    bool isAnimating() const { return m_pulse.isRunning(); }
    double pulse() const { return m_pulse.value(); }
    QColor textColor() const;
    QColor pillColor() const;
    // The largest size from 16 down to 5 at which the label fits the pill.
    int labelFontSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void react();

    Options m_options;
    bool m_selected = false;
    TapPulse m_pulse{this};
};

} // namespace dv

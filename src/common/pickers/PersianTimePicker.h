#pragma once

#include "common/pickers/PersianTimePickerModel.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

class AppIconButton;
class PersianTimeDial;
class PersianTimeInput;
class PersianTimePickerHeader;

// The time-of-day picker of the notes form: a dial under a header of hour and
// minute boxes, or typed entry, switched by the button in the bottom row. It has no
// confirm of its own: every change is reported by changed() at once.
class PersianTimePicker : public QWidget {
    Q_OBJECT
public:
    // Landscape when the screen is wider than high, unless the orientation is given.
    explicit PersianTimePicker(PersianTimePickerState::Options options,
                               std::optional<Qt::Orientation> orientation = std::nullopt, QWidget *parent = nullptr);

    PersianTimePickerState *state() const { return m_state; }
    Qt::Orientation orientation() const { return m_orientation; }
    PersianTimePickerHeader *header() const;
    PersianTimeDial *dial() const;
    PersianTimeInput *input() const;
    AppIconButton *entryModeButton() const { return m_entryButton; }

    // The box the picker takes for its entry mode and orientation.
    QSize boxSize() const;
    QSize sizeHint() const override { return m_shownSize.isValid() ? m_shownSize : boxSize(); }

Q_SIGNALS:
    void changed(const TimeOfDay &time);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showEntryMode();
    void placeChildren();
    void updateEntryButton();

    PersianTimePickerState *m_state;
    Qt::Orientation m_orientation;
    QPointer<PersianTimePickerHeader> m_header;
    QPointer<PersianTimeDial> m_dial;
    QPointer<PersianTimeInput> m_input;
    AppIconButton *m_entryButton;
    QSize m_shownSize;
    QVariantAnimation m_resize;
};

} // namespace dv

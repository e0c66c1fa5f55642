#pragma once

#include "common/controls/TapArea.h"
#include "common/controls/TapPulse.h"
#include "common/icons/AppIcon.h"

#include <memory>
#include <optional>

namespace dv {

// What a toggle chip shows and flips: a form entry's title and its in-memory flag.
struct ToggleEntry {
    std::optional<QString> title;
    bool flag = false;
};

// A rounded chip that switches its entry's flag with a short pulse (80 ms up, 80 ms
// back). It writes only the entry's flag; storing it is the page's business.
class ToggleChip : public TapArea {
    Q_OBJECT
public:
    explicit ToggleChip(std::shared_ptr<ToggleEntry> entry, QWidget *parent = nullptr);

    const ToggleEntry &entry() const { return *m_entry; }
    double pulse() const { return m_pulse.value(); }
    // The card's colour, the icon and its colour, and the title's colour for the flag.
    QColor cardColor() const;
    AppIcon chipIcon() const;
    QColor iconColor() const;
    QColor titleColor() const;
    QSize sizeHint() const override;
    // Wide enough for the whole title, so that rows of chips do not cut it.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void flip();
    std::shared_ptr<ToggleEntry> m_entry;
    TapPulse m_pulse{this};
};

} // namespace dv

#pragma once

#include "services/wardrobes/ShelfService.h"
#include "services/wardrobes/ShelfViewModel.h"

#include <functional>
#include <vector>

class QWidget;

namespace dv {

class AppDialog;

// The order of the wall's wardrobes, set by dragging rows of the dialog "جابجایی کمد ها".
// The order is this device's own: every move writes the places of all listed wardrobes
// (0 … n−1 in the dialog's order) into the store and sends nothing.
class WardrobeReorderDialog {
public:
    static constexpr QStringView kTitle = u"جابجایی کمد ها";
    static constexpr int kWidth = 550;
    static constexpr int kRowHeight = 50;

    // The wall's entries; its announcement entries are left out.
    WardrobeReorderDialog(const std::vector<ShelfViewModel> &wallEntries, ShelfService service);

    const std::vector<ShelfViewModel> &entries() const { return m_entries; }
    bool positionsReady() const { return m_positionsReady; }
    // A move was stored since the dialog opened.
    bool hasMoved() const { return m_moved; }
    // A dropped row: the first move numbers the stored places in the present order, then
    // the entry goes from its old index to the new one and every place is written; redraw
    // runs when the store took them. False (and nothing changes) for an index off the list.
    bool move(const std::function<void()> &redraw, int from, int to);
    // The body's height for n rows on a screen of that height: min(n × 50, 0.75 × screen).
    static int bodyHeight(int rows, int screenHeight);

    // The dialog over the context, with the grid of rows.
    static AppDialog *show(std::shared_ptr<WardrobeReorderDialog> dialog, QWidget *context);

private:
    std::vector<ShelfViewModel> m_entries;
    ShelfService m_service;
    bool m_positionsReady = false;
    bool m_moved = false;
};

// The wall menu's "جابجایی": the dialog for the wall's entries, with a service over the
// context's session; reordered runs when it closes after a move. Nothing without a session.
void openWardrobeReorder(QWidget *context, const std::vector<ShelfViewModel> &wallEntries,
                         std::function<void()> reordered = {});

} // namespace dv

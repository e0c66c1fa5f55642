/*
 * Lets the user drag the wall's wardrobes into a new order and stores it. openWardrobeReorder
 * makes the model with a service over the session, and show() builds a one-column grid from the
 * model's entries. Each drop goes through move(), which renumbers the list, saves it and only then
 * lets the grid move its cell. The model is shared by the callbacks, so it lives on after the
 * opening function returns, and its hasMoved() decides at closing whether the wall is told.
 */
#include "binders/WardrobeReorderDialog.h"

#include "binders/ShelfSignColor.h"
#include "common/controls/ReorderableGrid.h"
#include "common/dialogs/AppDialog.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "shell/SessionManager.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// One wardrobe's row: its sign colour, its name, and the drag grip at the end.
class WardrobeOrderRow : public QWidget {
public:
    // A wardrobe without a sign colour is drawn with colour number 0, one without a title with an
    // empty name.
    WardrobeOrderRow(const Shelves &shelf, QWidget *parent) : QWidget(parent), m_color(shelf.bannerColor.value_or(0))
    {
        auto *row = new QHBoxLayout(this);
        // The margins keep the name clear of both marks: the colour square ends 34 from the start
        // edge, the grip 31 from the end edge.
        row->setContentsMargins(44, 0, 44, 0);
        auto *name = new AppText(shelf.title.value_or(QString()), {.size = 16, .maxLines = 1}, this);
        // A press on the text has to reach the row beneath it, or the name would be a dead spot
        // for dragging.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name, 1);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), AppPalette::card());
        const bool rtl = isRightToLeft();
        // The sign colour at the start, the grip at the end.
        const double startX = rtl ? width() - 24 : 24;
        const double endX = rtl ? 22 : width() - 22;
        painter.setPen(Qt::NoPen);
        painter.setBrush(shelfSignColor(m_color));
        painter.drawRoundedRect(QRectF(startX - 10, height() / 2.0 - 10, 20, 20), 4, 4);
        painter.setBrush(AppPalette::textSecondary());
        for (int line = -1; line <= 1; ++line)
            painter.drawRoundedRect(QRectF(endX - 9, height() / 2.0 + line * 6 - 1, 18, 2.5), 1, 1);
        painter.setPen(QPen(AppPalette::cardOutline(), 1));
        // The half pixel centres the line on the last pixel row, which keeps it sharp under
        // antialiasing.
        painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }

private:
    qint64 m_color;
};

} // namespace

WardrobeReorderDialog::WardrobeReorderDialog(const std::vector<ShelfViewModel> &wallEntries, ShelfService service)
    : m_service(std::move(service))
{
    for (const ShelfViewModel &entry : wallEntries) {
        // Indices in this class therefore count the entries kept here and can differ from those in
        // the wall's own list.
        if (!entry.isAnnouncementEntry())
            m_entries.push_back(entry);
    }
    m_positionsReady = m_service.hasPositions();
}

bool WardrobeReorderDialog::move(const std::function<void()> &redraw, int from, int to)
{
    const int count = int(m_entries.size());
    // Checked before anything is written, so a bad index does not even trigger the first
    // numbering.
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    if (!m_positionsReady) {
        // Wardrobes from the server all stand at 0: give them their present order first,
        // so that those not listed here keep a place of their own.
        m_service.numberPositions();
        m_positionsReady = true;
    }
    // The target index counts in the list after the removal: with A B C D, moving 0 to 2 leaves B
    // C D and then gives B C A D. The last index, count - 1, is then the end of the shortened list
    // and still valid for the insert.
    ShelfViewModel moved = std::move(m_entries[size_t(from)]);
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, std::move(moved));
    std::vector<std::pair<qint64, qint64>> records;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Every listed entry is renumbered, not just those between the two indices, so the stored
        // places stay 0 to n-1 without gaps or duplicates.
        m_entries[i].shelf.position = qint64(i);
        records.emplace_back(m_entries[i].shelf.id, qint64(i));
    }
    if (!m_service.savePositions(records))
        return false;
    // Set only once the store has taken the places, so a failed save alone does not make the wall
    // reload.
    m_moved = true;
    if (redraw)
        redraw();
    return true;
}

int WardrobeReorderDialog::bodyHeight(int rows, int screenHeight)
{
    // On a screen 800 high the limit is 600: ten rows take their full 500, twenty would need 1000
    // and scroll within 600.
    return std::min(rows * kRowHeight, int(0.75 * screenHeight));
}

AppDialog *WardrobeReorderDialog::show(std::shared_ptr<WardrobeReorderDialog> dialog, QWidget *context)
{
    AppDialogOptions options;
    options.width = kWidth;
    options.title = kTitle.toString();
    options.icon = HeaderIcon{AppIcon::mdi(u"wardrobe"_s), 22, PaletteSlot::accent};
    options.showSearch = false;
    // Without a window to measure, 800 stands in for the height.
    const int screenHeight = context && context->window() ? context->window()->height() : 800;
    options.body = BodyBuilder([dialog, screenHeight](QWidget *parent, const Redraw &) -> QWidget * {
        auto *scroll = new QScrollArea(parent);
        scroll->setObjectName(u"wardrobe_order"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedHeight(bodyHeight(int(dialog->entries().size()), screenHeight));
        ReorderableGrid::Options grid;
        grid.columns = 1;
        grid.cellHeight = kRowHeight;
        grid.scrollArea = scroll;
        auto *cells = new ReorderableGrid(grid);
        // The rows follow the order of the entries, so a cell's index in the grid is also its
        // index for move().
        std::vector<QWidget *> rows;
        for (const ShelfViewModel &entry : dialog->entries())
            rows.push_back(new WardrobeOrderRow(entry.shelf, cells));
        cells->setCells(std::move(rows));
        // The grid is the connection's context, so the connection ends with it. The cell's move is
        // passed as the redraw and runs inside move(), only after a successful save.
        QObject::connect(cells, &ReorderableGrid::moved, cells, [dialog, cells](int from, int to) {
            dialog->move([cells, from, to] { cells->moveCell(from, to); }, from, to);
        });
        scroll->setWidget(cells);
        return scroll;
    });
    return AppDialog::present(options, context);
}

void openWardrobeReorder(QWidget *context, const std::vector<ShelfViewModel> &wallEntries,
                         std::function<void()> reordered)
{
    // The session is looked up from the context and supplies both the API session and the store
    // for the service.
    auto *session = DependencyScope::find<SessionManager>(context);
    if (!session)
        return;
    auto dialog = std::make_shared<WardrobeReorderDialog>(wallEntries, ShelfService(session->apiSession(), session->store()));
    AppDialog *shown = WardrobeReorderDialog::show(dialog, context);
    // The wall takes the new order once the dialog is closed (not while it stands over the
    // wall's items); the next opening then lists that order.
    if (shown && reordered)
        QObject::connect(shown, &ModalRoute::finished, [dialog, reordered](const QVariant &) {
            if (dialog->hasMoved())
                reordered();
        });
}

} // namespace dv

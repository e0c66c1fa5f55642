/*
 * Builds one list row as a tappable card with an icon, a title, a count badge and action buttons
 * that open and close. countFiles and toggleActions change the row's flags and leave it to refresh
 * to bring the badge, the gap, the reveals and the menu icon in line with them. setActions appends
 * to the layout the constructor made, so the action buttons come after the badge and its gap.
 */
#include "widgets/lists/CountedRow.h"

#include "common/controls/ActionReveal.h"
#include "common/controls/Buttons.h"
#include "common/controls/CountBadge.h"
#include "common/controls/Surface.h"
#include "common/icons/IconView.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The card behind a row: the whole card is one tap.
class RowCard : public TapArea {
public:
    using TapArea::TapArea;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        paintSurface(painter, box, CornerRadii::all(10), AppPalette::card(), 1);
        // Painted after the surface, so that the ink lies over the card's colour.
        paintInk(painter, roundedPath(box, CornerRadii::all(10)));
    }
};

} // namespace

// Without a known count the row starts at 0 and is marked as needing one. A known count settles
// it, even a known 0, and countFiles then does nothing.
CountedRow::CountedRow(const AppIcon &icon, const QString &title, std::optional<qint64> knownCount, QWidget *parent)
    : QWidget(parent), m_count(knownCount.value_or(0)), m_needsCount(!knownCount)
{
    setFixedHeight(kHeight);
    m_card = new RowCard(this);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    auto *row = new QHBoxLayout(m_card);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(0);
    row->addSpacing(5);
    row->addWidget(new IconView(icon, 22, PaletteSlot::listIcon));
    row->addSpacing(5);
    m_title = new AppText(title, {.size = 17, .overflow = TextOverflow::ellipsis, .maxLines = 1});
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretch gives the title the spare width, which keeps the badge and the buttons at the
    // row's end.
    row->addWidget(m_title, 1);
    m_badge = new CountBadge(0);
    row->addWidget(m_badge);
    m_countGap = new QWidget;
    m_countGap->setFixedWidth(10);
    row->addWidget(m_countGap);
}

AppIconButton *CountedRow::actionButton(const char *icon, ThemeColor color)
{
    return new AppIconButton({.radius = 18, .background = PaletteSlot::background,
                              .icon = AppIcon::mdi(QString::fromLatin1(icon)), .iconSize = 22, .iconColor = color});
}

void CountedRow::setActions(const QList<AppIconButton *> &buttons)
{
    // The cast holds because the constructor gave the card a QHBoxLayout.
    auto *row = static_cast<QHBoxLayout *>(m_card->layout());
    // Two buttons give the widths 10, 36, 20, 36, 20. The gaps are reveals without content, so
    // they open and close together with the buttons.
    std::vector<std::pair<int, QWidget *>> reveals{{10, nullptr}};
    for (AppIconButton *button : buttons) {
        reveals.emplace_back(36, button);
        reveals.emplace_back(20, nullptr);
    }
    for (auto [width, content] : reveals) {
        auto *reveal = new ActionReveal(width, content);
        reveal->setFixedHeight(40);
        m_reveals.append(reveal);
        row->addWidget(reveal);
    }
    m_menu = actionButton("dotsVertical", PaletteSlot::actionIcon);
    row->addWidget(m_menu);
    connect(m_menu, &TapArea::tapped, this, [this] { toggleActions(); });
    // The constructor makes the badge with 0 and does not refresh, so a known count first shows
    // through this call.
    refresh();
}

void CountedRow::countFiles(const std::function<qint64()> &counter)
{
    // Also stops a call made from inside the counter, so the counter runs at most once for a row.
    if (!m_needsCount || m_counting)
        return;
    m_counting = true;
    // Hides the badge and holds the gap open while the counter runs.
    refresh();
    m_count = counter ? counter() : 0;
    m_needsCount = false;
    // Handlers already see the new count and needsCount() false, but counting() is still true. The
    // row is used again after the signal, so a handler must not delete it directly.
    Q_EMIT counted(m_count);
    m_counting = false;
    refresh();
}

void CountedRow::toggleActions(std::optional<bool> show)
{
    m_actionsShown = show.value_or(!m_actionsShown);
    refresh();
    // Closing emits nothing, so a list can close one row in answer to another without being called
    // back.
    if (m_actionsShown)
        Q_EMIT actionsRevealed();
}

void CountedRow::refresh()
{
    m_badge->setCount(m_count);
    m_badge->setVisible(m_count >= 1 && !m_counting);
    m_countGap->setVisible(showsCountGap());
    for (ActionReveal *reveal : m_reveals)
        reveal->setShown(m_actionsShown);
    if (m_menu)
        m_menu->setIcon(AppIcon::mdi(m_actionsShown ? u"close"_s : u"dotsVertical"_s));
}

} // namespace dv

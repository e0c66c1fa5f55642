/*
 * Shows the customisable cards with a chip for each toggle, a search field and a save button. The
 * frame around them is built once, while the card list is thrown away and built again whenever the
 * bloc reports a change. Search, save and load travel to the bloc as events, but a tapped chip
 * writes its flag straight into the shared toggle. The content stays hidden until loading moves
 * the status on from open, and the close status makes the page leave its route once.
 */
#include "files/form/FileFormCustomizePage.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/Surface.h"
#include "common/controls/ToggleChip.h"
#include "common/frames/PageFrame.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/TabActions.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// A rounded card in the card colour (radius 10).
class CardPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The surface is drawn inside the widget's edges: a widget of 100 by 50 gets a card of 98
        // by 47, with the larger gap at the bottom.
        paintSurface(painter, QRectF(rect()).adjusted(1, 1, -1, -2), CornerRadii::all(10), AppPalette::card(), 1);
    }
};

} // namespace

// Titles of 10, 9 and 10 characters add up to 29 and give 4 a row; one more character gives 3. A
// card without toggles gives 4, so the result is never zero and cardView can divide by it.
int customizeChipsPerRow(const FormCard &card)
{
    const auto toggles = card.toggles.items();
    if (toggles.size() >= 5)
        return 3;
    qsizetype total = 0;
    for (const auto &toggle : toggles) {
        const qsizetype length = toggle->title.value_or(QString()).size();
        if (length > 12)
            return 3;
        total += length;
    }
    return total <= 29 ? 4 : 3;
}

FileFormCustomizePage::FileFormCustomizePage(ApiSession &session, LocalStore &hub, FileService::TokenSource tokens,
                                             QWidget *parent)
    : QWidget(parent), m_bloc(new FileFormCustomizeBloc(session, hub, std::move(tokens), this))
{
    m_body = new QWidget;
    // The column is a plain child of the body with no layout around it; eventFilter gives it its
    // place and size.
    m_column = new QWidget(m_body);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    column->addWidget(new AppText(kHint.toString(), {.size = 16}));
    column->addSpacing(10);
    m_search = new AppSearchField({.hint = u"جستجو"_s});
    column->addWidget(m_search);
    column->addSpacing(10);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_cards = new QWidget;
    m_cards->setAutoFillBackground(false);
    m_cardColumn = new QVBoxLayout(m_cards);
    m_cardColumn->setContentsMargins(0, 0, 0, 0);
    m_cardColumn->setSpacing(10);
    scroll->setWidget(m_cards);
    column->addWidget(scroll, 1);
    column->addSpacing(10);
    m_save = new AppButton({.height = 65, .label = kSaveLabel.toString(), .labelSize = 20});
    column->addWidget(m_save);
    m_column->setVisible(false);
    m_body->installEventFilter(this);

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"fileCog"_s);
    frame.body = m_body;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(std::move(frame)));
    fillBackground(this, PaletteSlot::background);

    connect(m_search, &AppSearchField::changed, this, [this] { m_bloc->add(FormCustomizeSearchChanged{}); });
    connect(m_save, &TapArea::tapped, this, [this] { m_bloc->add(FormCustomizeSaveRequested{}); });
    // Connected before the load event is added, so the state it publishes is drawn.
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    m_bloc->add(FormCustomizeLoadRequested{});
}

void FileFormCustomizePage::draw(const FileFormCustomizeState &state)
{
    if (state.status == FormStatus::close) {
        // A further change while the page is closing must not schedule a second departure.
        if (!m_closing) {
            m_closing = true;
            // Left on the next turn: the save handler that published this is still running.
            QTimer::singleShot(0, this, [this] { leaveRoute(this); });
        }
        return;
    }
    m_column->setVisible(state.status != FormStatus::open);
    if (state.status == FormStatus::open)
        return;
    // Handed over only when it differs, because draw also runs for each search change and would
    // otherwise configure the field again while it is being typed in.
    if (state.searchController && m_search->controller() != state.searchController.get())
        m_search->setConfiguration({.hint = u"جستجو"_s, .controller = state.searchController.get()});
    // takeAt only detaches the layout item, so the card widget has to be deleted separately. The
    // stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_cardColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The chips start from the toggles' current flags, so switches made before a search survive
    // the rebuild.
    for (const FormCard &card : *state.shownCards)
        m_cardColumn->addWidget(cardView(card));
    m_cardColumn->addStretch();
}

QWidget *FileFormCustomizePage::cardView(const FormCard &card)
{
    auto *panel = new CardPanel;
    // cardTitles() reads the title back from this property.
    panel->setProperty("cardTitle", card.title.value_or(QString()));
    auto *inside = new QVBoxLayout(panel);
    inside->setContentsMargins(15, 15, 15, 15);
    inside->setSpacing(10);
    inside->addWidget(new AppText(card.title.value_or(QString()), {.size = 20}));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const int perRow = customizeChipsPerRow(card);
    // Equal stretch gives the columns the same share even when chips are few: with 4 a row, a
    // single chip takes about a quarter of the width.
    for (int c = 0; c < perRow; ++c)
        grid->setColumnStretch(c, 1);
    int i = 0;
    for (const auto &toggle : card.toggles.items()) {
        // The chip flips its own entry; the toggle (shared with allCards) follows it.
        auto entry = std::make_shared<ToggleEntry>(ToggleEntry{toggle->title, toggle->hidden});
        auto *chip = new ToggleChip(entry);
        connect(chip, &TapArea::tapped, this, [toggle, entry] { toggle->hidden = entry->flag; });
        // With 3 chips a row, the fifth toggle (i = 4) lands in row 1, column 1.
        grid->addWidget(chip, i / perRow, i % perRow);
        ++i;
    }
    inside->addLayout(grid);
    return panel;
}

QList<ToggleChip *> FileFormCustomizePage::chips() const { return m_cards->findChildren<ToggleChip *>(); }

QStringList FileFormCustomizePage::cardTitles() const
{
    QStringList titles;
    for (int i = 0; i < m_cardColumn->count(); ++i) {
        // The closing stretch is a layout item without a widget and is passed over.
        if (QWidget *card = m_cardColumn->itemAt(i)->widget())
            titles.append(card->property("cardTitle").toString());
    }
    return titles;
}

bool FileFormCustomizePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize) {
        // A wide window keeps the content in a column of 700 in the middle.
        const int width = m_body->width();
        const int columnWidth = std::min(width, kColumnWidth);
        // A body 1000 wide puts the column at x = 150 with a width of 700; a body 500 wide gives
        // it the full width at x = 0.
        m_column->setGeometry((width - columnWidth) / 2, 0, columnWidth, m_body->height());
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *buildFileFormCustomizePage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // Without a session above the parent there is nothing to load from, so the route gets an empty
    // widget. The empty token source passed below makes the settings service use the signed-in
    // user's tokens.
    if (!session)
        return new QWidget(parent);
    return new FileFormCustomizePage(session->apiSession(), session->store(), {}, parent);
}

} // namespace dv

/*
 * Puts the phone book on screen and connects it to ContactsBloc. Events go one way, from the
 * search field, the columns' scrolling, the rows and the saved forms into the bloc; states come
 * back through its changed signal to draw, which hands the columns their rows. Columns reuse their
 * row widgets between states and report a newly made one, so that wire connects it once. Without
 * the right to the phone book there is neither bloc nor columns, only a refusal text.
 */
#include "contacts/ContactsPage.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/icons/IconView.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "contacts/ContactForm.h"
#include "contacts/ContactItem.h"
#include "services/contacts/PhoneBookRepository.h"
#include "repositories/AccessRights.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Each column's header has a colour of its own.
const std::array<QColor, 6> kHeaderColours{
    QColor(0x1E, 0x88, 0xE5), QColor(0x43, 0xA0, 0x47), QColor(0xFB, 0x8C, 0x00),
    QColor(0x8E, 0x24, 0xAA), QColor(0x6D, 0x4C, 0x41), QColor(0x00, 0x89, 0x7B),
};

// Paints its background itself: in a header 200 wide and 44 high the rounded box covers 196 by 42
// pixels, inset by 2 on the left, right and top and flush at the bottom.
class ColumnHeader : public QWidget {
public:
    ColumnHeader(QColor colour, QWidget *parent) : QWidget(parent), m_colour(colour) { setFixedHeight(44); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, 0), 8, 8);
    }

private:
    QColor m_colour;
};

// The form saves through the phone book of the page's session, which outlives both.
ContactForm::Saver phoneBookSaver(LocalStore &hub, ApiSession &api)
{
    // The lambda is a coroutine: its by-value parameters and the repository live in its frame
    // until the save ends, while hub and api are held by reference and must outlive the form.
    return [&hub, &api](ContactFields fields, std::optional<QString> serverId) -> QCoro::Task<std::optional<Contact>> {
        PhoneBookRepository book(api, hub);
        co_return co_await book.saveContact(std::move(fields), std::move(serverId));
    };
}

void openFileList(QWidget *context, const RouteArguments &arguments)
{
    // A coroutine started and left to run, so the caller does not wait for the push to finish. The
    // arguments go in by value, since the caller's reference may be gone after the first
    // suspension, and the lambda captures nothing, because its temporary closure dies at the end
    // of this statement.
    [](QWidget *where, RouteArguments args) -> QCoro::Task<> {
        // Named: g++ 12 destroys the temporaries of an awaited expression twice.
        QCoro::Task<> push = pushRoute(where, u"file_list"_s, std::move(args));
        co_await push;
    }(context, arguments);
}

} // namespace

// ---- ContactColumn

ContactColumn::ContactColumn(int index, QWidget *parent) : QWidget(parent), m_index(index)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(4);
    auto *header = new ColumnHeader(kHeaderColours[size_t(index)], this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(6, 2, 6, 0);
    auto *title = new AppText(kPhoneBookColumns[size_t(index)].title.toString(),
                              {.color = QColor(0xFF, 0xFF, 0xFF), .size = 16, .bold = true, .align = Qt::AlignCenter,
                               .maxLines = 1},
                              header);
    // Only the column of the role given to new contacts gets the button; elsewhere m_add stays
    // null and callers have to test it.
    if (roleCode() == ContactApi::kCreatedRole) {
        m_add = new AppIconButton({.radius = 16, .background = QColor(0, 0, 0, 0), .icon = AppIcon::mdi(u"plus"_s),
                                   .iconSize = 24, .iconColor = QColor(0xFF, 0xFF, 0xFF)},
                                  header);
        // Balanced by an empty place of the same width, so that the title stays centred.
        auto *balance = new QWidget(header);
        balance->setFixedSize(m_add->sizeHint());
        headerRow->addWidget(balance);
        headerRow->addWidget(title, 1);
        headerRow->addWidget(m_add);
    } else {
        headerRow->addWidget(title, 1);
    }
    column->addWidget(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rows = new QWidget;
    m_rows->setAutoFillBackground(false);
    m_rowsColumn = new QVBoxLayout(m_rows);
    m_rowsColumn->setContentsMargins(0, 0, 0, 10);
    m_rowsColumn->setSpacing(2);
    // The stretch stays the last item, keeping a few rows at the top instead of spreading them
    // over the height; show counts on it when inserting.
    m_rowsColumn->addStretch();
    m_scroll->setWidget(m_rows);
    column->addWidget(m_scroll, 1);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // What remains below is the bar's maximum less its value: at 750 of 1000 it is 250, under the
    // bloc's limit of 300, so a column with more rows asks for its next page.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { Q_EMIT scrolled(bar->maximum() - value); });
}

qint64 ContactColumn::roleCode() const { return columnRoleCode(m_index); }

// Works by position, not by contact: going from 5 rows to 3 deletes the last two widgets and
// refills the first three, and going from 3 to 5 refills three and makes two with rows 3 and 4.
// Reused widgets are told their row anew, because the edit and delete events carry it back to the
// bloc.
void ContactColumn::show(const std::vector<Contact> &contacts)
{
    const qint64 code = roleCode();
    while (m_items.size() > qsizetype(contacts.size()))
        delete m_items.takeLast();
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items[i]->setEntry(contacts[size_t(i)], int(i), code);
    for (size_t i = size_t(m_items.size()); i < contacts.size(); ++i) {
        auto *item = new ContactItem(contacts[i], int(i), code, m_rows);
        // Goes before the closing stretch: with no rows the layout counts 1, so the first item is
        // inserted at 0.
        m_rowsColumn->insertWidget(m_rowsColumn->count() - 1, item);
        m_items.append(item);
        // Sent only for new widgets; sending it for a reused one would connect its signals twice
        // and make one tap act twice.
        Q_EMIT itemMade(item);
    }
}

void ContactColumn::scrollToTop() { m_scroll->verticalScrollBar()->setValue(0); }

// ---- ContactsPage

ContactsPage::ContactsPage(ContactsServices services, bool allowed, OpenFiles openFiles, QWidget *parent)
    : QWidget(parent), m_hub(services.hub), m_api(services.api),
      m_openFiles(openFiles ? std::move(openFiles) : OpenFiles(&openFileList))
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 10, 8, 0);
    column->setSpacing(10);
    // In this branch m_bloc, m_search and the column pointers stay null, which users of the
    // accessors have to reckon with.
    if (!allowed) {
        column->addStretch(1);
        column->addWidget(new IconView(AppIcon::mdi(u"lockOutline"_s), 64, PaletteSlot::listIcon, body), 0,
                          Qt::AlignHCenter);
        column->addWidget(new AppText(kRefusedText.toString(), {.size = 17, .align = Qt::AlignCenter}, body));
        column->addStretch(2);
    } else {
        m_bloc = new ContactsBloc(std::move(services), this);
        m_search = new AppSearchField({.hint = u"جستجو"_s}, body);
        m_search->setFixedWidth(kSearchWidth);
        m_search->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        column->addWidget(m_search, 0, Qt::AlignHCenter);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        for (int i = 0; i < int(m_columns.size()); ++i) {
            auto *contactColumn = new ContactColumn(i, body);
            m_columns[size_t(i)] = contactColumn;
            row->addWidget(contactColumn, 1);
            connect(contactColumn, &ContactColumn::scrolled, this, [this, i](int extentAfter) {
                m_bloc->columnScrolled(i, extentAfter);
            });
            connect(contactColumn, &ContactColumn::itemMade, this, &ContactsPage::wire);
        }
        column->addLayout(row, 1);
        if (AppIconButton *add = m_columns.back()->addButton())
            connect(add, &TapArea::tapped, this, &ContactsPage::openNewContactForm);
        connect(m_search, &AppSearchField::changed, this, [this](const QString &text) { m_bloc->add(ContactsSearchChanged{text}); });
        connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    }

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"contacts"_s);
    frame.body = body;
    // The scaffold keeps the columns' ends above the desktop's task bar.
    PageScaffold::Options scaffold;
    scaffold.body = new PageFrame(std::move(frame));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(std::move(scaffold)));
    fillBackground(this, PaletteSlot::background);
    // Added last, so that the first state finds the changed signal connected and the columns in
    // place.
    if (m_bloc)
        m_bloc->add(ContactsLoadRequested{});
}

void ContactsPage::draw(const ContactsState &state)
{
    // The field is set up anew only for another controller, which a load brings; a search keeps
    // the old one, so typing goes on undisturbed. The field gets a raw pointer, and the state's
    // shared pointer is what keeps the controller alive.
    if (state.search && m_search->controller() != state.search.get())
        m_search->setConfiguration({.hint = u"جستجو"_s, .controller = state.search.get()});
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i]->show(state.columns[i]);
    // A load gives every column a new scroll position at its top.
    if (state.loads != m_drawnLoads) {
        // Compared with the count last drawn, so a further page, a search or an edit does not send
        // the columns to the top.
        m_drawnLoads = state.loads;
        for (ContactColumn *contactColumn : m_columns)
            contactColumn->scrollToTop();
    }
}

void ContactsPage::wire(ContactItem *item)
{
    connect(item, &ContactItem::openFilesRequested, this, [this](const Contact &contact, qint64 roleCode) {
        m_openFiles(this, queryArguments(contactFileListArgs(contact, roleCode).toJson()));
    });
    connect(item, &ContactItem::editRequested, this, &ContactsPage::openEditForm);
    connect(item, &ContactItem::deleteConfirmed, this, [this](const Contact &contact, int row, qint64 roleCode) {
        m_bloc->add(ContactDeleteRequested{contact, row, roleCode});
    });
}

void ContactsPage::openNewContactForm()
{
    // Guarded, because the callback is handed to the form and may run when the bloc no longer
    // exists.
    QPointer bloc(m_bloc);
    ContactForm::Options options;
    options.showJob = true;
    options.save = phoneBookSaver(m_hub, m_api);
    options.onSaved = [bloc](const Contact &saved) {
        if (bloc)
            bloc->add(ContactAdded{saved});
    };
    ContactForm::open(this, std::move(options));
}

// The row and role are fixed when the form opens; the bloc compares the contact's id at that row
// before replacing anything, so a list changed meanwhile keeps its other contacts.
void ContactsPage::openEditForm(const Contact &contact, int row, qint64 roleCode)
{
    QPointer bloc(m_bloc);
    ContactForm::Options options;
    options.contact = contact;
    options.showJob = roleCode == ContactApi::kCreatedRole;
    options.save = phoneBookSaver(m_hub, m_api);
    options.onSaved = [bloc, row, roleCode](const Contact &saved) {
        if (bloc)
            bloc->add(ContactUpdated{saved, row, roleCode});
    };
    ContactForm::open(this, std::move(options));
}

QWidget *buildContactsPage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    // The right is read once per built page; a later change shows when the page is built again.
    const bool allowed = AccessRights::ofCurrentUser(session->store()).canOpenPhoneBook();
    return new ContactsPage(ContactsServices::of(*session), allowed, {}, parent);
}

} // namespace dv

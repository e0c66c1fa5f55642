/*
 * Handlers answer the page's events by changing a copy of the current state and publishing it, so
 * one that throws on the way leaves the shown lists as they were. Rows are read through
 * PhoneBookLocalSource, while a deletion goes through PhoneBookRepository and is the one handler
 * that waits. Whether a column may have further rows is kept in m_hasMore, outside the state;
 * loading and searching reset it together with the page numbers, and the two have to stay in step.
 */
#include "contacts/ContactsBloc.h"

#include "common/messages/AppToast.h"
#include "services/contacts/PhoneBookRepository.h"
#include "services/files/FileService.h"
#include "repositories/FilterCriterion.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>

using namespace Qt::Literals::StringLiterals;

namespace dv {

ContactsState ContactsState::copyWith(ContactListStatus next) const
{
    ContactsState copy = *this;
    copy.status = next;
    return copy;
}

ContactsServices ContactsServices::of(SessionManager &session)
{
    return ContactsServices{session.store(), session.apiSession(), {}};
}

ContactsBloc::ContactsBloc(ContactsServices services, QObject *parent)
    : Bloc(ContactsState{}, u"contact_list"_s, parent), m_services(std::move(services))
{
    // Has to be filled before the first event: the handlers call showError without testing it, and
    // calling an empty std::function throws.
    if (!m_services.showError)
        m_services.showError = [](const QString &text) { showToast(text, true); };
    on(&ContactsBloc::onLoad);
    on(&ContactsBloc::onSearch);
    on(&ContactsBloc::onLoadMore);
    on(&ContactsBloc::onAdded);
    on(&ContactsBloc::onUpdated);
    on(&ContactsBloc::onDelete);
}

void ContactsBloc::handlerFailed(const std::exception_ptr &error)
{
    BlocBase::handlerFailed(error);
    // A store that refused: the lists stay as they are.
    m_services.showError(kErrorText.toString());
}

bool ContactsBloc::hasMore(int column) const
{
    return column >= 0 && column < int(m_hasMore.size()) && m_hasMore[size_t(column)];
}

// With the limit of 300, an extent of 299 asks for a page and one of 300 does not. An index
// outside the six columns ends here too, since hasMore answers false for it.
void ContactsBloc::columnScrolled(int column, int extentAfter)
{
    if (extentAfter >= kLoadMoreExtent || !hasMore(column))
        return;
    add(ContactsLoadMoreRequested{columnRoleCode(column), column});
}

std::optional<std::vector<qint64>> ContactsBloc::deleteCheckTrades(qint64 roleCode)
{
    // The files of every trade the column lists the contact by, archived ones too.
    switch (roleCode) {
    // The second half of each list is its first half plus 8: 1, 3, 4 give 9, 11, 12.
    case 1: return std::vector<qint64>{1, 3, 4, 9, 11, 12};
    case 5: return std::vector<qint64>{5, 7, 8, 13, 15, 16};
    case 2: return std::vector<qint64>{2, 10};
    case 6: return std::vector<qint64>{6, 14};
    case 17: return std::nullopt;
    default: return std::vector<qint64>{roleCode};
    }
}

std::array<std::vector<Contact>, 6> ContactsBloc::firstPages(const std::optional<QString> &search) const
{
    return PhoneBookLocalSource(m_services.hub).firstPages(search);
}

QCoro::Task<> ContactsBloc::onLoad(ContactsLoadRequested)
{
    ContactsState next = state().copyWith(ContactListStatus::open);
    next.columns = firstPages(std::nullopt);
    // Taken as true until a read comes back empty, so a column that fits on its first page costs
    // one further read.
    m_hasMore.fill(true);
    // A new controller, not a cleared one: the page compares pointers to notice that the field
    // needs attaching again.
    next.search = std::make_shared<TextController>();
    next.pages.assign(kPhoneBookColumns.size(), 1);
    ++next.loads;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> ContactsBloc::onSearch(ContactsSearchChanged event)
{
    ContactsState next = state().copyWith(ContactListStatus::open);
    next.columns = firstPages(event.text);
    next.pages.assign(kPhoneBookColumns.size(), 1);
    m_hasMore.fill(true);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> ContactsBloc::onLoadMore(ContactsLoadMoreRequested event)
{
    const int column = event.column;
    if (!hasMore(column))
        co_return;
    // Cleared before the read: scrolling meanwhile asks for nothing more.
    m_hasMore[size_t(column)] = false;
    ContactsState next = state().copyWith(ContactListStatus::normal);
    if (next.pages.size() != kPhoneBookColumns.size())
        next.pages.assign(kPhoneBookColumns.size(), 1);
    // Page 1 came with the load or search, so the first request reads page 2; the number is stored
    // only after the read has succeeded.
    const int page = next.pages[size_t(column)] + 1;
    const std::optional<QString> search = next.search ? std::optional(next.search->text()) : std::nullopt;
    std::vector<Contact> rows = PhoneBookLocalSource(m_services.hub).queryContacts(event.roleCode, page, search);
    next.pages[size_t(column)] = page;
    m_hasMore[size_t(column)] = !rows.empty();
    auto &list = next.columns[size_t(column)];
    list.insert(list.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    publish(std::move(next));
}

QCoro::Task<> ContactsBloc::onAdded(ContactAdded event)
{
    ContactsState next = state().copyWith(ContactListStatus::normal);
    // The created role must have a column: columnOfRole answers -1 for a code without one, and the
    // cast would turn that into a huge index.
    next.columns[size_t(columnOfRole(ContactApi::kCreatedRole))].push_back(std::move(event.contact));
    publish(std::move(next));
    co_return;
}

QCoro::Task<> ContactsBloc::onUpdated(ContactUpdated event)
{
    ContactsState next = state().copyWith(ContactListStatus::normal);
    const auto read = PhoneBookLocalSource(m_services.hub).contactById(event.contact.id);
    const int column = columnOfRole(event.roleCode);
    if (read && column >= 0) {
        auto &list = next.columns[size_t(column)];
        // The list may have changed since the row number was noted, so the entry is replaced only
        // where the same contact still stands; otherwise the rows are published unchanged.
        if (event.row >= 0 && size_t(event.row) < list.size() && list[size_t(event.row)].id == read->id)
            list[size_t(event.row)] = *read;
    }
    publish(std::move(next));
    co_return;
}

quint64 ContactsBloc::remainingFiles(const Contact &contact, qint64 roleCode) const
{
    const std::vector<FilterCriterion> criteria{
        FilterCriterion::make(roleCode == 17 ? u"guard_id"_s : u"customer_id"_s, QString::number(contact.id)),
        // An empty value selects nothing: files in the recycle bin stay uncounted.
        FilterCriterion::make(u"ignore_delete"_s, QString()),
    };
    const FileService files(m_services.api, m_services.hub, {});
    const auto trades = deleteCheckTrades(roleCode);
    // A guard is counted in one query over all trades. A seller's six trades are counted one by
    // one: 2 files of trade 1 and 1 of trade 9 give 3, which blocks the deletion.
    if (!trades)
        return files.countFilesMatching(criteria, std::nullopt, std::nullopt);
    quint64 count = 0;
    for (const qint64 trade : *trades)
        count += files.countFilesMatching(criteria, trade, std::nullopt);
    return count;
}

QCoro::Task<> ContactsBloc::onDelete(ContactDeleteRequested event)
{
    if (event.roleCode != ContactApi::kCreatedRole && remainingFiles(event.contact, event.roleCode) > 0) {
        m_services.showError(kHasFilesText.toString());
        co_return;
    }
    // The bloc can be destroyed or closed during the wait, so members are touched only after the
    // check below; event is a by-value parameter and lives on in the coroutine's frame.
    QPointer self(this);
    PhoneBookRepository book(m_services.api, m_services.hub);
    const bool deleted = co_await book.deleteContact(event.contact.serverId.value_or(QString()), event.roleCode);
    if (!self || isClosed() || !deleted)
        co_return;
    // Copied after the wait, not before, so that rows loaded or searched meanwhile are not
    // overwritten by an older state.
    ContactsState next = state().copyWith(ContactListStatus::normal);
    const int column = columnOfRole(event.roleCode);
    if (column >= 0) {
        auto &list = next.columns[size_t(column)];
        if (event.row >= 0 && size_t(event.row) < list.size() && list[size_t(event.row)].id == event.contact.id)
            list.erase(list.begin() + event.row);
    }
    publish(std::move(next));
}

} // namespace dv

#pragma once

#include "common/controls/TextController.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "services/contacts/ContactRoles.h"
#include "store/entities/Contact.h"

#include <QtCore/QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;
class SessionManager;

struct ContactsState {
    StateIdentity identity;
    ContactListStatus status = ContactListStatus::open;
    // The rows of the six columns, in the order of kPhoneBookColumns.
    std::array<std::vector<Contact>, 6> columns;
    // The search field's text; a new, empty one with every load.
    std::shared_ptr<TextController> search;
    // The last page read into each column; empty before the first load.
    std::vector<int> pages;
    // Counts the loads: each one gives the columns new scroll positions at the top.
    int loads = 0;

    // Every published state is new to the page.
    bool operator==(const ContactsState &other) const { return identity == other.identity; }
    ContactsState copyWith(ContactListStatus next) const;
};

struct ContactsLoadRequested {};
struct ContactsSearchChanged { QString text; };
struct ContactsLoadMoreRequested { qint64 roleCode = 0; int column = 0; };
struct ContactAdded { Contact contact; };
struct ContactUpdated { Contact contact; int row = -1; qint64 roleCode = 0; };
struct ContactDeleteRequested { Contact contact; int row = -1; qint64 roleCode = 0; };

struct ContactsServices {
    LocalStore &hub;
    ApiSession &api;
    // The toasts; by default showToast (an error toast for the refusal).
    std::function<void(const QString &)> showError;

    static ContactsServices of(SessionManager &session);
};

// The phone-book page's state holder: six role columns, each paged from the store by
// itself while it is scrolled, one search over all of them, and the additions, edits
// and deletions of the contact rows.
class ContactsBloc : public Bloc<ContactsState> {
    Q_OBJECT
public:
    static constexpr QStringView kHasFilesText = u"این مخاطب هنوز تعدادی فایل دارد";
    static constexpr QStringView kErrorText = u"خطایی رخ داده است (کد 102)";
    // A column asks for its next page once less than this lies below what it shows.
    static constexpr int kLoadMoreExtent = 300;

    explicit ContactsBloc(ContactsServices services, QObject *parent = nullptr);

    // The scroll listener of a column: extentAfter is what lies below the visible part.
    void columnScrolled(int column, int extentAfter);
    bool hasMore(int column) const;

    // The trades whose files keep a contact of the role from being deleted; none for
    // a guard, whose files of every trade count.
    static std::optional<std::vector<qint64>> deleteCheckTrades(qint64 roleCode);

protected:
    void handlerFailed(const std::exception_ptr &error) override;

private:
    QCoro::Task<> onLoad(ContactsLoadRequested event);
    QCoro::Task<> onSearch(ContactsSearchChanged event);
    QCoro::Task<> onLoadMore(ContactsLoadMoreRequested event);
    QCoro::Task<> onAdded(ContactAdded event);
    QCoro::Task<> onUpdated(ContactUpdated event);
    QCoro::Task<> onDelete(ContactDeleteRequested event);

    std::array<std::vector<Contact>, 6> firstPages(const std::optional<QString> &search) const;
    quint64 remainingFiles(const Contact &contact, qint64 roleCode) const;

    ContactsServices m_services;
    std::array<bool, 6> m_hasMore{};
};

} // namespace dv

#include "services/contacts/PhoneBookLocalSource.h"

#include "services/contacts/ContactRoles.h"
#include "repositories/ContactRepository.h"
#include "repositories/FormCardRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/JsonFields.h"
#include "store/entities/File.h"
#include "store/entities/User.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The matches of a search the columns' first pages are taken from, by name: enough for the
// commonest roles, and on the order of what a column of a rare role needs.
constexpr quint64 kSearchedRows = 20 * PhoneBookLocalSource::kPageSize;

// The contacts that hold a role of the group a column lists.
Condition<Contact> rolesCondition(qint64 roleCode)
{
    const QStringList group = roleGroupOf(roleCode);
    auto roles = Contact_::typeList.containsElement(group.front());
    for (qsizetype i = 1; i < group.size(); ++i)
        roles = roles | Contact_::typeList.containsElement(group[i]);
    return roles;
}

// The contacts whose name or either mobile contains the search, digits made ASCII and letter
// case ignored.
Condition<Contact> searchCondition(const QString &search)
{
    const QString text = normaliseDigits(search);
    return Contact_::fullName.contains(text, Qt::CaseInsensitive) | Contact_::mobile.contains(text, Qt::CaseInsensitive)
           | Contact_::mobile2.contains(text, Qt::CaseInsensitive);
}

} // namespace

ContactRepository &PhoneBookLocalSource::contacts() const { return *ServiceLocator::get<ContactRepository>(m_hub); }

ObjectId PhoneBookLocalSource::accountId() const
{
    // Nobody signed in owns no contact: 0 matches none.
    const auto account = contacts().currentAccount();
    return account ? ObjectId(account->id) : ObjectId(0);
}

Contact PhoneBookLocalSource::upsertFromJson(const boost::json::object &record)
{
    return contacts().upsertFromJson(record);
}

bool PhoneBookLocalSource::removeContact(const QString &serverId, std::optional<qint64> roleCode)
{
    if (roleCode)
        contacts().removeRole(serverId, *roleCode);
    else
        contacts().removeByServerId(serverId);
    return true;
}

std::vector<Contact> PhoneBookLocalSource::queryContacts(qint64 roleCode, std::optional<int> page,
                                                         const std::optional<QString> &search) const
{
    auto condition = Contact_::userId.equals(accountId()) & rolesCondition(roleCode);
    // An empty search is none: a contact without a name or mobiles stays listed.
    if (search && !search->isEmpty())
        condition = condition & searchCondition(*search);
    auto query = contacts().box<Contact>().query(condition).order(Contact_::fullName).build();
    if (page) {
        query.offset(quint64(std::max(*page - 1, 0)) * kPageSize);
        query.limit(kPageSize);
    }
    return query.find();
}

std::array<std::vector<Contact>, kPhoneBookColumns.size()> PhoneBookLocalSource::firstPages(const std::optional<QString> &search) const
{
    std::array<std::vector<Contact>, kPhoneBookColumns.size()> columns;
    const bool searched = search && !search->isEmpty();
    auto box = contacts().box<Contact>();
    const ObjectId account = accountId();
    // One read transaction, so that the columns and the search's matches are of one moment.
    m_hub.store().read([&] {
        if (!searched) {
            for (std::size_t i = 0; i < columns.size(); ++i)
                columns[i] = queryContacts(kPhoneBookColumns[i].code, 1);
            return;
        }
        // The search tests every contact of the account, which no index answers: tested
        // once for every column here rather than once per column. The matches come by name,
        // as every column orders them, and each goes to the columns of its roles; a column
        // whose roles are too rare among the first of them to fill its page is read alone.
        std::array<QStringList, kPhoneBookColumns.size()> groups;
        for (std::size_t i = 0; i < groups.size(); ++i)
            groups[i] = roleGroupOf(kPhoneBookColumns[i].code);
        std::size_t full = 0;
        quint64 visited = 0;
        box.query(Contact_::userId.equals(account) & searchCondition(*search))
            .order(Contact_::fullName)
            .build()
            .limit(kSearchedRows)
            .read([&](const StoredRecord<Contact> &contact) {
                ++visited;
                if (full == columns.size())
                    return;
                const QStringList roles = contact.get(Contact_::typeList).value_or(QStringList());
                for (std::size_t i = 0; i < columns.size(); ++i) {
                    if (columns[i].size() == kPageSize
                        || std::none_of(groups[i].begin(), groups[i].end(), [&](const QString &role) { return roles.contains(role); }))
                        continue;
                    columns[i].push_back(contact.object());
                    if (columns[i].size() == kPageSize)
                        ++full;
                }
            });
        if (visited < kSearchedRows)
            return;   // every match was seen
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].size() < kPageSize)
                columns[i] = queryContacts(kPhoneBookColumns[i].code, 1, search);
        }
    });
    return columns;
}

std::vector<Contact> PhoneBookLocalSource::contactsOfType(qint64 roleCode) const
{
    return contacts()
        .box<Contact>()
        .query(Contact_::userId.equals(accountId()) & Contact_::typeList.containsElement(QString::number(roleCode)))
        .order(Contact_::fullName)
        .build()
        .find();
}

std::vector<ObjectId> PhoneBookLocalSource::contactIdsOfType(qint64 roleCode) const
{
    return contacts()
        .box<Contact>()
        .query(Contact_::userId.equals(accountId()) & Contact_::typeList.containsElement(QString::number(roleCode)))
        .order(Contact_::fullName)
        .build()
        .findIds();
}

std::optional<Contact> PhoneBookLocalSource::contactById(qint64 localId) const
{
    if (localId <= 0)
        return std::nullopt;
    return contacts().getById<Contact>(ObjectId(localId));
}

quint64 PhoneBookLocalSource::contactCount() const
{
    return contacts().box<Contact>().query(Contact_::userId.equals(accountId())).build().count();
}

std::vector<Contact> PhoneBookLocalSource::getContactsPage(int page, int size) const
{
    if (page < 0 || size <= 0)
        return {};
    auto query = contacts().box<Contact>().query(Contact_::userId.equals(accountId())).order(Contact_::fullName).build();
    query.offset(quint64(page) * quint64(size));
    query.limit(quint64(size));
    return query.find();
}

QString PhoneBookLocalSource::firstFilePropertyTitle(const Contact &contact) const
{
    if (contact.id <= 0)
        return QString();
    auto files = contacts().box<File>().query(File_::customerId.equals(ObjectId(contact.id))).order(File_::id).build();
    files.limit(1);
    const std::vector<File> first = files.find();
    if (first.empty())
        return QString();
    const auto toggle = ServiceLocator::get<FormCardRepository>(m_hub)->findToggle(first.front().propertyType, u"property"_s);
    return toggle ? toggle->title.value_or(QString()) : QString();
}

} // namespace dv

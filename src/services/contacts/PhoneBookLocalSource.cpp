#include "services/contacts/PhoneBookLocalSource.h"

#include "services/contacts/ContactRoles.h"
#include "repositories/ContactRepository.h"
#include "repositories/FormCardRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/JsonFields.h"
#include "store/entities/File.h"
#include "store/entities/User.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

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
    auto condition = Contact_::userId.equals(accountId());
    const QStringList group = roleGroupOf(roleCode);
    auto roles = Contact_::typeList.containsElement(group.front());
    for (qsizetype i = 1; i < group.size(); ++i)
        roles = roles | Contact_::typeList.containsElement(group[i]);
    condition = condition & roles;
    // An empty search is none: a contact without a name or mobiles stays listed.
    if (search && !search->isEmpty()) {
        const QString text = normaliseDigits(*search);
        condition = condition
            & (Contact_::fullName.contains(text, Qt::CaseInsensitive) | Contact_::mobile.contains(text, Qt::CaseInsensitive)
               | Contact_::mobile2.contains(text, Qt::CaseInsensitive));
    }
    auto query = contacts().box<Contact>().query(condition).order(Contact_::fullName).build();
    if (page) {
        query.offset(quint64(std::max(*page - 1, 0)) * kPageSize);
        query.limit(kPageSize);
    }
    return query.find();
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

/*
 * Turns server records into phone book rows and finds, changes or removes those rows.
 * contactFromJson reads a record and fills a contact without storing it; upsertFromJson runs it
 * inside a write transaction, stores the result and hands it to the name copies kept in files. The
 * search by number is bound to the current account, while search and removal by server id are not.
 */
#include "repositories/ContactRepository.h"

#include "repositories/FileNameCopies.h"
#include "server/JsonFields.h"
#include "store/entities/TradeTypes.h"

namespace json = boost::json;

namespace dv {

std::optional<Contact> ContactRepository::findByServerId(const QString &serverId) const
{
    return box<Contact>().query(Contact_::serverId.equals(serverId)).build().findFirst();
}

std::optional<Contact> ContactRepository::findByMobile(const std::optional<QString> &mobile) const
{
    const auto account = currentAccount();
    // With nobody signed in the search runs for owner 0, the same value contactFromJson gives a
    // contact in that case.
    const auto ofAccount = Contact_::userId.equals(account ? account->id : 0);
    if (!mobile)
        return box<Contact>().query(ofAccount & Contact_::mobile.isNull()).build().findFirst();
    return box<Contact>()
        .query(ofAccount & (Contact_::mobile.equals(*mobile) | Contact_::mobile2.equals(*mobile)))
        .build()
        .findFirst();
}

Contact ContactRepository::contactFromJson(const json::object &record) const
{
    // Every value is read before the store is, so a bad record costs no query.
    const QString serverId = jsonString(record, "_id");
    const auto gender = jsonIntOrNull(record, "gender");
    const auto fullName = jsonStringOrNull(record, "name_family");
    const auto mobile = jsonStringOrNull(record, "mobile_1");
    const auto mobile2 = jsonStringOrNull(record, "mobile_2");
    const auto phone = jsonStringOrNull(record, "phone_1");
    const auto phone2 = jsonStringOrNull(record, "phone_2");
    const auto address = jsonStringOrNull(record, "address");
    const auto job = jsonStringOrNull(record, "job");
    QStringList types;
    if (const json::array *list = jsonListOrNull(record, "type")) {
        for (const json::value &element : *list) {
            // A null entry is passed over; any other entry that is not an integer rejects the
            // whole record.
            if (element.is_null())
                continue;
            const auto code = integerOf(element);
            if (!code)
                throw JsonTypeError("an entry of the contact's \"type\" is not an integer");
            // An archived trade is the same role as its live trade.
            types.append(QString::number(liveTradeType(*code)));
        }
    }

    // Starting from the stored contact makes the later put an update of its row, not a second
    // contact with the same server id. The fields below are assigned even when the record holds
    // null, so a null clears the stored value.
    Contact contact = findByServerId(serverId).value_or(Contact{});
    contact.serverId = serverId;
    const auto account = currentAccount();
    contact.user.setTargetId(account ? account->id : 0);
    contact.gender = gender;
    contact.fullName = fullName;
    contact.mobile = mobile;
    contact.mobile2 = mobile2;
    contact.phone = phone;
    contact.phone2 = phone2;
    contact.address = address;
    contact.job = job;
    // Replaces the stored roles rather than adding to them; a null list in the record leaves an
    // empty list.
    contact.typeList = types;
    return contact;
}

Contact ContactRepository::upsertFromJson(const json::object &record)
{
    // A bad record raises before the put, and the transaction then stores nothing.
    return inWriteTransaction([&] {
        Contact contact = contactFromJson(record);
        put(contact);
        m_names->copyCustomer(contact);
        return contact;
    });
}

bool ContactRepository::removeByServerId(const QString &serverId)
{
    return box<Contact>().query(Contact_::serverId.equals(serverId)).build().remove() > 0;
}

void ContactRepository::removeRole(const QString &serverId, qint64 code)
{
    inWriteTransaction([&] {
        auto contact = findByServerId(serverId);
        if (!contact)
            return;
        QStringList roles = contact->typeList.value_or(QStringList());
        // Only the first equal entry goes: roles 1, 1, 2 with code 1 become 1, 2.
        const bool removed = roles.removeOne(QString::number(code));
        // A contact left without roles is shown nowhere and goes too.
        if (roles.isEmpty()) {
            removeById<Contact>(ObjectId(contact->id));
            return;
        }
        // A code the contact does not have causes no write while other roles remain.
        if (removed) {
            contact->typeList = roles;
            put(*contact);
        }
    });
}

} // namespace dv

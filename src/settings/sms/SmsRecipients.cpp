/*
 * Each change goes to the set and the list together, so both hold the same numbers; the set
 * decides whether there is anything to do, and the list alone carries the order. Bulk adding runs
 * through addLast, so an empty or repeated mobile is refused there too.
 */
#include "settings/sms/SmsRecipients.h"

#include "store/entities/Contact.h"

namespace dv {

void SmsRecipients::clear()
{
    m_numbers.clear();
    m_known.clear();
}

bool SmsRecipients::addFirst(const QString &number)
{
    if (number.isEmpty() || m_known.contains(number))
        return false;
    m_known.insert(number);
    m_numbers.prepend(number);
    return true;
}

bool SmsRecipients::addLast(const QString &number)
{
    if (number.isEmpty() || m_known.contains(number))
        return false;
    m_known.insert(number);
    m_numbers.append(number);
    return true;
}

qsizetype SmsRecipients::addMobilesOf(const std::vector<Contact> &contacts)
{
    qsizetype added = 0;
    m_known.reserve(m_known.size() + qsizetype(contacts.size()));
    for (const Contact &contact : contacts) {
        if (contact.mobile && addLast(*contact.mobile))
            ++added;
    }
    return added;
}

bool SmsRecipients::remove(const QString &number)
{
    // removeOne is enough because no number is ever listed twice.
    if (!m_known.remove(number))
        return false;
    m_numbers.removeOne(number);
    return true;
}

std::vector<qsizetype> SmsRecipients::matching(const QString &text) const
{
    // These are indexes into the list as it stands; addFirst and remove shift them.
    std::vector<qsizetype> places;
    places.reserve(std::size_t(m_numbers.size()));
    for (qsizetype i = 0; i < m_numbers.size(); ++i) {
        if (text.isEmpty() || m_numbers[i].contains(text))
            places.push_back(i);
    }
    return places;
}

} // namespace dv

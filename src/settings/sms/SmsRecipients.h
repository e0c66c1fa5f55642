#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace dv {

struct Contact;

// The numbers of a bulk sending, in order and without repeats: typed ones go first,
// a group's last. A set beside the list answers "already there" at once, so a group of
// thousands costs one look-up per number, not a walk of the list.
class SmsRecipients {
public:
    const QStringList &numbers() const { return m_numbers; }
    qsizetype size() const { return m_numbers.size(); }
    bool isEmpty() const { return m_numbers.isEmpty(); }
    bool contains(const QString &number) const { return m_known.contains(number); }

    void clear();
    // Nothing is trimmed or checked: the number goes as the user typed it.
    bool addFirst(const QString &number);
    bool addLast(const QString &number);
    // The contacts' mobiles in their order, each unless already listed (a contact without
    // a mobile adds nothing); how many were added.
    qsizetype addMobilesOf(const std::vector<Contact> &contacts);
    bool remove(const QString &number);

    // The places of the numbers that contain the text, in order; every place for the
    // empty text.
    std::vector<qsizetype> matching(const QString &text) const;

private:
    QStringList m_numbers;
    QSet<QString> m_known;
};

} // namespace dv

#include "services/outputs/VcfExporter.h"

#include "common/state/WorkerFuture.h"
#include "services/contacts/ContactRoles.h"
#include "services/contacts/PhoneBookLocalSource.h"
#include "platform/FolderReveal.h"
#include "platform/JalaliCalendar.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

const QString kLineEnd = u"\r\n"_s;

// Writes the text under a name of its own, then puts it in the file's place, so that
// an earlier export is never half replaced. False when any step failed; no part is left.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    const QString part = partPathOf(path);
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(part);
        return false;
    }
    return putInPlace(path);
}

} // namespace

QString VCard::escape(const QString &value)
{
    if (value.isEmpty())
        return value;
    QString text = value;
    text.replace(u'\\', u"\\\\"_s);
    text.replace(u"\r\n"_s, u"\\n"_s);
    text.replace(u'\r', u"\\n"_s);
    text.replace(u'\n', u"\\n"_s);
    text.replace(u',', u"\\,"_s);
    text.replace(u';', u"\\;"_s);
    return text;
}

VCard VCard::of(const Contact &contact, const QString &title)
{
    VCard card;
    // Split at every space: a double space makes an empty word.
    const QStringList words = contact.fullName ? contact.fullName->split(u' ') : QStringList();
    card.firstName = words.value(0);
    const QStringList roles = contact.typeList.value_or(QStringList());
    card.familyName = words.value(1) + u" - "_s + contactRoleLabel(roles.isEmpty() ? std::nullopt : std::optional(roles.front()))
        + u' ' + title + u" - دراونل"_s;
    if (contact.fullName)
        card.formattedName = *contact.fullName;
    else
        card.formattedName = card.firstName.isEmpty() ? card.familyName : card.firstName + u' ' + card.familyName;
    for (const auto &number : {contact.mobile, contact.mobile2}) {
        if (number)
            card.cellPhones << *number;
    }
    for (const auto &number : {contact.phone, contact.phone2}) {
        if (number)
            card.homePhones << *number;
    }
    return card;
}

QString VCard::format(const QDateTime &rev) const
{
    QString text;
    text += u"BEGIN:VCARD"_s + kLineEnd;
    text += u"VERSION:3.0"_s + kLineEnd;
    text += u"FN;CHARSET=UTF-8:"_s + escape(formattedName) + kLineEnd;
    text += u"N;CHARSET=UTF-8:"_s + escape(familyName) + u';' + escape(firstName) + u";;;"_s + kLineEnd;
    for (const QString &number : cellPhones)
        text += u"TEL;TYPE=CELL:"_s + escape(number) + kLineEnd;
    for (const QString &number : homePhones)
        text += u"TEL;TYPE=HOME,VOICE:"_s + escape(number) + kLineEnd;
    text += u"REV:"_s + rev.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + kLineEnd;
    text += u"END:VCARD"_s + kLineEnd;
    return text;
}

VcfExporter::VcfExporter(LocalStore &hub, QObject *parent) : FileExport(parent), m_hub(hub) {}

VcfExporter::~VcfExporter() = default;

QString VcfExporter::fileNameOf(const QDateTime &localTime) { return u"contacts_"_s + JalaliCalendar::fileStamp(localTime); }

void VcfExporter::fail(const ChangeCallback &onChange)
{
    m_status = ready;
    m_path.clear();
    showFailure();
    if (onChange)
        onChange(*this);
}

QCoro::Task<> VcfExporter::exportContacts(ChangeCallback onChange)
{
    if (m_status == running)
        co_return;
    QPointer self(this);
    startSlices();
    m_processed = 0;
    m_pages.clear();
    m_path.clear();
    std::vector<VCard> cards;
    QString path;
    try {
        const PhoneBookLocalSource book(m_hub);
        m_total = qint64(book.contactCount());
        m_status = running;
        if (onChange)
            onChange(*this);
        const std::optional<QString> folder = documentsFolder(u"dravonel");
        if (!folder) {
            fail(onChange);
            co_return;
        }
        path = *folder + fileNameOf(now()) + u".vcf"_s;
        for (int page = 0;; ++page) {
            // A page's read orders the whole book by name: it gets a slice of its own
            // rather than the end of a slice already spent on cards.
            if (!co_await endSlice())
                co_return;
            const std::vector<Contact> contacts = book.getContactsPage(page, kPageSize);
            m_pages.push_back(int(contacts.size()));
            for (const Contact &contact : contacts) {
                cards.push_back(VCard::of(contact, book.firstFilePropertyTitle(contact)));
                ++m_processed;
                if (onChange)
                    onChange(*this);
                if (!co_await endSliceIfDue())
                    co_return;
            }
            if (int(contacts.size()) < kPageSize)
                break;
        }
    } catch (const std::exception &) {
        // A store that cannot be read.
        if (self)
            fail(onChange);
        co_return;
    }
    noteSlice();
    const QDateTime rev = QDateTime::currentDateTime();
    // The cards are the worker's from here on; the file appears whole or not at all.
    // Named, not made inside the awaited expression: g++ 12 destroys those temporaries twice.
    QFuture<bool> writing = QtConcurrent::run([cards = std::move(cards), rev, path] {
        QString text;
        for (const VCard &card : cards)
            text += card.format(rev);
        return writeWhole(path, text.toUtf8());
    });
    QCoro::Task<std::optional<bool>> waiting = workerResult(std::move(writing));
    const std::optional<bool> written = co_await waiting;
    if (!self) {
        // The dialog closed while the file was written: the export leaves nothing.
        if (written.value_or(false))
            QFile::remove(path);
        co_return;
    }
    restartSlice();
    if (!written.value_or(false)) {
        fail(onChange);
        co_return;
    }
    m_path = path;
    m_status = done;
    if (onChange)
        onChange(*this);
}

bool VcfExporter::openFolder() const
{
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return false;
    return revealLocalFolder(m_path.left(m_path.lastIndexOf(u'/')));
}

} // namespace dv

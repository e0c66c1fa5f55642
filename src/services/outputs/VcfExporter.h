#pragma once

#include "services/outputs/FileExport.h"
#include "store/entities/Contact.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace dv {

class LocalStore;

// One person of the phone book as a vCard: the name's first word, its second word with
// the role and the first file's property type, the name as stored, and the numbers.
struct VCard {
    QString firstName;
    QString familyName;
    QString formattedName;
    QStringList cellPhones;
    QStringList homePhones;

    // title is the property type of the contact's first file.
    static VCard of(const Contact &contact, const QString &title);
    // The card's lines, each ending with CR LF; rev is when it is written.
    QString format(const QDateTime &rev) const;
    // A value as a card holds it: "\" doubled first, every line break "\n", "," and
    // ";" after a "\".
    static QString escape(const QString &value);
};

// Writes the signed-in account's phone book into one vCard file,
// Documents/dravonel/contacts_<Jalali date>_<hour>_<minute>.vcf.
//
// The export dialog makes one, starts exportContacts() while the status is ready,
// redraws its progress from processed() / total() on every change and, once done,
// shows the folder. The store is read a page at a time in short slices between which
// the interface runs; the text is made and written off the interface thread. The
// exporter may be destroyed at any time: a running export then stops and leaves no
// file behind.
class VcfExporter : public FileExport {
    Q_OBJECT
public:
    enum Status { ready = 0, running = 1, done = 2 };

    static constexpr QStringView kTitle = u"خروجی vcf از دفترچه تلفن دراونل";
    static constexpr QStringView kStartLabel = u"شروع عملیات";
    static constexpr QStringView kDoneLabel = u"خُب!";
    static constexpr int kPageSize = 100;

    explicit VcfExporter(LocalStore &hub, QObject *parent = nullptr);
    ~VcfExporter() override;

    using ChangeCallback = std::function<void(const VcfExporter &exporter)>;
    // The whole export. A folder that cannot be made or a file that cannot be written
    // shows kFailureText, leaves no file and returns to ready.
    QCoro::Task<> exportContacts(ChangeCallback onChange);
    // Shows the written file's folder; false when there is none.
    bool openFolder() const;

    int status() const { return m_status; }
    qint64 processed() const { return m_processed; }
    qint64 total() const { return m_total; }
    const QString &savedPath() const { return m_path; }
    // The sizes of the pages read by the last export, in order.
    const std::vector<int> &pagesRead() const { return m_pages; }

    // "contacts_" + Jalali year-month-day (4, 2 and 2 digits) + "_" + hour + "_" + minute.
    static QString fileNameOf(const QDateTime &localTime);

private:
    void fail(const ChangeCallback &onChange);

    LocalStore &m_hub;
    int m_status = ready;
    qint64 m_processed = 0;
    qint64 m_total = 0;
    QString m_path;
    std::vector<int> m_pages;
};

} // namespace dv

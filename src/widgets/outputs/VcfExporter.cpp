/*
 * Exports the contacts of the local store as one vCard file and builds the dialog that runs the
 * export. exportContacts is a coroutine that reads page by page on the caller's thread, pausing so
 * that the window stays responsive, then hands the finished cards to a worker that formats and
 * writes them. The status goes from ready to running to done, or back to ready through fail, and
 * the change callback redraws the panel from it. The exporter can be destroyed during a pause, so
 * its members are touched after one only when a QPointer shows it is still there.
 */
#include "widgets/outputs/VcfExporter.h"

#include "common/controls/ExportPanel.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/AppDialog.h"
#include "common/messages/AppToast.h"
#include "common/routing/DependencyScope.h"
#include "common/state/WorkerFuture.h"
#include "services/contacts/ContactRoles.h"
#include "services/contacts/PhoneBookLocalSource.h"
#include "services/files/FileViewModel.h"
#include "platform/FolderReveal.h"
#include "platform/JalaliCalendar.h"
#include "platform/KnownFolders.h"
#include "shell/SessionManager.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <QCoro/QCoroTimer>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace dv {

namespace {

// vCard lines end in CR LF on every platform. The file is opened without the text flag, so Qt
// leaves these bytes as they are.
const QString kLineEnd = u"\r\n"_s;

// Writes the text under a name of its own, then puts it in the file's place, so that
// an earlier export is never half replaced. False when any step failed; no part is left.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    const QString part = path + u".part"_s;
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // A full disk may show as a short write or only when the buffer is flushed, so both are tested
    // before the part may take the real name.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    // Closed before the remove or rename below, since Windows refuses both on an open file.
    file.close();
    if (!written) {
        QFile::remove(part);
        return false;
    }
    // QFile::rename does not overwrite, so an existing file has to go before the part can take its
    // name.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        QFile::remove(part);
        return false;
    }
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

// Escapes a value for a vCard line. The backslash goes first, because the later steps add
// backslashes of their own: "a,b" becomes "a\,b", but doubling afterwards would give "a\\,b" and
// leave the comma bare. CR LF goes before the single characters, so that one line break gives one
// "\n" and not two.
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
    // QStringList::value gives an empty text for a missing word. From the full name "A B C" the
    // first name is "A" and the family name starts with "B"; "C" is kept only in the formatted
    // name.
    card.firstName = words.value(0);
    const QStringList roles = contact.typeList.value_or(QStringList());
    card.familyName = words.value(1) + u" - "_s + contactRoleLabel(roles.isEmpty() ? std::nullopt : std::optional(roles.front()))
        + u' ' + title + u" - دراونل"_s;
    // Without a full name there is no first word either, so the family name, which carries the
    // role and the title, stands in.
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
    // N has five parts split by semicolons: family, given, additional, prefix and suffix. The
    // separators stay outside escape so that they keep their meaning, and the last three parts are
    // left empty.
    text += u"N;CHARSET=UTF-8:"_s + escape(familyName) + u';' + escape(firstName) + u";;;"_s + kLineEnd;
    for (const QString &number : cellPhones)
        text += u"TEL;TYPE=CELL:"_s + escape(number) + kLineEnd;
    for (const QString &number : homePhones)
        text += u"TEL;TYPE=HOME,VOICE:"_s + escape(number) + kLineEnd;
    text += u"REV:"_s + rev.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + kLineEnd;
    text += u"END:VCARD"_s + kLineEnd;
    return text;
}

VcfExporter::VcfExporter(LocalStore &hub, QObject *parent)
    : QObject(parent), m_hub(hub), m_now([] { return QDateTime::currentDateTime(); })
{
    m_showMessage = [](const QString &text) { showToast(text, true); };
}

VcfExporter::~VcfExporter() = default;

QString VcfExporter::fileNameOf(const QDateTime &localTime) { return u"contacts_"_s + JalaliCalendar::fileStamp(localTime); }

// Puts the exporter back to ready and forgets the path before the callback runs, since the
// callback draws from that state: the start button returns and the export can be tried again.
void VcfExporter::fail(const ChangeCallback &onChange)
{
    m_status = ready;
    m_path.clear();
    if (m_showMessage)
        m_showMessage(kFailureText.toString());
    if (onChange)
        onChange(*this);
}

// Gives the event loop a turn once the current stretch of work has used its budget. False means
// the exporter was destroyed during the pause, and the caller has to leave without touching a
// member. The clock restarts after the pause, so waiting is not counted as work.
QCoro::Task<bool> VcfExporter::endSliceIfDue()
{
    if (m_slice.elapsed() < kSliceBudgetMs)
        co_return true;
    m_longestSliceMs = std::max(m_longestSliceMs, m_slice.elapsed());
    QPointer self(this);
    co_await QCoro::sleepFor(0ms);
    if (!self)
        co_return false;
    m_slice.restart();
    co_return true;
}

// The callback is taken by value, so the coroutine keeps its own copy across the pauses. A call
// during a running export returns at once and its callback is dropped.
QCoro::Task<> VcfExporter::exportContacts(ChangeCallback onChange)
{
    if (m_status == running)
        co_return;
    QPointer self(this);
    m_slice.start();
    m_processed = 0;
    m_pages.clear();
    m_path.clear();
    std::vector<VCard> cards;
    QString path;
    try {
        const PhoneBookLocalSource book(m_hub);
        // Counted before the first page is read, so that the progress has its total from the first
        // redraw on.
        m_total = qint64(book.contactCount());
        m_status = running;
        if (onChange)
            onChange(*this);
        const QString folder = KnownFolders::documents() + u"/dravonel/"_s;
        if (!QDir().mkpath(folder)) {
            fail(onChange);
            co_return;
        }
        path = folder + fileNameOf(m_now()) + u".vcf"_s;
        for (int page = 0;; ++page) {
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
            // A page shorter than kPageSize is the last one. When the count is an exact multiple,
            // one more page is read and comes back empty, which ends the loop.
            if (int(contacts.size()) < kPageSize)
                break;
        }
    } catch (const std::exception &) {
        // A store that cannot be read.
        if (self)
            fail(onChange);
        co_return;
    }
    // The last stretch of reading ends here and not in endSliceIfDue, so it is measured
    // separately.
    m_longestSliceMs = std::max(m_longestSliceMs, m_slice.elapsed());
    // Taken once, so the cards of one file share the same REV time.
    const QDateTime rev = QDateTime::currentDateTime();
    // The cards are the worker's from here on; the file appears whole or not at all.
    // Named, not made inside the awaited expression: g++ 12 destroys those temporaries twice.
    QFuture<bool> writing = QtConcurrent::run([cards = std::move(cards), rev, path] {
        // Works on captured values alone and uses no member, so the exporter may be destroyed
        // while this runs.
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
    m_slice.restart();
    // A missing result counts as a failed write.
    if (!written.value_or(false)) {
        fail(onChange);
        co_return;
    }
    // Path and status are set before the callback, which draws from them.
    m_path = path;
    m_status = done;
    if (onChange)
        onChange(*this);
}

// False when nothing has been exported or the file is gone by now. The folder is the path up to
// its last slash: "/a/b.vcf" gives "/a".
bool VcfExporter::openFolder() const
{
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return false;
    return revealLocalFolder(m_path.left(m_path.lastIndexOf(u'/')));
}

namespace {

// The dialog's body as the export stands: its start button, its progress, or "خُب!".
void drawPanel(ExportPanel *panel, VcfExporter *exporter)
{
    switch (exporter->status()) {
    case VcfExporter::ready:
        // The returned task is not awaited: a QCoro task starts at once and goes on by itself
        // after the button's handler has returned.
        panel->showReady({{.label = VcfExporter::kStartLabel.toString(), .run = [panel, exporter] {
                               exporter->exportContacts([panel, exporter](const VcfExporter &) { drawPanel(panel, exporter); });
                           }}});
        break;
    case VcfExporter::running: panel->showRunning(exporter->processed(), exporter->total()); break;
    case VcfExporter::done:
        // The dialog stays open: the folder may be shown again.
        panel->showDone({.label = VcfExporter::kDoneLabel.toString(), .run = [exporter] { exporter->openFolder(); }});
        break;
    }
}

} // namespace

ExportPanel *VcfExporter::makePanel(LocalStore &hub, QWidget *parent)
{
    auto *panel = new ExportPanel(AppGlobals::assetsDirectory() + u"/lottie/anim_excel.json"_s, &formatDecimal, parent);
    // The panel owns the exporter: closing the dialog stops a running export.
    auto *exporter = new VcfExporter(hub, panel);
    exporter->setObjectName(u"vcfExporter"_s);
    drawPanel(panel, exporter);
    return panel;
}

AppDialog *VcfExporter::open(QWidget *context)
{
    auto *session = DependencyScope::find<SessionManager>(context);
    if (!session)
        return nullptr;
    return openFor(session->store(), context);
}

AppDialog *VcfExporter::openFor(LocalStore &hub, QWidget *context)
{
    AppDialogOptions dialog;
    dialog.width = 550;
    dialog.title = kTitle.toString();
    dialog.icon = HeaderIcon{AppIcon::mdi(u"accountArrowRight"_s), 25, PaletteSlot::accent};
    dialog.showSearch = false;
    dialog.showClose = true;
    dialog.barrierDismissible = true;
    // The hub is captured by reference, so the store has to outlive the dialog.
    dialog.body = BodyBuilder([&hub](QWidget *parent, const Redraw &) -> QWidget * { return makePanel(hub, parent); });
    return AppDialog::present(dialog, context);
}

} // namespace dv

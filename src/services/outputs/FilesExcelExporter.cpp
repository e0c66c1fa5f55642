/*
 * Writes the account's files, or its phone book, into an xlsx workbook while the interface keeps
 * running. Both exports count their records, then hand a Run and a writer function to one shared
 * ending. The writer fills the workbook in memory, in short slices; a worker then encodes it into
 * a part file, which is renamed when whole. The Run lives in the frame of the coroutine that
 * started the export, so leaving early frees the workbook and removes the part. The exporter may
 * vanish during a wait, so that is checked before its members are used again.
 */
#include "services/outputs/FilesExcelExporter.h"

#include "common/state/WorkerFuture.h"
#include "common/text/NumberTexts.h"
#include "services/contacts/ContactRoles.h"
#include "services/contacts/PhoneBookLocalSource.h"
#include "platform/FileOpener.h"
#include "platform/JalaliCalendar.h"
#include "repositories/FormCardRepository.h"
#include "repositories/ServiceLocator.h"
#include "services/files/FileFormTexts.h"
#include "services/files/FileLabels.h"
#include "services/files/FileViewModel.h"
#include "shell/SessionManager.h"
#include "store/LocalStore.h"
#include "store/entities/Contact.h"
#include "store/entities/File.h"
#include "store/entities/FormCard.h"
#include "store/entities/TradeTypes.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The longest text a cell takes.
constexpr qsizetype kMaxCellText = 32767;
// Files read from the store at once.
constexpr size_t kReadBatch = 64;

// Inputs of the customer and guard groups, and the address. Without the right to sensitive
// information their cells stay empty, though their columns still stand in the header.
bool isSensitiveInput(const FormInput &input)
{
    const QString group = input.parentKey.value_or(QString());
    return group == u"customer" || group == u"guard" || input.key.value_or(QString()) == u"address";
}

// Second numbers are passed over both in the header and in the rows of the files workbook; the two
// loops have to agree on this.
bool isSecondNumber(const FormInput &input)
{
    const QString key = input.key.value_or(QString());
    return key == u"mobile_2" || key == u"phone_2";
}

// One sheet as it grows: its header's labels by column and its last row, so that a
// second property type of the same name goes on below the first.
struct SheetColumns {
    // Owned by the workbook, and gone once that is closed or freed.
    lxw_worksheet *sheet = nullptr;
    QHash<QString, lxw_col_t> columns;
    lxw_col_t nextColumn = 0;
    // Row 0 is the header, so the first file of a sheet goes to row 1.
    lxw_row_t lastRow = 0;
};

// The cut counts UTF-16 units: a text of 40000 keeps its first 32767. The library refuses a longer
// string, which would leave the cell empty.
void writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, const QString &text)
{
    const QByteArray utf8 = text.left(kMaxCellText).toUtf8();
    worksheet_write_string(sheet, row, column, utf8.constData(), nullptr);
}

// The label's column, written into the header when the sheet has none yet.
void addHeaderLabel(SheetColumns &sheet, const QString &label)
{
    // A label met again keeps its first column, also when another property type adds to the same
    // sheet.
    if (sheet.columns.contains(label))
        return;
    sheet.columns.insert(label, sheet.nextColumn);
    writeText(sheet.sheet, 0, sheet.nextColumn, label);
    ++sheet.nextColumn;
}

} // namespace

// The state of one export, passed by reference to the writer and the ending. The coroutine that
// holds it awaits them directly, so the references stay valid across their waits.
struct FilesExcelExporter::Run {
    ~Run()
    {
        // An export that did not finish leaves neither a workbook in memory nor a file.
        if (workbook)
            lxw_workbook_free(workbook);
        // Empty until the name is known, and again after the rename.
        if (!tempPath.isEmpty())
            QFile::remove(tempPath);
    }

    // Owned here until finish() hands it to the worker.
    lxw_workbook *workbook = nullptr;
    QString path;
    QString tempPath;
    ObjectId account = 0;
    // Set when only one agent's files are exported; unset means those of the whole account.
    std::optional<ObjectId> onlyAgent;
    bool showRegistrar = false;
    bool sensitiveInfo = false;
    std::vector<FormToggle> propertyTypes;
    // By lower-case name: the workbook tells sheet names apart without case.
    std::map<QString, SheetColumns> sheets;
    // The form cards by trade and property type, read once per pair instead of once per file.
    std::map<std::pair<qint64, qint64>, std::vector<FormCard>> cards;
    // An empty name is kept too, so an agent whose user is missing is looked up only once.
    QHash<ObjectId, QString> agentNames;
};

FilesExcelExporter::FilesExcelExporter(LocalStore &hub, AccessRights rights, QObject *parent)
    : FileExport(parent), m_hub(hub), m_rights(std::move(rights))
{
}

std::unique_ptr<FilesExcelExporter> FilesExcelExporter::forSession(SessionManager &session)
{
    return std::make_unique<FilesExcelExporter>(session.store(), AccessRights::ofCurrentUser(session.store()));
}

QString FilesExcelExporter::workbookName(const QDateTime &localTime)
{
    return u"files_"_s + JalaliCalendar::fileStamp(localTime);
}

// Makes a sheet name the workbook accepts. For type 7, the title "'a/b'" becomes "a_b", and a
// blank title becomes "7". Different titles can end up equal, for instance after the cut to the
// longest length; writeWorkbook then puts them on one sheet.
QString FilesExcelExporter::sheetNameOf(const QString &title, qint64 propertyType)
{
    QString name = title;
    for (QChar &c : name) {
        if (QStringView(u"[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            c = u'_';
    }
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    name = name.left(LXW_SHEETNAME_MAX);
    // Done after the cut, which can bring an inner apostrophe to the end.
    while (name.endsWith(u'\''))
        name.chop(1);
    if (name.trimmed().isEmpty())
        return QString::number(propertyType);
    return name;
}

// The common end of a failed export. Status and path are reset before the callback, which thus
// sees an exporter ready for another start; the Run's destructor clears up the workbook and the
// part.
void FilesExcelExporter::fail(const ChangeCallback &onChange)
{
    m_status = idle;
    m_savedPath.reset();
    showFailure();
    if (onChange)
        onChange(*this);
}

QCoro::Task<> FilesExcelExporter::exportFiles(ChangeCallback onChange)
{
    // A call during a running export ends here without any callback.
    if (m_status == exporting)
        co_return;
    startSlices();
    Run run;
    m_doneCount = 0;
    m_totalCount = 0;
    m_savedPath.reset();
    // Exporting from the start: the dialog offers no second start while the files are counted.
    m_status = exporting;
    if (onChange)
        onChange(*this);
    try {
        const auto owner = m_rights.accountOwner();
        run.account = owner ? ObjectId(owner->id) : 0;
        // A manager gets the files of every agent; anyone else only those under their own id, or
        // under 0 when no user is known.
        if (!m_rights.isManager())
            run.onlyAgent = m_rights.user() ? ObjectId(m_rights.user()->id) : 0;
        run.showRegistrar = m_rights.isMainAccount() && m_rights.hasAgents();
        run.sensitiveInfo = m_rights.hasSensitiveInfoAccess();
        // One sheet per type once, even if the store held a type twice.
        QSet<qint64> seen;
        for (FormToggle &toggle : ServiceLocator::get<FormCardRepository>(m_hub)->togglesByKey(u"property"_s)) {
            if (!seen.contains(toggle.key.value_or(0))) {
                seen.insert(toggle.key.value_or(0));
                run.propertyTypes.push_back(std::move(toggle));
            }
        }
        // The total is what the sheets will hold, so that the bar ends full for every role.
        auto files = m_hub.store().box<File>();
        for (const FormToggle &type : run.propertyTypes) {
            // The same condition as in writeWorkbook: change both together, or the total no longer
            // matches the rows.
            auto condition = File_::userId.equals(run.account) & File_::propertyType.equals(type.key.value_or(0));
            if (run.onlyAgent)
                condition = condition & File_::agentId.equals(*run.onlyAgent);
            m_totalCount += qint64(files.query(condition).build().count());
            // False means the exporter is gone, so not even a failure may be reported through it.
            if (!co_await endSliceIfDue())
                co_return;
        }
    } catch (const std::exception &) {
        fail(onChange);
        co_return;
    }
    // This second call brings the total, which was still 0 at the first.
    if (onChange)
        onChange(*this);

    co_await writeAndFinish(run, workbookName(now()), &FilesExcelExporter::writeWorkbook, onChange);
}

// The writer returns false for a failure and also when the exporter went meanwhile. The guarded
// pointer is therefore checked before the result, and only a living exporter shows the failure.
QCoro::Task<> FilesExcelExporter::writeAndFinish(Run &run, QString name, Writer write, const ChangeCallback &onChange)
{
    QPointer self(this);
    const std::optional<QString> folder = documentsFolder(u"files");
    if (!folder) {
        fail(onChange);
        co_return;
    }
    run.path = *folder + name + u".xlsx"_s;
    // Written aside and renamed when whole: an export that fails leaves no broken file
    // under the name the dialog would open.
    run.tempPath = partPathOf(run.path);
    const bool written = co_await (this->*write)(run, onChange);
    if (!self)
        co_return;
    if (!written) {
        fail(onChange);
        co_return;
    }
    co_await finish(run, onChange);
}

QCoro::Task<> FilesExcelExporter::finish(Run &run, const ChangeCallback &onChange)
{
    QPointer self(this);
    // Encoding the whole workbook takes far longer than a frame: a worker does it. The
    // workbook is the worker's from here on.
    lxw_workbook *workbook = std::exchange(run.workbook, nullptr);
    // workbook_close frees the workbook even when it fails, so run.workbook must already be null
    // here, or the Run would free it a second time.
    const std::optional<int> closed =
        co_await workerResult(QtConcurrent::run([workbook] { return int(workbook_close(workbook)); }));
    // Returning is enough: the Run still removes the part file.
    if (!self)
        co_return;
    restartSlice();
    if (!closed || *closed != LXW_NO_ERROR) {
        // A workbook that could not be closed takes the earlier one of its name with it.
        QFile::remove(run.path);
        fail(onChange);
        co_return;
    }
    if (!putInPlace(run.path)) {
        fail(onChange);
        co_return;
    }
    // The part now bears its final name, so the Run has nothing left to remove.
    run.tempPath.clear();
    // The last slice ends without a yield and would otherwise go uncounted.
    noteSlice();
    // Path and status are set before the callback, so openWorkbook() already works from inside it.
    m_savedPath = run.path;
    m_status = finished;
    if (onChange)
        onChange(*this);
}

QString FilesExcelExporter::phoneBookName(const QDateTime &localTime)
{
    return u"contacts_"_s + JalaliCalendar::fileStamp(localTime);
}

// In the order of the cells that writePhoneBook fills, columns 0 to 6; a title moved here needs
// its value moved there.
const QStringList &FilesExcelExporter::phoneBookColumnTitles()
{
    static const QStringList titles{u"نام و نام خانوادگی"_s, u"تلفن همراه"_s, u"شماره ثابت"_s, u"شماره همراه 2"_s,
                                    u"شماره ثابت 2"_s, u"شغل"_s, u"آدرس"_s};
    return titles;
}

QCoro::Task<> FilesExcelExporter::exportPhoneBook(ChangeCallback onChange)
{
    if (m_status == exporting)
        co_return;
    startSlices();
    Run run;
    m_doneCount = 0;
    m_savedPath.reset();
    try {
        // Counted without any wait, so no second start can slip in before the status is set below.
        m_totalCount = qint64(PhoneBookLocalSource(m_hub).contactCount());
    } catch (const std::exception &) {
        fail(onChange);
        co_return;
    }
    m_status = exporting;
    if (onChange)
        onChange(*this);
    co_await writeAndFinish(run, phoneBookName(now()), &FilesExcelExporter::writePhoneBook, onChange);
}

// Fills one sheet per role with a header and a row for each contact found. It works in memory; the
// workbook reaches the disk as a whole when finish() closes it.
QCoro::Task<bool> FilesExcelExporter::writePhoneBook(Run &run, const ChangeCallback &onChange)
{
    lxw_workbook_options options{};
    // Lets the output grow beyond the 4 GB limit of the plain zip format.
    options.use_zip64 = LXW_TRUE;
    const QByteArray tempName = QFile::encodeName(run.tempPath);
    run.workbook = workbook_new_opt(tempName.constData(), &options);
    if (!run.workbook)
        co_return false;
    // A new workbook of the spreadsheet programs starts with one empty sheet; it stays.
    if (!workbook_add_worksheet(run.workbook, "Sheet1"))
        co_return false;
    lxw_format *text = workbook_add_format(run.workbook);
    // The text format keeps a phone number as text when its cell is edited later, so a leading
    // zero is not lost.
    format_set_num_format(text, "@");
    // A text cell, also for an absent value: the writer leaves an empty string out, so
    // that cell is a blank one in the text format.
    const auto cell = [text](lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, const QString &value) {
        if (value.isEmpty()) {
            worksheet_write_blank(sheet, row, column, text);
            return;
        }
        const QByteArray utf8 = value.left(kMaxCellText).toUtf8();
        worksheet_write_string(sheet, row, column, utf8.constData(), text);
    };
    try {
        const PhoneBookLocalSource book(m_hub);
        auto contacts = m_hub.store().box<Contact>();
        for (const PhoneBookColumn &role : kPhoneBookColumns) {
            lxw_worksheet *sheet = workbook_add_worksheet(run.workbook, role.title.toString().toUtf8().constData());
            // The library returns null for a name it does not accept or that is already used; that
            // fails the whole export.
            if (!sheet)
                co_return false;
            const QStringList &titles = phoneBookColumnTitles();
            for (qsizetype c = 0; c < titles.size(); ++c)
                cell(sheet, 0, lxw_col_t(c), titles[c]);
            // The role's ids are ordered by name in one read, which gets a slice of its own;
            // the contacts are then read a few at a time, so that no slice waits for a
            // whole role's records.
            if (!co_await endSlice())
                co_return false;
            const std::vector<ObjectId> ids = book.contactIdsOfType(role.code);
            lxw_row_t row = 0;
            for (size_t next = 0; next < ids.size();) {
                // With 150 ids the three reads cover positions 0 to 63, 64 to 127 and 128 to 149.
                const size_t end = std::min(ids.size(), next + kReadBatch);
                for (const std::optional<Contact> &read :
                     contacts.getMany({ids.begin() + qsizetype(next), ids.begin() + qsizetype(end)})) {
                    // A contact deleted since the ids were read takes no row, so the sheet shows
                    // no gap.
                    if (!read)
                        continue;
                    ++row;
                    cell(sheet, row, 0, read->fullName.value_or(QString()));
                    cell(sheet, row, 1, read->mobile.value_or(QString()));
                    cell(sheet, row, 2, read->phone.value_or(QString()));
                    cell(sheet, row, 3, read->mobile2.value_or(QString()));
                    cell(sheet, row, 4, read->phone2.value_or(QString()));
                    cell(sheet, row, 5, read->job.value_or(QString()));
                    cell(sheet, row, 6, read->address.value_or(QString()));
                    ++m_doneCount;
                    if (onChange)
                        onChange(*this);
                }
                next = end;
                if (!co_await endSliceIfDue())
                    co_return false;
            }
            worksheet_right_to_left(sheet);
        }
    } catch (const std::exception &) {
        // The sheets filled so far go with the workbook, which the Run frees.
        co_return false;
    }
    co_return true;
}

// Works through the property types one by one: the header is settled first from the type's form
// cards, then each file's values are placed by looking up the column of their label.
QCoro::Task<bool> FilesExcelExporter::writeWorkbook(Run &run, const ChangeCallback &onChange)
{
    QPointer self(this);
    lxw_workbook_options options{};
    options.use_zip64 = LXW_TRUE;
    const QByteArray tempName = QFile::encodeName(run.tempPath);
    run.workbook = workbook_new_opt(tempName.constData(), &options);
    if (!run.workbook)
        co_return false;

    try {
        FormCardRepository &cards = *ServiceLocator::get<FormCardRepository>(m_hub);
        auto files = m_hub.store().box<File>();
        auto formCards = m_hub.store().box<FormCard>();
        for (const FormToggle &type : run.propertyTypes) {
            const qint64 code = type.key.value_or(0);
            const QString name = sheetNameOf(type.title.value_or(QString()), code);
            // Names differing only in case share an entry. The reference to it stays valid over
            // the waits and later insertions, since a std::map does not move its elements.
            auto [found, isNew] = run.sheets.try_emplace(name.toLower());
            SheetColumns &sheet = found->second;
            if (isNew) {
                sheet.sheet = workbook_add_worksheet(run.workbook, name.toUtf8().constData());
                if (!sheet.sheet)
                    co_return false;
                // Added first on a new sheet, these labels take columns 0 to 2 and the registrar
                // column 3; the rows below rely on those fixed numbers.
                addHeaderLabel(sheet, u"کد فایل"_s);
                addHeaderLabel(sheet, u"تاریخ"_s);
                addHeaderLabel(sheet, u"نوع معامله"_s);
                if (run.showRegistrar)
                    addHeaderLabel(sheet, kRegistrarLabel.toString());
            }

            // The input columns, by position across the input cards of every trade of the
            // type, so that inputs of one label share one column.
            std::vector<std::vector<std::shared_ptr<FormInput>>> inputCards;
            std::vector<qint64> cardTrades;
            for (const FormCard &card : formCards.query(FormCard_::propertyType.equals(code)).build().find()) {
                if (card.title && !card.title->isEmpty())
                    continue;
                inputCards.push_back(card.inputs.items());
                cardTrades.push_back(card.tradeType.value_or(0));
            }
            size_t positions = 0;
            for (const auto &inputs : inputCards)
                positions = std::max(positions, inputs.size());
            // Goes by position first and by card second. Cards with the labels A, B and A, C, D
            // give the columns A, B, C, D: A is shared, and B and C, both second on their cards,
            // stand side by side.
            for (size_t p = 0; p < positions; ++p) {
                for (size_t c = 0; c < inputCards.size(); ++c) {
                    if (p >= inputCards[c].size() || isSecondNumber(*inputCards[c][p]))
                        continue;
                    addHeaderLabel(sheet, formInputTitleForTrade(*inputCards[c][p], cardTrades[c]));
                }
            }
            // Added for every type, so the rows can look these two up without a check; a missing
            // label would yield column 0 and overwrite the file's code.
            addHeaderLabel(sheet, kFeaturesLabel.toString());
            addHeaderLabel(sheet, kDescriptionLabel.toString());

            auto condition = File_::userId.equals(run.account) & File_::propertyType.equals(code);
            if (run.onlyAgent)
                condition = condition & File_::agentId.equals(*run.onlyAgent);
            // Read a few at a time, so that no slice waits for a whole type's files.
            const std::vector<ObjectId> ids = files.query(condition).build().findIds();
            std::vector<File> batch;
            // The second condition lets the last batch be worked off after next has reached the
            // end.
            for (size_t next = 0; next < ids.size() || !batch.empty();) {
                if (batch.empty()) {
                    const size_t end = std::min(ids.size(), next + kReadBatch);
                    for (std::optional<File> &read : files.getMany({ids.begin() + qsizetype(next), ids.begin() + qsizetype(end)})) {
                        if (read)
                            batch.push_back(std::move(*read));
                    }
                    // Files are taken from the back, so the batch is reversed to keep the order of
                    // the ids: 1, 2, 3 is held as 3, 2, 1.
                    std::reverse(batch.begin(), batch.end());
                    next = end;
                    // None of these files exists any more; the next batch is tried, or the loop
                    // ends.
                    if (batch.empty())
                        continue;
                }
                File file = std::move(batch.back());
                batch.pop_back();
                // Taken before the cards are looked up, so a file without cards leaves a blank row
                // and still counts as done.
                const lxw_row_t row = ++sheet.lastRow;
                const FileViewModel view(std::move(file));
                const File &shown = view.file();
                auto cached = run.cards.find({liveTradeType(shown.tradeType), code});
                if (cached == run.cards.end())
                    cached = run.cards.emplace(std::pair(liveTradeType(shown.tradeType), code),
                                               cards.cardsForTrade(shown.tradeType, code)).first;
                const std::vector<FormCard> &fileCards = cached->second;
                if (!fileCards.empty()) {
                    writeText(sheet.sheet, row, 0, view.autoCode());
                    writeText(sheet.sheet, row, 1, formatJalaliDate(shown.date > 0 ? std::optional(shown.date) : std::nullopt));
                    writeText(sheet.sheet, row, 2, tradeTypeLabel(shown.tradeType));
                    if (run.showRegistrar) {
                        QString registrar = kManagerText.toString();
                        // An id of 0 means no agent is set, and the manager's text stays.
                        if (const ObjectId agent = shown.agent.targetId()) {
                            auto known = run.agentNames.find(agent);
                            if (known == run.agentNames.end()) {
                                const auto user = shown.agent.target();
                                known = run.agentNames.insert(agent, user ? user->fullName.value_or(QString()) : QString());
                            }
                            registrar = *known;
                        }
                        writeText(sheet.sheet, row, 3, registrar);
                    }
                    // The first card supplies the inputs; the toggles of the cards after it are
                    // gathered below as features.
                    for (const auto &input : fileCards.front().inputs.items()) {
                        if (isSecondNumber(*input) || (!run.sensitiveInfo && isSensitiveInput(*input)))
                            continue;
                        // District names are stored in one text with a separator between them:
                        // "A#,#,#,#B" is written as "A B".
                        const QString value = input->parentKey.value_or(QString()).contains(u"district")
                            ? shown.districtNames.value_or(QString()).replace(u"#,#,#,#"_s, u" "_s)
                            : view.valueOfInput(*input);
                        if (value.isEmpty())
                            continue;
                        // The label is built by the same function as in the header, with the
                        // file's own trade. A value whose label has no column there is left out.
                        const auto column = sheet.columns.constFind(formInputTitleForTrade(*input, shown.tradeType));
                        if (column != sheet.columns.constEnd())
                            writeText(sheet.sheet, row, *column, value);
                    }
                    QStringList features;
                    for (size_t c = 1; c < fileCards.size(); ++c) {
                        for (const auto &toggle : fileCards[c].toggles.items()) {
                            // A toggle counts as set when the view gives any text for it; two set
                            // ones are written as "a , b".
                            if (!view.valueOfField(*toggle).isEmpty())
                                features.append(formToggleTitleForTrade(*toggle, shown.tradeType));
                        }
                    }
                    if (!features.isEmpty())
                        writeText(sheet.sheet, row, sheet.columns.value(kFeaturesLabel.toString()), features.join(u" , "_s));
                    writeText(sheet.sheet, row, sheet.columns.value(kDescriptionLabel.toString()), view.description());
                }
                ++m_doneCount;
                if (onChange)
                    onChange(*this);
                // Checked between files only, so a row is never left half written during a wait.
                if (!co_await endSliceIfDue())
                    co_return false;
            }
            worksheet_right_to_left(sheet.sheet);
        }
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

// A new export clears the path at its start and a failed one leaves none, so neither can open the
// workbook of an earlier run.
bool FilesExcelExporter::openWorkbook() const
{
    // Only what this export wrote, and only while it is there.
    if (m_status != finished || !m_savedPath || !QFileInfo(*m_savedPath).isFile())
        return false;
    return openLocalFile(*m_savedPath);
}

} // namespace dv

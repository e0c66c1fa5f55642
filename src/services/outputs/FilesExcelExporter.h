#pragma once

#include "repositories/AccessRights.h"
#include "services/outputs/FileExport.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace dv {

class LocalStore;
class SessionManager;

// Writes every property file the signed-in user may see into one workbook, a right-to-
// left sheet per property type whose columns follow the form structure, under
// Documents/files/files_<Jalali date>_<hour>_<minute>.xlsx; or the phone book, a sheet
// per role, under Documents/files/contacts_<Jalali date>_<hour>_<minute>.xlsx.
//
// The export dialog makes one with forSession(), starts exportFiles() while status()
// is idle, redraws its progress from doneCount() / totalCount() on every change and,
// once finished, opens savedPath(). Rows are written in short slices between which the
// interface runs; the workbook is encoded off the interface thread. The exporter may
// be destroyed at any time: a running export then stops and leaves no file behind.
class FilesExcelExporter : public FileExport {
    Q_OBJECT
public:
    enum Status { idle = 0, exporting = 1, finished = 2 };

    static constexpr QStringView kRegistrarLabel = u"ثبت کننده";
    static constexpr QStringView kFeaturesLabel = u"ویژگی ها";
    static constexpr QStringView kDescriptionLabel = u"توضیحات";
    static constexpr QStringView kManagerText = u"مدیر";
    static constexpr QStringView kDialogTitle = u"خروجی اکسل فایلها";
    static constexpr QStringView kFilesLabel = u"خروجی اکسل فایلها";
    static constexpr QStringView kPhoneBookLabel = u"خروجی اکسل تلفن ها";
    static constexpr QStringView kOpenLabel = u"مشاهده فایل اکسل";

    FilesExcelExporter(LocalStore &hub, AccessRights rights, QObject *parent = nullptr);
    // Over the session's store, with the signed-in user's rights.
    static std::unique_ptr<FilesExcelExporter> forSession(SessionManager &session);

    // Called after every change: the status, and each file written.
    using ChangeCallback = std::function<void(const FilesExcelExporter &exporter)>;
    // The whole export. A failure (a store that cannot be read, a workbook that cannot
    // be written) shows kFailureText, leaves no file and returns to idle.
    QCoro::Task<> exportFiles(ChangeCallback onChange);
    // The phone book: an empty "Sheet1", then one right-to-left sheet per role with a
    // row per contact holding it (a contact of two roles counts twice). Fails as
    // exportFiles does.
    QCoro::Task<> exportPhoneBook(ChangeCallback onChange);
    // Opens the written workbook with the system's program; false when there is none.
    bool openWorkbook() const;

    int status() const { return m_status; }
    qint64 doneCount() const { return m_doneCount; }
    qint64 totalCount() const { return m_totalCount; }
    const std::optional<QString> &savedPath() const { return m_savedPath; }

    // "files_" + Jalali year-month-day (4, 2 and 2 digits) + "_" + hour + "_" + minute.
    static QString workbookName(const QDateTime &localTime);
    // The same with "contacts_".
    static QString phoneBookName(const QDateTime &localTime);
    // The titles of a phone-book sheet's columns A to G.
    static const QStringList &phoneBookColumnTitles();
    // A name the workbook accepts for a sheet: no []:*?/\, no apostrophe at either end,
    // at most 31 characters; the type code when nothing is left.
    static QString sheetNameOf(const QString &title, qint64 propertyType);

private:
    struct Run;
    QCoro::Task<bool> writeWorkbook(Run &run, const ChangeCallback &onChange);
    QCoro::Task<bool> writePhoneBook(Run &run, const ChangeCallback &onChange);
    // Encodes the workbook off the interface thread and puts it under its name.
    QCoro::Task<> finish(Run &run, const ChangeCallback &onChange);
    using Writer = QCoro::Task<bool> (FilesExcelExporter::*)(Run &run, const ChangeCallback &onChange);
    // Documents/files/<name>.xlsx written by write, then finished; a failure on the way
    // fails the export.
    QCoro::Task<> writeAndFinish(Run &run, QString name, Writer write, const ChangeCallback &onChange);
    void fail(const ChangeCallback &onChange);

    LocalStore &m_hub;
    AccessRights m_rights;
    int m_status = idle;
    qint64 m_doneCount = 0;
    qint64 m_totalCount = 0;
    std::optional<QString> m_savedPath;
};

} // namespace dv

/*
 * Keeps the copied names in property files in step with the contacts, hashtags and districts they
 * come from. Each refresh queries the files that refer to the changed row, edits them in memory
 * and writes them back with one putMany. Titles sit in one text, each followed by a separator, and
 * replaceNameEntry rewrites that text by whole entries. The old title passed in must be the one
 * the copies hold, or no entry matches.
 */
#include "repositories/FileNameCopies.h"

#include "repositories/FileSearchQueryBuilder.h"

namespace dv {

bool fitsNameCopies(const QString &title)
{
    const QString separator = kNameSeparator.toString();
    // The first separator in the joined text must be the one just added, at index title.size().
    // Were the separator "--", the title "a-" would give "a---", where it is found at 1 and not at
    // 2, so the title is refused.
    return QString(title + separator).indexOf(separator) == title.size();
}

QString replaceNameEntry(const QString &names, const QString &title, const std::optional<QString> &replacement)
{
    // Entry by entry, so that a title that merely ends with the old one stays as it is.
    const QString separator = kNameSeparator.toString();
    QString out;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = names.indexOf(separator, start);
        if (end < 0) {
            // What follows the last separator is not an entry and is kept as it is, even if it
            // equals the title. With | as separator, replacing A by C turns "A|BA|" into "C|BA|";
            // without a replacement it becomes "BA|".
            out += names.mid(start);
            break;
        }
        const QString entry = names.mid(start, end - start);
        if (entry != title)
            out += entry + separator;
        else if (replacement)
            out += *replacement + separator;
        start = end + separator.size();
    }
    return out;
}

void FileNameCopies::copyCustomer(const Contact &contact)
{
    // With id 0 the query below would select the files whose customerId is 0 and give them this
    // contact's name.
    if (contact.id == 0)
        return;
    auto files = box<File>().query(File_::customerId.equals(contact.id)).build().find();
    for (File &file : files) {
        file.customerName = contact.fullName;
        file.customerMobile = contact.mobile;
    }
    putMany(files);
}

void FileNameCopies::renameHashtag(const QString &serverId, const QString &oldTitle,
                                   const std::optional<QString> &newTitle)
{
    renameEntry(File_::hashtags, &File::hashtags, &File::hashtagNames, serverId, oldTitle, newTitle);
}

void FileNameCopies::renameDistrict(const QString &serverId, const QString &oldTitle,
                                    const std::optional<QString> &newTitle)
{
    renameEntry(File_::districts, &File::districts, &File::districtNames, serverId, oldTitle, newTitle);
}

void FileNameCopies::replaceDistrict(const District &from, const District &to)
{
    const QString fromId = from.serverId.value_or(QString());
    const QString toId = to.serverId.value_or(QString());
    auto files = box<File>().query(File_::districts.containsElement(fromId)).build().find();
    for (File &file : files) {
        // The id is exchanged at its index and the title within its entry, so both lists keep
        // their order.
        if (file.districts) {
            const qsizetype at = file.districts->indexOf(fromId);
            if (at >= 0)
                (*file.districts)[at] = toId;
        }
        if (file.districtNames)
            file.districtNames = replaceNameEntry(*file.districtNames, from.title.value_or(QString()),
                                                  to.title.value_or(QString()));
    }
    putMany(files);
}

// Shared by hashtags and districts: idsProperty selects the files, while the two member pointers
// name the id list and the names text to edit. The three must belong to the same kind, or titles
// would be changed in files chosen by other ids.
void FileNameCopies::renameEntry(const StringListProperty<File> &idsProperty, std::optional<QStringList> File::*ids,
                                 std::optional<QString> File::*names, const QString &serverId,
                                 const QString &oldTitle, const std::optional<QString> &newTitle)
{
    auto files = box<File>().query(idsProperty.containsElement(serverId)).build().find();
    for (File &file : files) {
        if (file.*names)
            file.*names = replaceNameEntry(*(file.*names), oldTitle, newTitle);
        // The id goes only when there is no new title; a rename leaves it, since the server id
        // stays the same.
        if (!newTitle && file.*ids)
            (file.*ids)->removeOne(serverId);
    }
    putMany(files);
}

} // namespace dv

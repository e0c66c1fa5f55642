#pragma once

#include "store/LocalRepository.h"
#include "store/entities/Contact.h"
#include "store/entities/District.h"
#include "store/entities/File.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

// The names that property files keep copies of: their customer's name and mobile and the
// titles of their hashtags and districts. Contacts, hashtags and districts refresh the
// copies here when they change, so none of them needs the file repository.
class FileNameCopies : public LocalRepository {
public:
    using LocalRepository::LocalRepository;

    // Copies the contact's name and mobile into every file of which it is the customer.
    void copyCustomer(const Contact &contact);
    // Replaces the hashtag's old title by the new one in the files that carry it; without a
    // new title the hashtag is taken out of them.
    void renameHashtag(const QString &serverId, const QString &oldTitle, const std::optional<QString> &newTitle);
    // The same for a district and the files that lie in it.
    void renameDistrict(const QString &serverId, const QString &oldTitle, const std::optional<QString> &newTitle);
    // Every file in the district from lies in the district to instead: the id and the
    // title are replaced where they stood.
    void replaceDistrict(const District &from, const District &to);

private:
    void renameEntry(const StringListProperty<File> &idsProperty, std::optional<QStringList> File::*ids,
                     std::optional<QString> File::*names, const QString &serverId, const QString &oldTitle,
                     const std::optional<QString> &newTitle);
};

// Whether a title can stand in a names text: one that holds the separator, or ends so that
// the separator after it is found early, would split its entry and never be renamed again.
bool fitsNameCopies(const QString &title);

// The names text with every entry (a title and the separator after it) equal to title
// replaced by replacement followed by the separator, or removed when replacement is none.
QString replaceNameEntry(const QString &names, const QString &title, const std::optional<QString> &replacement);

} // namespace dv

#pragma once

#include "repositories/FilterCriterion.h"
#include "store/entities/File.h"
#include "store/entities/FileInfo.h"

#include "objectdb/Condition.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace dv {

class LocalRepository;

// A search over the stored property files: a condition on the file and conditions on its
// FileInfo row, each of which the row must meet (a file without the row meets none).
struct FileSearchQuery {
    Condition<File> condition;
    std::vector<Condition<FileInfo>> infoConditions;

    // The file condition with every FileInfo condition linked through the info relation.
    Condition<File> linked() const;
};

// The one place where filter criteria, a trade type and a property type become a query on
// the files, with the visibility rules of the signed-in user: the account's own files,
// no drafts, nothing from the recycle bin, and for anyone but the managers no private
// file of another agent. Every value goes into the condition as typed data.
class FileSearchQueryBuilder {
public:
    explicit FileSearchQueryBuilder(const LocalRepository &repository) : m_repository(repository) {}

    // A trade or property type of 0 or less, or none, selects every type. Reads users,
    // contacts, cities, districts and hashtags; writes nothing.
    FileSearchQuery build(std::optional<qint64> tradeType, std::optional<qint64> propertyType,
                          const std::vector<FilterCriterion> &criteria) const;

private:
    const LocalRepository &m_repository;
};

// The free-text condition of the search box: the text (its Persian and Arabic-Indic digits
// made ASCII) in the hashtag or district names, the address, the description or the
// customer's name or mobile; a number also finds the file of that code.
Condition<File> fileQuickSearchCondition(const QString &text);

// True when the text reads as an integer or a decimal number: ASCII digits, an optional
// sign and at most one point.
bool isNumericText(const QString &text);

// Splits a list of ids joined by the separator "#,#,#,#"; empty parts are dropped.
QStringList splitIdList(const QString &joined);

inline constexpr QStringView kNameSeparator = u"#,#,#,#";

} // namespace dv

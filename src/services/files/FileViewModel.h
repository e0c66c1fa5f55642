#pragma once

#include "store/entities/Enumerations.h"
#include "store/entities/File.h"

#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <memory>
#include <optional>

namespace dv {

struct Contact;
struct FileNote;
struct FormInput;
struct FormToggle;

// The one way in which screens read a property file: the detail values that the form
// structure names by key and group, as display texts, the amounts and a few tests.
// Copies share the wrapped File, so a change made through one (a seen mark, a cached
// count) is seen by every list or page that holds the same file.
class FileViewModel {
public:
    // Over a new File with the entity's defaults.
    FileViewModel();
    explicit FileViewModel(File file);
    explicit FileViewModel(std::shared_ptr<File> file);

    const File &file() const { return *m_file; }
    File &file() { return *m_file; }

    std::optional<MatchTagType> matchStatus() const { return m_matchStatus; }
    void setMatchStatus(std::optional<MatchTagType> status) { m_matchStatus = status; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

    // Both files carry the same server id, or neither has one. Lists find a re-read file
    // in their entries by it.
    bool hasSameServerId(const FileViewModel &other) const { return m_file->serverId == other.m_file->serverId; }

    // A numeric key names a toggle ("true" when on, else ""); any other key a detail,
    // "" when it is not set.
    QString detailValue(const QString &key, const QString &group) const;
    // Whether the toggle group.key is on; the answer is kept on the File for good.
    bool toggleValue(const QString &key, const QString &group) const;
    // The detail's text, none when it is not set or the pair names no detail.
    std::optional<QString> namedDetailValue(const QString &key, const QString &group) const;
    // The input's text; customer and guard inputs read the file's contact.
    QString valueOfInput(const FormInput &input) const;
    QString valueOfField(const FormInput &input) const;
    QString valueOfField(const FormToggle &toggle) const;

    QString autoCode() const;
    QString manualCode() const;
    QString description() const;
    QString address() const;
    QString buildYear() const;
    QString floorNumber() const;
    QString roomCount() const;
    QString floorSpace() const;
    QString landArea() const;
    QString buildingArea() const;
    // The area that describes the property best: the building of an apartment or an
    // office, the floor space of a shop, the land of anything else.
    QString mainArea() const;
    // The grant and the interest of a partnership, else the two prices.
    QString firstAmount() const;
    QString secondAmount() const;
    QString firstAmountLabel() const;
    QString secondAmountLabel() const;
    QString cityTitle() const;
    // The district titles, each followed by one blank.
    QString districtNames() const;
    // The districts, and for offers with showAddress the address after " - ".
    QString locationText(bool showAddress) const;
    bool isPinnedBy(const QString &userServerId) const;

    // ---- the form's writers. Nothing is stored: a draft save or a registration does.
    // Writes the typed text into the field the (group, key) pair names; a pair that names
    // no field changes nothing. Numbers that do not read as one empty the field (the auto
    // code becomes 0). Detail groups attach their record, a new one when the file has none.
    void setField(const QString &key, const QString &group, const QString &text);
    void setInputValue(const FormInput &input, const QString &text);
    // How setField keeps the value of an input: as text, a whole number or a decimal.
    enum class FieldNumber { none, whole, decimal };
    static FieldNumber numberKindOf(const QString &key, const QString &group);
    // Turns the option group.key on or off in the file's toggles.
    void setToggle(const FormToggle &toggle, bool selected);
    void setCustomer(const Contact &contact);

    // The file as a record map, keys in a fixed order (local ids for the relations).
    boost::json::object toJson() const;

private:
    std::shared_ptr<File> m_file;
    std::optional<MatchTagType> m_matchStatus;
    bool m_selected = false;
};

// The note's record map: id, created_date and message_type always, the rest when set.
boost::json::object fileNoteToJson(const FileNote &note);

// Value equality of the compared objects.
template <class A, class B>
bool valuesEqual(const A &a, const B &b)
{
    return a == b;
}

// The fourth of the file model's predicates, isNumericText, is the search's own
// (repositories/FileSearchQueryBuilder.h).
// Two decimals with the trailing zeros and a bare point dropped: 12.5 → "12.5", 12.0 → "12".
QString formatDecimal(double value);
std::optional<double> tryParseDouble(const QString &text);

} // namespace dv

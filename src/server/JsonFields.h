#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

#include <optional>
#include <stdexcept>
#include <string_view>

class QRegularExpression;

namespace dv {

// A JSON value that is missing or not of the type its reader requires.
class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Persian (U+06F0..U+06F9) and Arabic-Indic (U+0660..U+0669) digits become ASCII
// digits; every other character, separators included, stays as it is.
QString normaliseDigits(const QString &text);

// The object written as JSON, its digits normalised, and read back: keys and texts
// change, numbers and flags do not. Keys that become equal collapse, the later wins.
boost::json::object decodeJsonNormalisingDigits(const boost::json::object &object);

// Conversions of texts at the JSON edge.
QString toQString(const boost::json::string &text);
boost::json::string toJsonString(const QString &text);
boost::json::value toJsonValue(const std::optional<QString> &text);

// Typed readers. The required ones raise JsonTypeError for
// an absent key, a null or a value of another type; the optional ones give nothing for
// an absent key or a null and raise for a value of another type. They never convert
// between types: the mappers let the error reach their caller.
QString jsonString(const boost::json::object &object, std::string_view key);
// Only a true integer that fits: a text, a real (even 5.0) or a flag is a type error.
qint64 jsonInt(const boost::json::object &object, std::string_view key);
std::optional<QString> jsonStringOrNull(const boost::json::object &object, std::string_view key);
// For records whose fields may hold anything: a text, or nothing when the key is missing or
// holds another type; it never raises.
std::optional<QString> jsonStringIfText(const boost::json::object &object, std::string_view key);
std::optional<qint64> jsonIntOrNull(const boost::json::object &object, std::string_view key);
bool jsonBool(const boost::json::object &object, std::string_view key);
std::optional<bool> jsonBoolOrNull(const boost::json::object &object, std::string_view key);
// The object readers hand out the object inside the given one, not a copy; null
// stands for nothing.
const boost::json::object &jsonMap(const boost::json::object &object, std::string_view key);
const boost::json::object *jsonMapOrNull(const boost::json::object &object, std::string_view key);
const boost::json::array *jsonListOrNull(const boost::json::object &object, std::string_view key);
std::optional<QStringList> jsonStringListOrNull(const boost::json::object &object, std::string_view key);

// The integer of a JSON value, or nothing when it is not an integer that fits.
std::optional<qint64> integerOf(const boost::json::value &value);

// The last segment of a path or address, backslashes read as slashes; a query or a
// fragment stays part of it.
QString fileNameOfPath(const QString &path);

// "[+-]?((\d+(\.\d*)?)|(\.\d+))": the allow-filter of number fields, built once.
const QRegularExpression &numberInputPattern();

} // namespace dv

/*
 * Reads typed fields out of parsed JSON objects and converts texts and digits between Qt and
 * Boost.JSON. The readers share one path: a lookup that treats an absent key and a null alike, a
 * strict type check, then either the value or a JsonTypeError naming the key. The tolerant text
 * reader alone skips the raising. Nothing is cached apart from one compiled pattern, and object
 * and list readers return references or pointers into the caller's object, which must outlive
 * them.
 */
#include "JsonFields.h"

#include <QtCore/QRegularExpression>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <limits>
#include <string>

namespace json = boost::json;

namespace dv {

namespace {

JsonTypeError typeError(std::string_view key, const char *expected)
{
    std::string text = "JSON field \"";
    text.append(key);
    text.append("\" is not ");
    text.append(expected);
    return JsonTypeError(text);
}

// The result points into the object, so it is valid only until that object is changed or
// destroyed.
const json::value *find(const json::object &object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->value().is_null())
        return nullptr;
    return &it->value();
}

// An absent key or a null raises the same error text as a wrong type, since the caller names the
// expected type up front.
const json::value &require(const json::object &object, std::string_view key, const char *expected)
{
    const json::value *value = find(object, key);
    if (!value)
        throw typeError(key, expected);
    return *value;
}

} // namespace

QString normaliseDigits(const QString &text)
{
    QString result = text;
    // Both digit ranges lie in the basic plane, so looking at single UTF-16 units is enough and a
    // surrogate half never matches. U+06F5 minus U+06F0 is 5, which gives '5'. The loop writes to
    // the copy, leaving the argument as it was.
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
    }
    return result;
}

json::object decodeJsonNormalisingDigits(const json::object &object)
{
    std::string text = json::serialize(object);
    // In UTF-8 every such digit is the two bytes DB B0..B9 or D9 A0..A9; a lead byte is
    // never a continuation byte, so the pairs cannot be parts of other characters.
    std::string normalised;
    // A digit shrinks from two bytes to one and everything else is copied, so the result never
    // outgrows this reservation.
    normalised.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The last byte has no successor to look at and falls through to the plain copy.
        if (i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            // U+06F5 is DB B5 in UTF-8: B5 minus B0 is 5, so '5' is written and the extra
            // increment skips the second byte.
            if (lead == 0xDB && next >= 0xB0 && next <= 0xB9) {
                normalised.push_back(static_cast<char>('0' + (next - 0xB0)));
                ++i;
                continue;
            }
            if (lead == 0xD9 && next >= 0xA0 && next <= 0xA9) {
                normalised.push_back(static_cast<char>('0' + (next - 0xA0)));
                ++i;
                continue;
            }
        }
        normalised.push_back(text[i]);
    }
    // ASCII digits need no escaping inside a JSON text, so the replacement leaves the syntax
    // intact. This overload of parse throws when it fails.
    json::value decoded = json::parse(normalised);
    if (!decoded.is_object())
        throw typeError("", "an object");
    return std::move(decoded.as_object());
}

QString toQString(const json::string &text)
{
    // The length is passed explicitly, so a text with an embedded NUL is not cut short there.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

json::string toJsonString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return json::string(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

json::value toJsonValue(const std::optional<QString> &text)
{
    // Nothing becomes a JSON null, while a present but empty text stays an empty JSON string.
    if (!text)
        return nullptr;
    return toJsonString(*text);
}

std::optional<qint64> integerOf(const json::value &value)
{
    if (value.is_int64())
        return value.get_int64();
    // The Boost parser uses the unsigned kind for integers above the signed maximum, while values
    // built in code may be unsigned and small. 7 held as unsigned passes; 9223372036854775808 is
    // one too large and gives nothing instead of wrapping to a negative number.
    if (value.is_uint64() && value.get_uint64() <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
        return static_cast<qint64>(value.get_uint64());
    return std::nullopt;
}

QString jsonString(const json::object &object, std::string_view key)
{
    const json::value &value = require(object, key, "a text");
    if (!value.is_string())
        throw typeError(key, "a text");
    return toQString(value.get_string());
}

std::optional<QString> jsonStringIfText(const json::object &object, std::string_view key)
{
    // A null needs no test of its own here, because it fails the text check like any other type.
    const json::value *value = object.if_contains(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return toQString(value->get_string());
}

std::optional<QString> jsonStringOrNull(const json::object &object, std::string_view key)
{
    const json::value *value = find(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw typeError(key, "a text");
    return toQString(value->get_string());
}

qint64 jsonInt(const json::object &object, std::string_view key)
{
    const json::value &value = require(object, key, "an integer");
    const auto number = integerOf(value);
    if (!number)
        throw typeError(key, "an integer");
    return *number;
}

std::optional<qint64> jsonIntOrNull(const json::object &object, std::string_view key)
{
    const json::value *value = find(object, key);
    if (!value)
        return std::nullopt;
    // A present value that is no fitting integer raises instead of giving nothing, so the caller
    // can tell a malformed field from a missing one.
    const auto number = integerOf(*value);
    if (!number)
        throw typeError(key, "an integer");
    return number;
}

bool jsonBool(const json::object &object, std::string_view key)
{
    const json::value &value = require(object, key, "a flag");
    if (!value.is_bool())
        throw typeError(key, "a flag");
    return value.get_bool();
}

std::optional<bool> jsonBoolOrNull(const json::object &object, std::string_view key)
{
    const json::value *value = find(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_bool())
        throw typeError(key, "a flag");
    return value->get_bool();
}

const json::object &jsonMap(const json::object &object, std::string_view key)
{
    const json::value &value = require(object, key, "an object");
    if (!value.is_object())
        throw typeError(key, "an object");
    return value.get_object();
}

const json::object *jsonMapOrNull(const json::object &object, std::string_view key)
{
    const json::value *value = find(object, key);
    if (!value)
        return nullptr;
    if (!value->is_object())
        throw typeError(key, "an object");
    return &value->get_object();
}

const json::array *jsonListOrNull(const json::object &object, std::string_view key)
{
    const json::value *value = find(object, key);
    if (!value)
        return nullptr;
    if (!value->is_array())
        throw typeError(key, "a list");
    return &value->get_array();
}

// An empty list gives an empty QStringList, which differs from the nothing of an absent key. A
// single element that is not a text, a null included, rejects the whole list.
std::optional<QStringList> jsonStringListOrNull(const json::object &object, std::string_view key)
{
    const json::array *list = jsonListOrNull(object, key);
    if (!list)
        return std::nullopt;
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(list->size()));
    for (const json::value &element : *list) {
        if (!element.is_string())
            throw typeError(key, "a list of texts");
        texts.append(toQString(element.get_string()));
    }
    return texts;
}

QString fileNameOfPath(const QString &path)
{
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and returns the whole text.
    // "a\b.txt" gives "b.txt", and a path ending in a slash gives an empty name.
    return slashed.mid(slashed.lastIndexOf(QLatin1Char('/')) + 1);
}

const QRegularExpression &numberInputPattern()
{
    // The pattern has no anchors: "12." and ".5" match whole, but a plain search also finds the 12
    // in "a12b", so a caller that wants the entire input checked must anchor the match.
    static const QRegularExpression pattern(QStringLiteral("[+-]?((\\d+(\\.\\d*)?)|(\\.\\d+))"));
    return pattern;
}

} // namespace dv

#pragma once

#include "repositories/FilterCriterion.h"
#include "server/JsonFields.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <optional>
#include <string_view>
#include <vector>

// The JSON of the property-file feature: route arguments and request bodies.
namespace dv::filejson {

boost::json::array textsToJson(const QStringList &texts);

// The value under the key, only when it is set.
template <class Number>
void putIfSet(boost::json::object &out, std::string_view key, const std::optional<Number> &value)
{
    if (value)
        out[key] = *value;
}

inline void putIfSet(boost::json::object &out, std::string_view key, const std::optional<QString> &value)
{
    if (value)
        out[key] = toJsonString(*value);
}

inline void putIfSet(boost::json::object &out, std::string_view key, const std::optional<QStringList> &value)
{
    if (value)
        out[key] = textsToJson(*value);
}

// The required list under "filters"; raises JsonTypeError when it or a criterion is broken.
std::vector<FilterCriterion> criteriaOf(const boost::json::object &json);
// The JSON object of a text, none for a text that is no JSON object.
std::optional<boost::json::object> objectOfText(const QString &text);

// The record of a JSON text, by the record's own fromJson; none for any other text.
template <class Record>
std::optional<Record> recordOfText(const QString &text)
{
    const auto json = objectOfText(text);
    return json ? Record::fromJson(*json) : std::nullopt;
}

} // namespace dv::filejson

#pragma once

#include "repositories/FilterCriterion.h"
#include "server/JsonFields.h"

#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <optional>
#include <string_view>
#include <vector>

// Reading and writing the JSON of the list and details route arguments.
namespace dv::listjson {

inline void putIfSet(boost::json::object &out, std::string_view key, const std::optional<qint64> &value)
{
    if (value)
        out[key] = *value;
}

inline void putIfSet(boost::json::object &out, std::string_view key, const std::optional<QString> &value)
{
    if (value)
        out[key] = toJsonString(*value);
}

// The required list under "filters"; raises JsonTypeError when it or a criterion is broken.
std::vector<FilterCriterion> criteriaOf(const boost::json::object &json);
// The JSON object of a text, none for a text that is no JSON object.
std::optional<boost::json::object> objectOfText(const QString &text);

} // namespace dv::listjson

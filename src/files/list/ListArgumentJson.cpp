/*
 * Turns the text of route arguments into JSON and reads the filter criteria out of it, reporting
 * unreadable text as an empty result but missing filters as an exception.
 */
#include "files/list/ListArgumentJson.h"

#include <boost/json/parse.hpp>

namespace json = boost::json;

namespace dv::listjson {

std::vector<FilterCriterion> criteriaOf(const json::object &json)
{
    const json::array *list = jsonListOrNull(json, "filters");
    if (!list)
        throw JsonTypeError("the list arguments have no filters");
    return FilterCriterion::listFromJson(*list);
}

std::optional<json::object> objectOfText(const QString &text)
{
    boost::system::error_code error;
    const QByteArray utf8 = text.toUtf8();
    // The view points into utf8, so that array must stay a named local until parsing ends.
    json::value value = json::parse(json::string_view(utf8.constData(), std::size_t(utf8.size())), error);
    if (error || !value.is_object())
        return std::nullopt;
    return std::move(value.as_object());
}

} // namespace dv::listjson

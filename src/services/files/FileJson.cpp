/*
 * Converts between texts and JSON for the file routes: string lists become arrays, the filters
 * come out as criteria, and a text that does not parse to an object yields none instead of an
 * exception.
 */
#include "services/files/FileJson.h"

#include <boost/json/parse.hpp>

namespace json = boost::json;

namespace dv::filejson {

json::array textsToJson(const QStringList &texts)
{
    json::array out;
    out.reserve(std::size_t(texts.size()));
    for (const QString &text : texts)
        out.push_back(toJsonString(text));
    return out;
}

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
    // The parser is given a view into these bytes, so they need a name that keeps them alive
    // during the call.
    const QByteArray utf8 = text.toUtf8();
    json::value value = json::parse(json::string_view(utf8.constData(), std::size_t(utf8.size())), error);
    if (error || !value.is_object())
        return std::nullopt;
    return std::move(value.as_object());
}

} // namespace dv::filejson

#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <boost/json/fwd.hpp>

#include <optional>

namespace dv {

// The keys under which routes take their argument.
inline constexpr const char16_t *kRouteQueryKey = u"query";        // JSON text of the page's argument record
inline constexpr const char16_t *kRouteParamsKey = u"params";      // JSON text of a FileListQuery
inline constexpr const char16_t *kRouteShelvesIdKey = u"shelves_id";
inline constexpr const char16_t *kRouteImagePathKey = u"image_path";
inline constexpr const char16_t *kRouteFileIdKey = u"fileId";

// Route arguments: text keys to values, usually one entry, written into the query
// string of the route's location as text.
using RouteArguments = QVariantMap;

// A JSON value as text, keys in the order they were put in.
QString jsonText(const boost::json::value &value);

// {"query": the record's JSON text}; with no record the text "{}".
RouteArguments queryArguments(const boost::json::object &record);
RouteArguments emptyQueryArguments();
// {"params": the JSON text of the file list's request}.
RouteArguments paramsArguments(const boost::json::object &fileListQuery);
RouteArguments shelvesIdArguments(qint64 shelvesId);
RouteArguments imagePathArguments(const QString &path);
// The file's server id, or the empty text when it has none.
RouteArguments fileIdArguments(const QString &serverId);

// The location of a route path with its arguments, URL-encoded so that the receiving
// route gets back exactly the text that was put in. No arguments give no query.
QString routeLocation(const QString &path, const RouteArguments &arguments = {});

// One argument read back from a location; none when it is missing.
std::optional<QString> routeArgument(const QString &location, const QString &key);
// The JSON object under a key; none when it is missing or is not a JSON object.
std::optional<boost::json::object> routeJsonArgument(const QString &location, const QString &key);

} // namespace dv

/*
 * Packs a route's arguments into the query of its location and reads them back. The small builders
 * each make a map with one entry, routeLocation writes such a map as encoded text, and
 * routeArgument and routeJsonArgument undo that on the receiving side.
 */
#include "common/routing/RouteArguments.h"

#include <QtCore/QUrl>

#include <boost/json.hpp>

namespace dv {

namespace {

QString argumentText(const QVariant &value)
{
    return value.toString();
}

// Every character that has a meaning in a query is encoded, so that "&", "=", "+",
// "#" and "%" inside a JSON text come back unchanged.
QString encodeComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString jsonText(const boost::json::value &value)
{
    const std::string text = boost::json::serialize(value);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

RouteArguments queryArguments(const boost::json::object &record)
{
    return {{QString::fromUtf16(kRouteQueryKey), jsonText(record)}};
}

RouteArguments emptyQueryArguments()
{
    return {{QString::fromUtf16(kRouteQueryKey), QStringLiteral("{}")}};
}

RouteArguments paramsArguments(const boost::json::object &fileListQuery)
{
    return {{QString::fromUtf16(kRouteParamsKey), jsonText(fileListQuery)}};
}

RouteArguments shelvesIdArguments(qint64 shelvesId)
{
    return {{QString::fromUtf16(kRouteShelvesIdKey), QString::number(shelvesId)}};
}

RouteArguments imagePathArguments(const QString &path)
{
    return {{QString::fromUtf16(kRouteImagePathKey), path}};
}

RouteArguments fileIdArguments(const QString &serverId)
{
    return {{QString::fromUtf16(kRouteFileIdKey), serverId}};
}

QString routeLocation(const QString &path, const RouteArguments &arguments)
{
    // An empty map adds no "?" either. Path "/a" with "query" set to "{}" becomes
    // "/a?query=%7B%7D".
    if (arguments.isEmpty())
        return path;
    QString query;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        if (!query.isEmpty())
            query += u'&';
        query += encodeComponent(it.key()) + u'=' + encodeComponent(argumentText(it.value()));
    }
    return path + u'?' + query;
}

std::optional<QString> routeArgument(const QString &location, const QString &key)
{
    // The first "?" ends the path; one inside an encoded value is written as "%3F" and cannot be
    // mistaken for it.
    const qsizetype mark = location.indexOf(u'?');
    if (mark < 0)
        return std::nullopt;
    const QStringView query = QStringView(location).mid(mark + 1);
    for (const QStringView pair : query.split(u'&')) {
        const qsizetype equals = pair.indexOf(u'=');
        const QStringView name = equals < 0 ? pair : pair.left(equals);
        // The name is decoded before it is compared, as keys are encoded too. When a key occurs
        // twice, the first one wins.
        if (QUrl::fromPercentEncoding(name.toLatin1()) != key)
            continue;
        // A key without "=" counts as present with an empty text, which differs from the nullopt
        // of a missing key.
        return equals < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(equals + 1).toLatin1());
    }
    return std::nullopt;
}

std::optional<boost::json::object> routeJsonArgument(const QString &location, const QString &key)
{
    const std::optional<QString> text = routeArgument(location, key);
    if (!text)
        return std::nullopt;
    boost::system::error_code error;
    const QByteArray utf8 = text->toUtf8();
    // With the error code passed in, malformed text is reported there and not thrown. Empty text
    // fails to parse, and "[1]" parses but is refused below because it is no object.
    boost::json::value value = boost::json::parse(std::string_view(utf8.constData(), size_t(utf8.size())), error);
    if (error || !value.is_object())
        return std::nullopt;
    return std::move(value.as_object());
}

} // namespace dv

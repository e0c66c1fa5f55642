/*
 * Turns an attached item into its JSON form and byte counts into short progress texts.
 */
#include "MediaItem.h"

#include "server/JsonFields.h"

namespace dv {

boost::json::object MediaItem::toJson() const
{
    boost::json::object json;
    json["placeHolder"] = toJsonValue(placeHolder);
    json["localUrl"] = toJsonValue(localUrl);
    json["url"] = toJsonValue(url);
    json["isImage"] = isImage;
    return json;
}

// Each call tries one unit and passes larger values to the next: 1536 gives "1.5Kb", 1048576 moves
// on to "1Mb". Values below the first unit stay bare numbers, and Gb takes all the rest.
QString formatByteSize(qint64 value, qint64 min)
{
    constexpr qint64 kGiga = 1024LL * 1024 * 1024;
    const bool lastUnit = min >= kGiga;
    if (min <= value && (value < min * 1024 || lastUnit)) {
        QString text = QString::number(double(value) / double(min), 'f', 2);
        // The point stops the loop, so zeros of the whole part survive: "10.00" becomes "10".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        const char *unit = min == 1024 ? "Kb" : min == 1024 * 1024 ? "Mb" : "Gb";
        return text + QLatin1String(unit);
    }
    if (value < min)
        return QString::number(value);
    return formatByteSize(value, min * 1024);
}

QString uploadProgressText(qint64 sent, qint64 total)
{
    return formatByteSize(sent) + QLatin1Char('/') + formatByteSize(total);
}

} // namespace dv

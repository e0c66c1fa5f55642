/*
 * Converts the server's version answer between JSON and the structs that the version check works
 * with. Reading goes down level by level, from VersionInfo through its four entries and their data
 * to the single wallpapers, and a value of the wrong kind raises JsonTypeError instead of yielding
 * a partial result. Writing uses the same keys and puts null where an optional value is unset, so
 * the keys stay present.
 */
#include "VersionInfo.h"

#include "server/JsonFields.h"

#include <cmath>

namespace dv {

namespace {

// A number that may come as 3 or 3.0; nothing for null or absent.
std::optional<qint64> numberOrNull(const boost::json::object &object, std::string_view key)
{
    const auto *value = object.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (const auto integer = integerOf(*value))
        return integer;
    // Rounds to the nearest whole number, halves away from zero: 3.0 gives 3 and 2.5 also gives 3.
    // Strings, booleans and other kinds fall through to the exception.
    if (value->is_double())
        return qint64(std::llround(value->get_double()));
    throw JsonTypeError(std::string(key) + " is not a number");
}

qint64 number(const boost::json::object &object, std::string_view key)
{
    const auto value = numberOrNull(object, key);
    // For required fields: an explicit null is refused just like an absent key.
    if (!value)
        throw JsonTypeError(std::string(key) + " is missing");
    return *value;
}

void putOptional(boost::json::object &object, std::string_view key, const std::optional<qint64> &value)
{
    // An unset value is written as null, which numberOrNull reads back as unset.
    if (value)
        object[key] = *value;
    else
        object[key] = nullptr;
}

} // namespace

WallpaperItem WallpaperItem::fromJson(const boost::json::object &object)
{
    WallpaperItem item;
    item.name = jsonStringOrNull(object, "name");
    // Type and both dimensions are required, so a single wallpaper lacking one of them makes the
    // whole answer fail.
    item.type = number(object, "type");
    item.width = number(object, "width");
    item.height = number(object, "height");
    item.active = jsonBool(object, "active");
    return item;
}

boost::json::object WallpaperItem::toJson() const
{
    boost::json::object object;
    object["name"] = toJsonValue(name);
    object["type"] = type;
    object["width"] = width;
    object["height"] = height;
    object["active"] = active;
    return object;
}

VersionData VersionData::fromJson(const boost::json::object &object)
{
    VersionData data;
    data.id = jsonString(object, "_id");
    data.url = jsonStringOrNull(object, "url");
    data.version = numberOrNull(object, "version");
    // Without a list, walls stays unset, which is not the same as an empty list: updateWallpapers
    // throws for the first and stores no rows for the second.
    if (const auto *walls = jsonListOrNull(object, "walls")) {
        std::vector<WallpaperItem> items;
        for (const auto &wall : *walls) {
            if (!wall.is_object())
                throw JsonTypeError("a wallpaper is not an object");
            items.push_back(WallpaperItem::fromJson(wall.get_object()));
        }
        data.walls = std::move(items);
    }
    return data;
}

boost::json::object VersionData::toJson() const
{
    boost::json::object object;
    object["_id"] = toJsonString(id);
    object["url"] = toJsonValue(url);
    putOptional(object, "version", version);
    // Keeps that difference when writing: an empty list becomes an empty array, an unset one
    // becomes null.
    if (walls) {
        boost::json::array list;
        for (const auto &wall : *walls)
            list.push_back(wall.toJson());
        object["walls"] = std::move(list);
    } else {
        object["walls"] = nullptr;
    }
    return object;
}

VersionEntry VersionEntry::fromJson(const boost::json::object &object)
{
    VersionEntry entry;
    entry.update = jsonBool(object, "update");
    // The update flag is read independently of the data, so an entry can carry the flag while data
    // is unset.
    if (const auto *data = jsonMapOrNull(object, "data"))
        entry.data = VersionData::fromJson(*data);
    return entry;
}

boost::json::object VersionEntry::toJson() const
{
    boost::json::object object;
    object["update"] = update;
    if (data)
        object["data"] = data->toJson();
    else
        object["data"] = nullptr;
    return object;
}

VersionInfo VersionInfo::fromJson(const boost::json::object &object)
{
    VersionInfo info;
    // The four entries are read in turn, and an exception from one of them discards those already
    // read.
    info.structureVersion = VersionEntry::fromJson(jsonMap(object, "structure_version"));
    info.assetsVersion = VersionEntry::fromJson(jsonMap(object, "assets_version"));
    info.wallpapersVersion = VersionEntry::fromJson(jsonMap(object, "wallpapers_version"));
    info.appVersion = VersionEntry::fromJson(jsonMap(object, "app_version"));
    return info;
}

boost::json::object VersionInfo::toJson() const
{
    boost::json::object object;
    object["structure_version"] = structureVersion.toJson();
    object["assets_version"] = assetsVersion.toJson();
    object["wallpapers_version"] = wallpapersVersion.toJson();
    object["app_version"] = appVersion.toJson();
    return object;
}

} // namespace dv

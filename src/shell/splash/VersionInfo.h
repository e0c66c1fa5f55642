#pragma once

#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <optional>
#include <vector>

namespace dv {

// One wallpaper of the catalogue the version check publishes.
struct WallpaperItem {
    std::optional<QString> name;
    qint64 type = 1;
    qint64 width = 500;
    qint64 height = 500;
    bool active = false;

    static WallpaperItem fromJson(const boost::json::object &object);
    boost::json::object toJson() const;
    friend bool operator==(const WallpaperItem &, const WallpaperItem &) = default;
};

// The published item of one entry: where it is and which version it is.
struct VersionData {
    QString id;
    std::optional<QString> url;
    std::optional<qint64> version;
    std::optional<std::vector<WallpaperItem>> walls;

    static VersionData fromJson(const boost::json::object &object);
    boost::json::object toJson() const;
    friend bool operator==(const VersionData &, const VersionData &) = default;
};

struct VersionEntry {
    bool update = false;
    std::optional<VersionData> data;

    // The item must be replaced and the answer says by what.
    bool offersUpdate() const { return update && data.has_value(); }
    static VersionEntry fromJson(const boost::json::object &object);
    boost::json::object toJson() const;
    friend bool operator==(const VersionEntry &, const VersionEntry &) = default;
};

// The answer of "version/check": one entry per downloaded item and the program itself.
// Reading raises JsonTypeError when an entry or a required key is missing.
struct VersionInfo {
    VersionEntry structureVersion;
    VersionEntry assetsVersion;
    VersionEntry wallpapersVersion;
    VersionEntry appVersion;

    static VersionInfo fromJson(const boost::json::object &object);
    boost::json::object toJson() const;
    friend bool operator==(const VersionInfo &, const VersionInfo &) = default;
};

} // namespace dv

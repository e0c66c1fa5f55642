#pragma once

#include "common/state/AppEnums.h"

#include <QtCore/QString>

namespace dv {

// The ".env" settings of the map tiles: the tile service's base address (written without
// a trailing "/"; none means the maps draw no tiles) and the credit it asks for, shown on
// the map page.
inline constexpr const char16_t *kEnvMapTileBaseUrl = u"MAP_TILE_BASE_URL";
inline constexpr const char16_t *kEnvMapAttribution = u"MAP_ATTRIBUTION";

// The address of one raster tile on the tile service:
//     <base>/vt/lyrs=<m|s>&hl=fa&x=<x>&<F>&y=<y>&z=<z>&s=<S>&scale=2
// where F is "&s=" for 10000 <= y <= 99999 and empty otherwise, and S the first
// (3x + y) mod 8 letters of "Galileo". The doubled "&" and the missing "?" are the
// service's own format. Integer arithmetic only: it runs once per tile per paint.
class TileUrlBuilder {
public:
    explicit TileUrlBuilder(QString baseUrl = {});
    // The base address of the ".env" setting.
    static TileUrlBuilder fromSettings();

    bool isValid() const { return !m_base.isEmpty(); }
    const QString &baseUrl() const { return m_base; }
    QString address(int x, int y, int z, MapType type) const;
    // "m" for the road map, "s" for satellite: the letter of the address and of the cache folder.
    static QChar layerLetter(MapType type) { return type == MapType::satellite ? u's' : u'm'; }

private:
    QString m_base;
};

} // namespace dv

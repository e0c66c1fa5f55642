/*
 * Builds tile addresses by appending layer, column, row and zoom to a base address stored without
 * trailing slashes.
 */
#include "common/map/TileUrlBuilder.h"

#include "platform/EnvConfig.h"

namespace dv {

TileUrlBuilder::TileUrlBuilder(QString baseUrl) : m_base(std::move(baseUrl))
{
    while (m_base.endsWith(u'/'))
        m_base.chop(1);
}

TileUrlBuilder TileUrlBuilder::fromSettings()
{
    return TileUrlBuilder(EnvConfig::instance().value(QString::fromUtf16(kEnvMapTileBaseUrl)).trimmed());
}

QString TileUrlBuilder::address(int x, int y, int z, MapType type) const
{
    static constexpr QStringView kPrefixWord = u"Galileo";
    // The remainder runs from 0 to 7, so it never passes the word's seven letters: x = 5, y = 3
    // gives 18 % 8 = 2, "Ga".
    const QStringView prefix = kPrefixWord.first((3 * qint64(x) + y) % 8);
    const QStringView fragment = y >= 10000 && y <= 99999 ? QStringView(u"&s=") : QStringView();
    return m_base + u"/vt/lyrs=" + layerLetter(type) + u"&hl=fa&x=" + QString::number(x) + u'&' + fragment + u"&y="
           + QString::number(y) + u"&z=" + QString::number(z) + u"&s=" + prefix + u"&scale=2";
}

} // namespace dv

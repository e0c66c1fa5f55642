#include "common/map/MapGeometry.h"
#include "common/map/MapPageArgs.h"
#include "common/map/TileUrlBuilder.h"

#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace dv;

namespace {

// ---- the tile address

struct AddressCase {
    int x;
    int y;
    int z;
    MapType type;
    const char *tail; // everything after the base address
};

const AddressCase kAddresses[] = {
    // The example of the format: the prefix is "Galil" and there is no fragment.
    {1, 2, 3, MapType::normal, "/vt/lyrs=m&hl=fa&x=1&&y=2&z=3&s=Galil&scale=2"},
    // The corner tile: an empty prefix.
    {0, 0, 0, MapType::normal, "/vt/lyrs=m&hl=fa&x=0&&y=0&z=0&s=&scale=2"},
    // (3x + y) mod 8 = 7 gives the whole word and never an eighth letter.
    {2, 1, 5, MapType::normal, "/vt/lyrs=m&hl=fa&x=2&&y=1&z=5&s=Galileo&scale=2"},
    {0, 15, 5, MapType::normal, "/vt/lyrs=m&hl=fa&x=0&&y=15&z=5&s=Galileo&scale=2"},
    // (3x + y) mod 8 = 0 again after seven.
    {0, 8, 5, MapType::normal, "/vt/lyrs=m&hl=fa&x=0&&y=8&z=5&s=&scale=2"},
    // The "&s=" fragment stands for 10000 <= y <= 99999 only.
    {5, 9999, 17, MapType::normal, "/vt/lyrs=m&hl=fa&x=5&&y=9999&z=17&s=Galile&scale=2"},
    {5, 10000, 17, MapType::normal, "/vt/lyrs=m&hl=fa&x=5&&s=&y=10000&z=17&s=Galileo&scale=2"},
    {5, 99999, 17, MapType::normal, "/vt/lyrs=m&hl=fa&x=5&&s=&y=99999&z=17&s=Galile&scale=2"},
    {5, 100000, 17, MapType::normal, "/vt/lyrs=m&hl=fa&x=5&&y=100000&z=17&s=Galileo&scale=2"},
    // A deep tile: the prefix counts in 64 bits.
    {524287, 524287, 19, MapType::normal, "/vt/lyrs=m&hl=fa&x=524287&&y=524287&z=19&s=Gali&scale=2"},
    // Satellite differs in the letter after "lyrs=" alone.
    {1, 2, 3, MapType::satellite, "/vt/lyrs=s&hl=fa&x=1&&y=2&z=3&s=Galil&scale=2"},
};

TEST(TileAddress, TheServiceFormatByteForByte)
{
    const TileUrlBuilder urls(QStringLiteral("https://tiles.example.test"));
    for (const AddressCase &c : kAddresses) {
        SCOPED_TRACE(c.tail);
        EXPECT_EQ(urls.address(c.x, c.y, c.z, c.type).toStdString(), std::string("https://tiles.example.test") + c.tail);
    }
}

TEST(TileAddress, TheBaseIsWrittenWithoutItsTrailingSlashAndNoneMeansNoTiles)
{
    EXPECT_EQ(TileUrlBuilder(QStringLiteral("http://127.0.0.1:3000//")).address(1, 2, 3, MapType::normal).toStdString(),
              "http://127.0.0.1:3000/vt/lyrs=m&hl=fa&x=1&&y=2&z=3&s=Galil&scale=2");
    EXPECT_FALSE(TileUrlBuilder().isValid());
    EXPECT_FALSE(TileUrlBuilder(QStringLiteral("/")).isValid());
}

// ---- the projection

TEST(Mercator, PointsGoThereAndBack)
{
    const QPointF points[] = {{35.7219, 51.3347}, {0, 0}, {-33.9, 151.2}, {85.0, -179.9}, {-85.0, 179.9}};
    for (const double zoom : {0.0, 4.0, 14.0, 14.37, 20.0}) {
        for (const QPointF &point : points) {
            SCOPED_TRACE(zoom);
            const QPointF back = pointOfWorldPixel(worldPixelOf(point, zoom), zoom);
            EXPECT_NEAR(back.x(), point.x(), 1e-9);
            EXPECT_NEAR(back.y(), point.y(), 1e-9);
        }
    }
    // The world's corners and middle, in pixels of zoom 1 (512 a side).
    EXPECT_NEAR(worldPixelOf(QPointF(0, 0), 1).x(), 256, 1e-9);
    EXPECT_NEAR(worldPixelOf(QPointF(0, 0), 1).y(), 256, 1e-9);
    EXPECT_NEAR(worldPixelOf(QPointF(kMapMaxLatitude, -180), 1).y(), 0, 1e-6);
    // Latitudes past the square are held at its edge.
    EXPECT_NEAR(worldPixelOf(QPointF(89.9, 0), 1).y(), 0, 1e-6);
}

// ---- 2 km from a point

TEST(DestinationPoint, TwoKilometresOnEachBearing)
{
    const QPointF start(35.7219, 51.3347);
    struct Case {
        double bearing;
        double dLat;
        double dLng;
    };
    const Case cases[] = {
        {0, 0.0179864, 0},
        {180, -0.0179864, 0},
        {90, -0.0000020, 0.0221546},
        {270, -0.0000020, -0.0221546},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bearing);
        const QPointF end = destinationPoint(start, c.bearing);
        EXPECT_NEAR(end.x() - start.x(), c.dLat, 1e-7);
        EXPECT_NEAR(end.y() - start.y(), c.dLng, 1e-7);
    }
    // The longitude is left as it comes, past 180.
    EXPECT_GT(destinationPoint(QPointF(0, 179.99), 90).y(), 180);
}

// ---- the page arguments

TEST(MapPageArguments, ReadAndWritten)
{
    EXPECT_EQ(boost::json::serialize(MapPageArgs{.selectable = true}.toJson()), R"({"selectable":true})");
    const MapPageArgs args{.selectable = true, .place = QPointF(35.5, 51.25)};
    EXPECT_EQ(boost::json::serialize(args.toJson()), R"({"selectable":true,"place":{"coordinates":[5.125E1,3.55E1]}})");
    struct Case {
        const char *query;
        bool selectable;
        std::optional<QPointF> place;
    };
    const Case cases[] = {
        {"{}", false, std::nullopt},
        {R"({"selectable":null})", false, std::nullopt},
        {R"({"selectable":true,"place":{"coordinates":[51.25,35.5]}})", true, QPointF(35.5, 51.25)},
        {R"({"place":{"lat":1,"lng":2}})", false, QPointF(1, 2)},
        {R"({"place":{"coordinates":["a",1]}})", false, std::nullopt},
        {R"({"place":{"coordinates":[1]}})", false, std::nullopt},
        // A query that is not a JSON object reads as "{}", so that the map still opens.
        {"[1,2]", false, std::nullopt},
        {"not json", false, std::nullopt},
        {"", false, std::nullopt},
        {"\"text\"", false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        const MapPageArgs read = MapPageArgs::fromText(QString::fromUtf8(c.query));
        EXPECT_EQ(read.selectable, c.selectable);
        EXPECT_EQ(read.place, c.place);
    }
}

} // namespace

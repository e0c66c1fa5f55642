/*
 * Checks which files filesInBox returns for one map box. Both tests start from the same stored
 * files, each recorded under a short name by its id, so an answer can be compared as a set of
 * names whatever its order. The files differ in position, trade, property type and owner; the
 * tests then vary the trade, the property, the criteria or the signed-in user while the box stays
 * the same.
 */
#include "RepositoryFixture.h"

#include "repositories/FileRepository.h"
#include "store/entities/Location.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace dv;
using namespace dv::test;

namespace {

using Names = std::set<std::string>;

// The box of the map around Vanak; the files lie on its edges, inside and just outside.
const GeoBox kBox{.north = 35.77, .east = 51.42, .south = 35.75, .west = 51.40};

class FilesInBoxTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        other = makeUser("u-baran", "مشاور املاک باران", UserType::user);
        signIn(owner);
        at("inside", 1, 50, 35.76, 51.41);
        // These two corners lie exactly on the bounds and must be found, so the comparison has to
        // include equality. A step of 1e-7 degrees further out, such as 35.7499999 for justSouth,
        // is already outside.
        at("onSouthWest", 2, 50, kBox.south, kBox.west);
        at("onNorthEast", 3, 51, kBox.north, kBox.east);
        at("justSouth", 1, 50, kBox.south - 1e-7, 51.41);
        at("justEast", 1, 50, 35.76, kBox.east + 1e-7);
        at("preSale", 4, 53, 35.76, 51.41);
        at("buyRequest", 5, 50, 35.76, 51.41);
        at("archivedSale", 9, 50, 35.76, 51.41);
        at("halfPlaced", 1, 50, 35.76, std::nullopt);
        names[addFile(1, 50, [](File &f) { f.address = text("unplaced"); }).id] = "unplaced";
        // It shares point, trade and property type with the file named inside, so its owner is
        // what keeps it out of the first user's results.
        const File foreign = addFile(1, 50, [&](File &f) {
            f.user.setTargetId(other.id);
            f.location.setTarget(Location{0, 35.76, 51.41});
        });
        names[foreign.id] = "otherAgency";
    }

    void at(const char *name, qint64 trade, qint64 property, std::optional<double> lat, std::optional<double> lng)
    {
        const File file = addFile(trade, property, [&](File &f) {
            f.location.setTarget(Location{0, lat, lng});
            // Among the files made here only trade 2 has a price above 0, which lets a price
            // criterion single it out.
            f.price1 = trade == 2 ? 500000000 : 0;
        });
        names[file.id] = name;
    }
    Names found(std::optional<qint64> trade, std::optional<qint64> property = std::nullopt,
                const std::vector<FilterCriterion> &criteria = {})
    {
        Names out;
        // names.at throws for an id that was not recorded, so an unexpected file fails the test
        // instead of being passed over.
        for (const File &file : repo<FileRepository>()->filesInBox(criteria, property, trade, kBox))
            out.insert(names.at(file.id));
        return out;
    }

    User other;
    std::map<qint64, std::string> names;
};

TEST_F(FilesInBoxTest, TheBoxHoldsItsEdgesAndNoFileWithoutALocation)
{
    struct Case {
        const char *what;
        std::optional<qint64> trade;
        std::optional<qint64> property;
        Names expected;
    };
    const Case cases[] = {
        // No trade chosen: what is offered (1 to 4), never a request or an archived file.
        {"no trade", std::nullopt, std::nullopt, {"inside", "onSouthWest", "onNorthEast", "preSale"}},
        // A trade of 0 is a choice of every trade.
        {"every trade", 0, std::nullopt, {"inside", "onSouthWest", "onNorthEast", "preSale", "buyRequest", "archivedSale"}},
        {"requests", 5, std::nullopt, {"buyRequest"}},
        {"sales", 1, std::nullopt, {"inside"}},
        {"apartments", std::nullopt, 50, {"inside", "onSouthWest"}},
        {"lands of every trade", 0, 53, {"preSale"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(found(c.trade, c.property), c.expected);
    }
}

TEST_F(FilesInBoxTest, CriteriaNarrowTheBoxAsTheyNarrowTheLists)
{
    // The lower bound of 1000 drops the files priced 0, and the empty second text sets no upper
    // limit, so 500000000 passes.
    EXPECT_EQ(found(std::nullopt, std::nullopt, {FilterCriterion::make(text("price.price_1"), text("1000"), text(""))}),
              (Names{"onSouthWest"}));
    // Somebody else signed in sees the files of that account alone.
    signIn(other);
    EXPECT_EQ(found(std::nullopt), (Names{"otherAgency"}));
}

} // namespace

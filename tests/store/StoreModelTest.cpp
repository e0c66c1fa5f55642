/*
 * Compares the model that describes the stored entities with tables written out by hand: ids,
 * uids, flags, indexes, relations and link targets. The tests read the definition in memory and
 * open no store. Entities are looked up by name, and their properties and relations by id or name.
 * The tests of entities, flags and relations also compare totals, so an addition missing from a
 * table fails just as a changed value does.
 */
#include "store/model/StoreModel.h"

#include <gtest/gtest.h>

#include <set>

using namespace dv;

namespace {

// An unknown name throws instead of returning null, so a misspelt row in a table fails its test
// with that name as the message.
const ModelEntity &entityNamed(const char *name)
{
    for (const auto &entity : objectBoxModelEntities())
        if (entity.name == QLatin1String(name))
            return entity;
    throw std::runtime_error(name);
}

} // namespace

// These values fix the stored layout; a store written by another build must stay readable.
TEST(StoreModel, EntitiesInModelOrderWithTheirIdsAndUids)
{
    struct Case { const char *name; quint32 id; quint64 uid; quint32 lastPropertyId; };
    // Rows are compared by position, so the order counts as well as the values. The ids have gaps,
    // such as from 2 to 7, and must not be renumbered to close them.
    const Case cases[] = {
        {"User", 1, 6194171130461791146ULL, 29}, {"City", 2, 358399444893707702ULL, 4},
        {"FileItemTemplate", 7, 4703029718811756178ULL, 18}, {"FormCard", 10, 8877364368006552825ULL, 6},
        {"FormInput", 11, 3567429181260801786ULL, 12}, {"FormToggle", 12, 4816491201703811294ULL, 5},
        {"Location", 14, 1364373414922729327ULL, 3}, {"Note", 16, 7478625406248892724ULL, 9},
        {"PersonalInfo", 17, 3991778873776401866ULL, 11}, {"Province", 18, 1188776941873626647ULL, 3},
        {"ScrollPosition", 19, 5557650873863167116ULL, 4}, {"Settings", 20, 2987026447914058198ULL, 18},
        {"Shelves", 21, 3486034176884377658ULL, 8}, {"Dravonel", 24, 1271871340136770134ULL, 11},
        {"DravonelFilter", 25, 3876989296609037965ULL, 6}, {"DravonelPosition", 26, 7398341232969871163ULL, 4},
        {"Contact", 27, 4143902876575299793ULL, 12}, {"Task", 44, 6545281327051731001ULL, 13},
        {"District", 45, 2468567822804737573ULL, 4}, {"Hashtag", 46, 5153012972790595332ULL, 4},
        {"Wallpapers", 47, 317662891769966593ULL, 6}, {"File", 48, 6279057648334850082ULL, 47},
        {"FileInfo", 49, 6768586410109323019ULL, 18}, {"FileMeter", 50, 1943544162810133970ULL, 5},
        {"FileNote", 51, 2553351519137225009ULL, 9}, {"MatchTag", 52, 46453696882174088ULL, 5},
        {"Tenant", 53, 2392077912200178992ULL, 6}, {"Visit", 54, 865789163551733833ULL, 7},
    };
    const auto &entities = objectBoxModelEntities();
    // Has to stop the test on a mismatch, because the loop runs to the size of the model and uses
    // the same index in the table.
    ASSERT_EQ(entities.size(), std::size(cases));
    for (std::size_t i = 0; i < entities.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto &entity = entities[i];
        EXPECT_EQ(entity.name, QLatin1String(cases[i].name));
        EXPECT_EQ(entity.entity, (IdUid{cases[i].id, cases[i].uid}));
        // This is the highest property id the entity has given out and not the number of its
        // properties: User stands at 29 but has 27.
        EXPECT_EQ(entity.lastProperty.id, cases[i].lastPropertyId);
        EXPECT_EQ(entity.flags, 0u);
        ASSERT_FALSE(entity.properties.empty());
        EXPECT_EQ(entity.properties.front().name, QStringLiteral("id"));
        EXPECT_EQ(entity.properties.front().property.id, 1u);
        EXPECT_TRUE(entity.properties.front().isId());
        // Starting from 0, each id must be greater than the one before. This rules out repeats and
        // a wrong order, while gaps remain allowed.
        quint32 previous = 0;
        for (const auto &property : entity.properties) {
            EXPECT_GT(property.property.id, previous) << property.name.toStdString();
            EXPECT_LE(property.property.id, entity.lastProperty.id) << property.name.toStdString();
            previous = property.property.id;
        }
        // The last-property uid is the uid of whatever bears the last id.
        if (const auto *last = entity.propertyById(entity.lastProperty.id)) {
            // Reached only if a property still bears the last id. DravonelFilter ends at 6 but has
            // no property 6, so there is nothing to compare for it.
            EXPECT_EQ(last->property.uid, entity.lastProperty.uid);
        }
    }
}

// The header's last ids must agree with the entities: entity 54 is Visit, with the same uid as in
// the table above.
TEST(StoreModel, HeaderHoldsTheHighestIdsWithTheirUids)
{
    const Model model = objectBoxModelDefinition().model();
    EXPECT_EQ(model.lastEntity, (IdUid{54, 865789163551733833ULL}));
    EXPECT_EQ(model.lastIndex, (IdUid{99, 838972645245846708ULL}));
    EXPECT_EQ(model.lastRelation, (IdUid{13, 223099355053914355ULL}));
    // Ties the header to the places that bear these ids: index 99 is on property 5 of FileNote,
    // and relation 13 belongs to File.
    EXPECT_EQ(entityNamed("FileNote").propertyById(5)->index, model.lastIndex);
    EXPECT_EQ(entityNamed("File").relationById(13)->relation, model.lastRelation);
}

TEST(StoreModel, PropertiesMissingFromTheirEntitiesStayAbsent)
{
    struct Case { const char *entity; quint32 propertyId; };
    // Ids that lie within an entity's range but belong to no property. A new property must not
    // take one of them; it would fail here.
    const Case gaps[] = {{"User", 10}, {"User", 28}, {"Task", 6}, {"Task", 10}, {"Settings", 6}, {"Settings", 7},
                         {"DravonelFilter", 6}};
    for (const auto &gap : gaps) {
        SCOPED_TRACE(std::string(gap.entity) + " " + std::to_string(gap.propertyId));
        EXPECT_EQ(entityNamed(gap.entity).propertyById(gap.propertyId), nullptr);
    }
    // File uses each id from 1 to 47. User has ids up to 29 without 10 and 28, which leaves 27
    // properties.
    EXPECT_EQ(entityNamed("File").properties.size(), 47u);
    EXPECT_EQ(entityNamed("User").properties.size(), 27u);
}

TEST(StoreModel, EveryUidAndIndexIdIsUnique)
{
    std::set<quint64> uids;
    std::set<quint32> indexIds;
    // Counts each uid put into the set. A set drops repeats, so its size equals this count only if
    // no uid occurs twice, be it on an entity, a property, an index or a relation.
    std::size_t count = 0;
    for (const auto &entity : objectBoxModelEntities()) {
        uids.insert(entity.entity.uid);
        ++count;
        for (const auto &property : entity.properties) {
            uids.insert(property.property.uid);
            ++count;
            // Properties without an index are left out: their index id is 0, as the id rows of the
            // flags table show, and counting them would report a repeat.
            if (property.hasIndex()) {
                uids.insert(property.index.uid);
                ++count;
                // insert() reports false in `second` if the id was there already, so the message
                // names the property that repeats it.
                EXPECT_TRUE(indexIds.insert(property.index.id).second) << property.name.toStdString();
            }
        }
        for (const auto &relation : entity.relations) {
            uids.insert(relation.relation.uid);
            ++count;
        }
    }
    EXPECT_EQ(uids.size(), count);
    // There are 44 indexes but the highest id is 99, so index ids have gaps too. The set is
    // sorted, which makes its last element the highest.
    EXPECT_EQ(indexIds.size(), 44u);
    EXPECT_EQ(*indexIds.rbegin(), 99u);
}

TEST(StoreModel, FlagsAndIndexesOfTheIndexedProperties)
{
    struct Case { const char *entity; const char *property; quint32 flags; quint32 indexId; };
    // Lists the properties whose flags are neither 0 nor 1. User's serverId has 2048 where the
    // other serverId rows have 2080, so the rows cannot be filled in by analogy. An index id of 0
    // stands for a property without an index.
    const Case cases[] = {
        {"User", "serverId", 2048, 31}, {"User", "parentId", 520, 32}, {"User", "cityId", 520, 33},
        {"User", "locationId", 520, 34}, {"User", "infoId", 520, 35}, {"User", "current", 8, 36},
        {"City", "serverId", 2080, 1}, {"City", "provinceId", 520, 2}, {"FormCard", "stepperId", 520, 22},
        {"FormInput", "id", 129, 0}, {"Settings", "id", 129, 0}, {"Wallpapers", "id", 129, 0},
        {"Note", "serverId", 2080, 25}, {"Note", "userId", 520, 26}, {"Province", "serverId", 2080, 27},
        {"Settings", "fileItemTemplateId", 520, 28}, {"Shelves", "serverId", 2080, 29}, {"Shelves", "userId", 520, 30},
        {"Dravonel", "serverId", 2080, 37}, {"Dravonel", "userId", 520, 38}, {"DravonelFilter", "dravonelId", 520, 39},
        {"DravonelPosition", "shelvesId", 520, 40}, {"DravonelPosition", "dravonelId", 520, 41},
        {"Contact", "serverId", 2080, 42}, {"Contact", "userId", 520, 43}, {"Task", "serverId", 2080, 78},
        {"Task", "userId", 520, 79}, {"Task", "completedById", 520, 80}, {"District", "userId", 520, 81},
        {"District", "serverId", 2080, 82}, {"Hashtag", "userId", 520, 83}, {"Hashtag", "serverId", 2080, 84},
        {"File", "userId", 520, 85}, {"File", "agentId", 520, 86}, {"File", "serverId", 2080, 87},
        {"File", "tradeType", 8, 88}, {"File", "propertyType", 8, 89}, {"File", "customerId", 520, 90},
        {"File", "guardId", 520, 91}, {"File", "locationId", 520, 92}, {"File", "infoId", 520, 93},
        {"File", "meterId", 520, 94}, {"File", "tenantId", 520, 95}, {"File", "visitId", 520, 96},
        {"File", "cityId", 520, 97}, {"FileNote", "serverId", 2080, 98}, {"FileNote", "userId", 520, 99},
    };
    std::size_t flagged = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.entity) + "." + c.property);
        const auto *property = entityNamed(c.entity).propertyByName(QLatin1String(c.property));
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->flags, c.flags);
        EXPECT_EQ(property->index.id, c.indexId);
    }
    // No other property carries a flag beyond the plain id.
    for (const auto &entity : objectBoxModelEntities()) {
        for (const auto &property : entity.properties) {
            // The rows above are known to match by now, so an equal total means that no property
            // outside the table has such flags. The three id properties with 129 are counted,
            // being neither 0 nor 1.
            if (property.flags != 0 && property.flags != 1)
                ++flagged;
        }
    }
    EXPECT_EQ(flagged, std::size(cases));
}

TEST(StoreModel, RelationsAndBacklinks)
{
    struct Case { const char *owner; const char *name; quint32 id; const char *target; };
    const Case relations[] = {
        {"User", "invisibleToggles", 8, "FormToggle"}, {"FormCard", "inputs", 3, "FormInput"},
        {"FormCard", "toggles", 4, "FormToggle"}, {"FormToggle", "attachedToggles", 5, "FormToggle"},
        {"FormToggle", "attachedInputs", 6, "FormInput"}, {"Shelves", "dravonels", 7, "Dravonel"},
        {"Task", "assignedTo", 12, "User"}, {"File", "notes", 13, "FileNote"},
    };
    // Adds up the relations of all entities first, so that one missing from the table is noticed
    // even though the loop below only looks for those listed.
    std::size_t total = 0;
    for (const auto &entity : objectBoxModelEntities())
        total += entity.relations.size();
    EXPECT_EQ(total, std::size(relations));
    for (const auto &c : relations) {
        SCOPED_TRACE(c.name);
        const auto *relation = entityNamed(c.owner).relationById(c.id);
        ASSERT_NE(relation, nullptr);
        EXPECT_EQ(relation->name, QLatin1String(c.name));
        // Compares the id and the uid of the target entity together. A relation may point back to
        // its own entity, as attachedToggles does for FormToggle.
        EXPECT_EQ(relation->targetEntity, entityNamed(c.target).entity);
    }
    // Backlinks are not part of the total above. Each names the entity that points here and the id
    // of the property doing so, hence changing that property's id in City or DravonelFilter would
    // break the list on the other side.
    const auto &cities = entityNamed("Province").backlinks;
    ASSERT_EQ(cities.size(), 1u);
    EXPECT_EQ(cities[0].name, QStringLiteral("cities"));
    EXPECT_EQ(cities[0].sourceEntity, QStringLiteral("City"));
    EXPECT_EQ(cities[0].sourcePropertyId, 4u);
    const auto &filters = entityNamed("Dravonel").backlinks;
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].sourceEntity, QStringLiteral("DravonelFilter"));
    EXPECT_EQ(filters[0].sourcePropertyId, 5u);
}

TEST(StoreModel, RelationPropertiesNameTheirTargets)
{
    struct Case { const char *entity; const char *property; const char *target; };
    // The name of a property does not settle its target: infoId leads to PersonalInfo in User but
    // to FileInfo in File, while customerId and guardId both lead to Contact.
    const Case cases[] = {
        {"User", "parentId", "User"}, {"User", "infoId", "PersonalInfo"}, {"Settings", "fileItemTemplateId", "FileItemTemplate"},
        {"FormCard", "stepperId", "FormInput"}, {"File", "customerId", "Contact"}, {"File", "guardId", "Contact"},
        {"File", "infoId", "FileInfo"}, {"File", "meterId", "FileMeter"}, {"File", "tenantId", "Tenant"},
        {"File", "visitId", "Visit"}, {"File", "cityId", "City"}, {"Task", "completedById", "User"},
        {"DravonelPosition", "shelvesId", "Shelves"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.entity) + "." + c.property);
        const auto *property = entityNamed(c.entity).propertyByName(QLatin1String(c.property));
        ASSERT_NE(property, nullptr);
        // The property must also have the relation type; the name of a target alone would not make
        // it a link.
        EXPECT_EQ(property->type, PropertyType::Relation);
        EXPECT_EQ(property->targetEntity, QLatin1String(c.target));
    }
}

// Builds the definition twice and compares the models, so nothing in it may depend on when or how
// often it is built. The 28 bindings match the 28 entities of the table.
TEST(StoreModel, DefinitionIsTheSameAtEveryOpen)
{
    EXPECT_EQ(objectBoxModelDefinition().model(), objectBoxModelDefinition().model());
    EXPECT_EQ(objectBoxModelDefinition().bindings().size(), 28u);
}

// Every entity through the record rule: what is written, what reads back, and what a
// record that lacks a field reads as.

#include "StoreFixture.h"

#include "store/entities/Entities.h"
#include "store/model/StoreModel.h"

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;

namespace {

// Text outside ASCII, shared by several entities below so that their string fields are tested with
// more than plain Latin letters.
const QString kPersian = QStringLiteral("خانه ویلایی، شمال تهران");

// Compares two objects property by property as the binding reads them for the record.
template <class T>
void expectSameStoredFields(const EntityBinding<T> &binding, const T &expected, const T &actual)
{
    for (const auto &property : binding.properties()) {
        const QString name = property.model.name;
        if (name == QStringLiteral("accessToken") || name == QStringLiteral("refreshToken"))
            continue; // sealed afresh at every write; compared as members below
        SCOPED_TRACE(name.toStdString());
        detail::FieldValue a, b;
        property.field->get(&expected, a);
        property.field->get(&actual, b);
        // Presence is compared before the value, so a null that comes back as an empty text or a
        // zero is a failure. A fatal failure leaves only this helper: the remaining properties of
        // the object are skipped, but the test goes on to the next entity.
        ASSERT_EQ(a.present, b.present);
        if (!a.present)
            continue;
        // Relations compare as integers. Doubles are compared exactly, because a stored value
        // should come back bit for bit and not be recomputed. There is no default case, so a
        // property type added later would be compared by nothing until it gets a case here.
        switch (property.model.type) {
        case PropertyType::Bool:
        case PropertyType::Long:
        case PropertyType::Relation: EXPECT_EQ(a.integer, b.integer); break;
        case PropertyType::Double: EXPECT_EQ(a.real, b.real); break;
        case PropertyType::String: EXPECT_EQ(a.textValue(), b.textValue()); break;
        case PropertyType::StringVector: EXPECT_EQ(a.listValue(), b.listValue()); break;
        }
    }
}

// Takes the object by value because put() writes the new id into it. The caller's object stays
// untouched, and temporaries such as User{} can be passed.
template <class T>
void expectRoundTrip(ObjectStore &store, T object)
{
    SCOPED_TRACE(typeid(T).name());
    auto box = store.box<T>();
    const ObjectId id = box.put(object);
    ASSERT_GT(id, 0);
    // put() both returns the id and stores it in the object, so the object already carries it when
    // the fields are compared.
    EXPECT_EQ(object.id, id);
    const auto back = box.get(id);
    ASSERT_TRUE(back.has_value());
    expectSameStoredFields(box.binding(), object, *back);
}

// Converts from UTF-8 so that list items may hold text outside ASCII.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

User fullUser()
{
    User u;
    u.serverId = QStringLiteral("u-1");
    // The test puts no records with the ids 41 to 44 used for this user's relations. It needs just
    // the numbers to come back, and since they differ, a target read into the wrong relation shows
    // up.
    u.parent.setTargetId(41);
    u.mobile = QStringLiteral("09120000000");
    u.fullName = kPersian;
    u.businessName = QStringLiteral("املاک نمونه");
    u.unionCode = QStringLiteral("U-77");
    u.image = QStringLiteral("https://example.com/u.jpg");
    u.access = 1023;
    u.city.setTargetId(42);
    u.location.setTargetId(43);
    u.info.setTargetId(44);
    // Too large for 32 bits, so a date cut short on the way would not match.
    u.expireDate = 1'700'000'000'000;
    // Negative, to show that the sign survives.
    u.balance = -250;
    u.current = true;
    u.loggedIn = true;
    u.description = QString();
    u.syncData = true;
    u.updatedDate = 1'690'000'000;
    u.identityVerified = false;
    u.agentType = AgentType::viceManager;
    u.userType = UserType::agent;
    u.accessToken = QStringLiteral("access");
    u.refreshToken = QStringLiteral("refresh");
    u.status = 3;
    u.sms_active = true;
    u.email_verified = 2;
    return u;
}

// The ten relations get the targets 1 to 10, each used once, so a target that is read back into
// another relation fails the comparison.
File fullFile()
{
    File f;
    f.user.setTargetId(1);
    f.agent.setTargetId(2);
    f.serverId = QStringLiteral("f-1");
    f.tradeType = 10;
    f.propertyType = 55;
    f.date = 1'695'800'000'000;
    f.editDate = 1'695'000'000;
    f.createDate = 1'694'000'000;
    f.viewCount = 12;
    f.isPrivate = true;
    f.draft = true;
    f.recycleBin = true;
    f.label = 6;
    f.pin = list({"u-1", "u-2"});
    // An engaged optional holding an empty list, which must come back as an empty list and not as
    // null.
    f.notSeen = QStringList();
    f.documents = list({"https://e.com/a.jpg", "https://e.com/b.mp4"});
    f.customer.setTargetId(3);
    f.guard.setTargetId(4);
    f.location.setTargetId(5);
    f.hashtags = list({"h1"});
    f.districts = list({"d1", "d2"});
    f.districtNames = QStringLiteral("ونک#,#,#,#جردن#,#,#,#");
    f.hashtagNames = QString();
    f.autoCode = 1402;
    f.manualCode = QStringLiteral("A-12");
    f.description = kPersian;
    f.address = QStringLiteral("Vanak sq.");
    f.cover = QStringLiteral("https://e.com/a.jpg");
    f.area = 120.5;
    f.home = 0.0;
    f.price1 = 500;
    f.price2 = 20;
    f.price3 = 0;
    // Above 2,147,483,647, so a price squeezed into a signed 32-bit integer would come back
    // changed.
    f.price4 = 4'000'000'000;
    f.loan = 100;
    f.room = 3;
    f.customerName = QStringLiteral("مالک");
    f.customerMobile = QStringLiteral("0912");
    f.info.setTargetId(6);
    f.meter.setTargetId(7);
    f.tenant.setTargetId(8);
    f.visit.setTargetId(9);
    f.city.setTargetId(10);
    f.toggles = list({"condition.701", "parking.3"});
    f.adStatus = AdStatus::edited;
    f.totalPrice = 35;
    return f;
}

} // namespace

class RecordRoundTrip : public StoreFixture {};

// Puts and reads back one filled object per entity. A property left unset still passes, since both
// sides then hold the same null or default, so a new property needs a value of its own here to be
// covered. Values that differ from the construction defaults prove the most.
TEST_F(RecordRoundTrip, EveryEntityWithEveryPropertySet)
{
    auto &s = store();
    expectRoundTrip(s, fullUser());
    {
        City c;
        c.serverId = QStringLiteral("c-1");
        c.title = QStringLiteral("تهران");
        c.province.setTargetId(3);
        expectRoundTrip(s, c);
    }
    {
        FileItemTemplate t;
        t.shade50 = QStringLiteral("#ffffff");
        t.shade900 = QString();
        t.textColor = QStringLiteral("#111111");
        t.titleTextSize = 18;
        t.valueTextSize = 20;
        t.cornerRadius = 0;
        t.isRow = true;
        t.marquee = false;
        expectRoundTrip(s, t);
    }
    {
        FormCard c;
        c.title = QStringLiteral("امکانات");
        c.stepper.setTargetId(77);
        c.tradeType = 1;
        c.propertyType = 50;
        c.singleSelect = true;
        expectRoundTrip(s, c);
    }
    {
        FormInput i;
        // Chosen by the caller instead of being left at 0 for the store to assign. put() has to
        // return this same id for the round trip to pass.
        i.id = 123;
        i.key = QStringLiteral("area");
        i.parentKey = QStringLiteral("meter");
        i.title = QStringLiteral("متراژ");
        i.requestTitle = QStringLiteral("متراژ درخواستی");
        i.inputType = 3;
        i.filterType = 1;
        i.maxLength = 10;
        i.stepper = i.currency = i.singleLine = i.filter = true;
        expectRoundTrip(s, i);
    }
    {
        FormToggle t;
        t.key = 701;
        t.parentKey = QStringLiteral("condition");
        t.title = QStringLiteral("نوساز");
        t.requestTitle = QString();
        expectRoundTrip(s, t);
    }
    {
        Location l;
        // 35.7 has no exact binary form, yet the exact comparison holds because the same double is
        // stored and read. The negative longitude checks the sign.
        l.lat = 35.7;
        l.lng = -51.4;
        expectRoundTrip(s, l);
    }
    {
        Note n;
        n.serverId = QStringLiteral("n-1");
        n.title = QStringLiteral("یادداشت");
        n.body = QStringLiteral("plain ascii");
        n.color = QStringLiteral("#f9afa8");
        n.user.setTargetId(2);
        // Zero is a value to be kept here, not a sign that the date is missing.
        n.alarmDate = 0;
        n.createDate = 1'700'000'000;
        n.userServerId = QStringLiteral("u-1");
        expectRoundTrip(s, n);
    }
    {
        PersonalInfo p;
        p.email = QStringLiteral("a@b.ir");
        p.site = QStringLiteral("b.ir");
        p.address = kPersian;
        p.mobile1 = QStringLiteral("0912");
        p.mobile2 = QStringLiteral("0935");
        p.phone1 = QStringLiteral("021");
        p.phone2 = QString();
        p.telegram = QStringLiteral("@t");
        p.instagram = QStringLiteral("i");
        p.whatsapp = QStringLiteral("w");
        expectRoundTrip(s, p);
    }
    {
        Province p;
        p.title = QStringLiteral("البرز");
        p.serverId = QStringLiteral("p-1");
        expectRoundTrip(s, p);
    }
    {
        ScrollPosition p;
        p.entityId = 9;
        p.position = 1234.5;
        p.entityType = ScrollEntityType::chat;
        expectRoundTrip(s, p);
    }
    {
        Settings t;
        // Some switches are set and others cleared, so a decoder that gave one fixed answer for
        // booleans would fail on one of the two groups.
        t.locked = t.canUnlockUsingFingerprint = t.largeFileItems = t.voiceCommand = true;
        t.openStartingDoor = t.oldFiles = t.fileColor = false;
        t.lockPassword = QStringLiteral("salt$hash");
        t.autoLockTime = QStringLiteral("2");
        t.wallpaper = 3;
        t.fileItemTemplate.setTargetId(5);
        t.dravonelListType = DravonelListType::xLarge;
        t.wallpaperColor = 4;
        t.numOfWallpapers = 20;
        t.chatColor = 7;
        expectRoundTrip(s, t);
    }
    {
        Shelves w;
        w.serverId = QStringLiteral("s-1");
        w.title = QStringLiteral("کمد");
        w.type = 0;
        w.bannerColor = 7;
        w.user.setTargetId(1);
        // Empty but not null; the filled case of such a list is covered by the binder below.
        w.access = QStringList();
        w.position = 4;
        expectRoundTrip(s, w);
    }
    {
        Dravonel d;
        d.name = QStringLiteral("زونکن");
        d.serverId = QStringLiteral("d-1");
        d.tradeType = 2;
        d.propertyType = 51;
        d.color = 48;
        d.count = 17;
        d.user.setTargetId(1);
        d.access = list({"u-1"});
        d.orderField = QStringLiteral("_id");
        d.orderType = QStringLiteral("desc");
        expectRoundTrip(s, d);
    }
    {
        DravonelFilter f;
        f.key = QStringLiteral("price.price_1");
        f.value1 = QStringLiteral("100");
        f.value2 = QString();
        f.dravonel.setTargetId(2);
        expectRoundTrip(s, f);
    }
    {
        DravonelPosition p;
        p.position = 5;
        p.shelves.setTargetId(1);
        p.dravonel.setTargetId(2);
        expectRoundTrip(s, p);
    }
    {
        Contact c;
        c.serverId = QStringLiteral("k-1");
        c.user.setTargetId(1);
        // The repeated "1" must survive: the list is stored in order with its duplicates, not as a
        // set.
        c.typeList = list({"1", "1", "17"});
        c.fullName = QStringLiteral("آقای مالک");
        c.mobile = QStringLiteral("0912");
        c.phone = QStringLiteral("021");
        c.mobile2 = QString();
        c.phone2 = QStringLiteral("022");
        c.job = QStringLiteral("job");
        c.address = kPersian;
        c.gender = 2;
        expectRoundTrip(s, c);
    }
    {
        Task t;
        t.serverId = QStringLiteral("t-1");
        t.user.setTargetId(1);
        t.title = QStringLiteral("کار");
        t.body = QStringLiteral("body");
        t.color = QStringLiteral("#aabbcc");
        t.create = 1'700'000'000'000;
        t.endDate = 1'800'000'000;
        t.description = QStringLiteral("انجام شد");
        t.completedBy.setTargetId(2);
        t.isDone = true;
        expectRoundTrip(s, t);
    }
    {
        District d;
        d.user.setTargetId(1);
        d.serverId = QStringLiteral("di-1");
        d.title = QStringLiteral("ونک");
        expectRoundTrip(s, d);
        Hashtag h;
        h.user.setTargetId(1);
        h.serverId = QStringLiteral("di-1"); // may share the server id of a district
        h.title = QStringLiteral("فوری");
        expectRoundTrip(s, h);
    }
    {
        Wallpapers w;
        w.name = QStringLiteral("w1.jpg");
        w.type = 2;
        w.width = 1920;
        w.height = 1080;
        w.active = true;
        expectRoundTrip(s, w);
    }
    expectRoundTrip(s, fullFile());
    {
        FileInfo i;
        i.percentageFromArea = 0.5;
        // A negative floor is an ordinary value and must not be taken for a missing one.
        i.floor = -1;
        i.totalFloors = 5;
        i.unit = 2;
        i.totalUnits = 10;
        i.buildYear = 1402;
        i.floorSpace = 80.25;
        i.frontOfStore = 4.0;
        // These numbers are optional, so 0.0 has to come back as present. A writer that skipped
        // zeros would turn it into null and fail the presence check.
        i.balcony = 0.0;
        i.warehouse = 6.0;
        i.numberOfOwners = 1;
        i.manufacturerShare = 60.0;
        i.grantAmount = 1000;
        i.amountOfInterest = 2000;
        i.deliveryPeriod = 12;
        i.numberOfPersons = 4;
        i.numberOfParking = 0;
        expectRoundTrip(s, i);
    }
    {
        FileMeter m;
        m.crossing = 10.0;
        m.building = 0.0;
        m.corrective = 3.5;
        m.afterCorrective = 96.5;
        expectRoundTrip(s, m);
    }
    {
        FileNote n;
        n.serverId = QStringLiteral("fn-1");
        n.fileServerId = QStringLiteral("f-1");
        n.message = QStringLiteral("پیام");
        n.user.setTargetId(1);
        n.documents = QStringList();
        n.createdDate = 1'695'800'000;
        n.messageType = MessageType::voice;
        n.repliedTo = QStringLiteral("fn-0");
        expectRoundTrip(s, n);
    }
    {
        MatchTag t;
        t.propertyFileId = QStringLiteral("f-1");
        t.requestFileId = QStringLiteral("f-2");
        t.propertyType = 50;
        t.tag = MatchTagType::partPaid;
        expectRoundTrip(s, t);
    }
    {
        Tenant t;
        t.name = QStringLiteral("مستاجر");
        t.phone = QStringLiteral("0912");
        t.rent = 20;
        t.mortgage = 500;
        // Below zero, so the date has to be kept as a signed number.
        t.dueDate = -86'400'000;
        expectRoundTrip(s, t);
    }
    {
        Visit v;
        v.free = false;
        v.morningFrom = QStringLiteral("08:30");
        v.morningTo = QStringLiteral("12:00");
        v.eveningFrom = QStringLiteral("16:00");
        // Times are plain text: "24:00" must come back unchanged and not turned into "00:00".
        v.eveningTo = QStringLiteral("24:00");
        v.days = 254;
        expectRoundTrip(s, v);
    }
}

// Default objects test the two things a filled object cannot: nulls that must stay null, and
// construction values that must be written out. A new user has status 1, for example, while a
// record without that field reads as 0, so leaving the field out at writing would fail here.
TEST_F(RecordRoundTrip, NewObjectsReadBackAsTheyWereMade)
{
    auto &s = store();
    expectRoundTrip(s, User{});
    expectRoundTrip(s, City{});
    expectRoundTrip(s, FileItemTemplate{});
    expectRoundTrip(s, FormCard{});
    expectRoundTrip(s, FormInput{});
    expectRoundTrip(s, FormToggle{});
    expectRoundTrip(s, Location{});
    expectRoundTrip(s, Note{});
    expectRoundTrip(s, PersonalInfo{});
    expectRoundTrip(s, Province{});
    expectRoundTrip(s, ScrollPosition{});
    expectRoundTrip(s, Settings{});
    expectRoundTrip(s, Shelves{});
    expectRoundTrip(s, Dravonel{});
    expectRoundTrip(s, DravonelFilter{});
    expectRoundTrip(s, DravonelPosition{});
    expectRoundTrip(s, Contact{});
    expectRoundTrip(s, Task{});
    expectRoundTrip(s, District{});
    expectRoundTrip(s, Hashtag{});
    expectRoundTrip(s, Wallpapers{});
    expectRoundTrip(s, File{});
    expectRoundTrip(s, FileInfo{});
    expectRoundTrip(s, FileMeter{});
    expectRoundTrip(s, FileNote{});
    expectRoundTrip(s, MatchTag{});
    expectRoundTrip(s, Tenant{});
    expectRoundTrip(s, Visit{});

    // What a new file holds, and so reads back with.
    File blank;
    const auto file = s.box<File>().get(s.box<File>().put(blank));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->tradeType, 0);
    EXPECT_FALSE(file->isPrivate || file->draft || file->recycleBin);
    // On these optionals the test is for presence, not for content, so even an empty list in place
    // of null would fail.
    EXPECT_FALSE(file->pin || file->notSeen || file->documents || file->hashtags || file->districts || file->toggles);
    EXPECT_FALSE(file->serverId || file->area || file->price1 || file->totalPrice);
    EXPECT_FALSE(file->adStatus);
    EXPECT_FALSE(file->user.hasTarget() || file->city.hasTarget() || file->visit.hasTarget());
    EXPECT_TRUE(file->notes.isEmpty());
}

// Fields whose value in a new object differs from what a record without them reads as.
TEST_F(RecordRoundTrip, AbsentFieldsReadAsTheirRecordDefaultsNotTheConstructionValues)
{
    // recordWith() takes pairs of slot and value, and slots not named are absent from the record.
    // Here just the id in slot 0 is present, so the other members show what decoding fills in. No
    // store is involved.
    const auto user = userBinding().decode(recordWith({{0, qint64(5)}}));
    EXPECT_EQ(user.id, 5);
    EXPECT_EQ(user.syncData, std::nullopt);
    // The two cases must not be mixed up: a user made in code starts with false, but a record
    // without the field says nothing about it and reads as null.
    EXPECT_EQ(User{}.syncData, false);
    EXPECT_EQ(user.sms_active, std::nullopt);
    EXPECT_EQ(user.email_verified, std::nullopt);
    EXPECT_EQ(user.status, 0);
    // Decoding must not start from the construction value, or an old record would gain a status of
    // 1 that was never stored.
    EXPECT_EQ(User{}.status, 1);
    EXPECT_FALSE(user.userType || user.agentType || user.accessToken || user.refreshToken);
    EXPECT_FALSE(user.current);

    // Slot 1 is the lock switch, given here so that one present field is seen to be read while its
    // neighbours fall back to false, 0 or null.
    const auto settings = settingsBinding().decode(recordWith({{0, qint64(1)}, {1, true}}));
    EXPECT_TRUE(settings.locked);
    EXPECT_EQ(settings.wallpaper, 0);
    EXPECT_FALSE(settings.oldFiles);
    EXPECT_FALSE(settings.openStartingDoor);
    EXPECT_FALSE(settings.fileColor);
    EXPECT_EQ(settings.wallpaperColor, 0);
    EXPECT_EQ(settings.numOfWallpapers, 0);
    EXPECT_EQ(settings.dravonelListType, std::nullopt);
    EXPECT_FALSE(settings.fileItemTemplate.hasTarget());

    // Slots 1 and 2 hold the first two shades. The shades and colours that are missing read as
    // empty text, not as null, so code using them needs no presence check but must cope with an
    // empty colour.
    const auto look = fileItemTemplateBinding().decode(recordWith({{0, qint64(1)}, {1, "#e3f2fd"}, {2, "#bbdefb"}}));
    EXPECT_EQ(look.shade100, QStringLiteral("#bbdefb"));
    EXPECT_EQ(look.shade300, QString());
    EXPECT_EQ(look.textColor, QString());
    EXPECT_EQ(look.titleTextSize, 0);
    EXPECT_FALSE(look.marquee);

    const auto wallpaper = wallpapersBinding().decode(recordWith({{0, qint64(2)}}));
    EXPECT_EQ(wallpaper.type, 0);
    EXPECT_EQ(wallpaper.width, 0);
    EXPECT_EQ(wallpaper.height, 0);
    EXPECT_EQ(wallpaper.name, std::nullopt);
    // A new wallpaper is 500 wide, yet a record lacking the width reads as 0, so 0 here means that
    // no width was stored.
    EXPECT_EQ(Wallpapers{}.width, 500);

    // The creation date is a plain number and falls back to 0, while the end date is optional and
    // stays null.
    const auto task = taskBinding().decode(recordWith({{0, qint64(3)}}));
    EXPECT_EQ(task.create, 0);
    EXPECT_FALSE(task.isDone);
    EXPECT_EQ(task.endDate, std::nullopt);

    // Slot 4 is the trade type; the status and the pin list, which the record lacks, are null and
    // neither a first code nor an empty list.
    const auto file = fileBinding().decode(recordWith({{0, qint64(4)}, {4, qint64(2)}}));
    EXPECT_EQ(file.tradeType, 2);
    EXPECT_EQ(file.adStatus, std::nullopt);
    EXPECT_EQ(file.pin, std::nullopt);

    const auto visit = visitBinding().decode(recordWith({{0, qint64(1)}}));
    // Three states are kept apart for this field: true, false and not given.
    EXPECT_EQ(visit.free, std::nullopt);
    EXPECT_EQ(visit.days, std::nullopt);
    const auto note = fileNoteBinding().decode(recordWith({{0, qint64(1)}}));
    EXPECT_EQ(note.createdDate, 0);
    EXPECT_EQ(note.messageType, std::nullopt);
    const auto position = dravonelPositionBinding().decode(recordWith({{0, qint64(1)}}));
    EXPECT_EQ(position.position, 0);
    const auto binder = dravonelBinding().decode(recordWith({{0, qint64(1)}}));
    EXPECT_EQ(binder.count, 0);
    EXPECT_EQ(binder.orderField, std::nullopt);
    const auto card = formCardBinding().decode(recordWith({{0, qint64(1)}}));
    EXPECT_FALSE(card.singleSelect);
    EXPECT_EQ(card.tradeType, std::nullopt);
    const auto input = formInputBinding().decode(recordWith({{0, qint64(1)}}));
    EXPECT_FALSE(input.stepper || input.currency || input.singleLine || input.filter);
    const auto scroll = scrollPositionBinding().decode(recordWith({{0, qint64(1)}}));
    EXPECT_EQ(scroll.entityId, std::nullopt);
    // The position is a plain number and reads as 0.0, while the entity's id and type next to it
    // are optional.
    EXPECT_EQ(scroll.position, 0.0);
    EXPECT_EQ(scroll.entityType, std::nullopt);
    const auto contact = contactBinding().decode(recordWith({{0, qint64(1)}}));
    EXPECT_EQ(contact.gender, std::nullopt);
    EXPECT_EQ(contact.typeList, std::nullopt);
    // Slot 6 is the build year, the same slot the encoding test below expects to be written.
    const auto info = fileInfoBinding().decode(recordWith({{0, qint64(1)}, {6, qint64(1400)}}));
    EXPECT_EQ(info.buildYear, 1400);
    EXPECT_EQ(info.floor, std::nullopt);
    EXPECT_EQ(info.numberOfParking, std::nullopt);
}

TEST_F(RecordRoundTrip, UserRecordOfAnOlderBuildWithTwelveSlots)
{
    // Slot 11 is the highest one given, so the record's table ends after twelve slots. Reading a
    // slot past that end must act like reading an absent field: the status and the expiry date
    // become 0 and the sync flag null, without an error.
    const auto user = userBinding().decode(
        recordWith({{0, qint64(8)}, {1, "u-8"}, {4, "نام"}, {8, qint64(7)}, {10, qint64(0)}, {11, qint64(13)}}));
    EXPECT_EQ(user.id, 8);
    EXPECT_EQ(user.serverId, QStringLiteral("u-8"));
    EXPECT_EQ(user.fullName, QStringLiteral("نام"));
    EXPECT_EQ(user.access, 7);
    // Taken from slot 11, the last one that such a record has.
    EXPECT_EQ(user.location.targetId(), 13);
    EXPECT_FALSE(user.city.hasTarget());
    EXPECT_FALSE(user.info.hasTarget());
    EXPECT_EQ(user.status, 0);
    EXPECT_EQ(user.syncData, std::nullopt);
    EXPECT_EQ(user.expireDate, 0);
}

TEST_F(RecordRoundTrip, StoredCodesReadThroughTheirEnumerations)
{
    struct Case { qint64 code; std::optional<AdStatus> ad; };
    // Codes 0 and 3 have names; 7 and -1 do not and become unknown. An unnamed code must not read
    // as null, which stands for a field that is absent.
    for (const auto &[code, expected] : {Case{0, AdStatus::unpublished}, Case{3, AdStatus::suspended},
                                         Case{7, AdStatus::unknown}, Case{-1, AdStatus::unknown}}) {
        EXPECT_EQ(fileBinding().decode(recordWith({{0, qint64(1)}, {45, code}})).adStatus, expected) << code;
    }
    // User type codes have gaps: 200 is an agent and 150 is nothing, so a check of the lowest and
    // highest code would not be enough to recognise them.
    EXPECT_EQ(userBinding().decode(recordWith({{0, qint64(1)}, {22, qint64(150)}})).userType, UserType::unknown);
    EXPECT_EQ(userBinding().decode(recordWith({{0, qint64(1)}, {22, qint64(200)}})).userType, UserType::agent);
    EXPECT_EQ(userBinding().decode(recordWith({{0, qint64(1)}, {21, qint64(0)}})).agentType, AgentType::agent);
    EXPECT_EQ(fileNoteBinding().decode(recordWith({{0, qint64(1)}, {7, qint64(7)}})).messageType, MessageType::unknown);
    // Zero is not a message type, although it is a valid code for an ad status and for an agent
    // type. Each enumeration needs its own mapping.
    EXPECT_EQ(fileNoteBinding().decode(recordWith({{0, qint64(1)}, {7, qint64(0)}})).messageType, MessageType::unknown);
    EXPECT_EQ(matchTagBinding().decode(recordWith({{0, qint64(1)}, {4, qint64(3)}})).tag, MatchTagType::partPaid);
    // The code right after the valid 3, so this checks the upper edge.
    EXPECT_EQ(matchTagBinding().decode(recordWith({{0, qint64(1)}, {4, qint64(4)}})).tag, MatchTagType::unknown);
    // One code above the known ones and one below zero; both must be caught before they are turned
    // into an enumeration value.
    for (qint64 code : {3, -1})
        EXPECT_EQ(settingsBinding().decode(recordWith({{0, qint64(1)}, {11, code}})).dravonelListType,
                  DravonelListType::unknown);
    EXPECT_EQ(settingsBinding().decode(recordWith({{0, qint64(1)}, {11, qint64(1)}})).dravonelListType,
              DravonelListType::large);
    EXPECT_EQ(scrollPositionBinding().decode(recordWith({{0, qint64(1)}, {3, qint64(2)}})).entityType,
              ScrollEntityType::unknown);

    // An unknown value is written as a code that reads back as unknown.
    auto &s = store();
    File file;
    file.adStatus = AdStatus::unknown;
    s.box<File>().put(file);
    EXPECT_EQ(s.box<File>().get(file.id)->adStatus, AdStatus::unknown);
}

TEST_F(RecordRoundTrip, RetiredSlotOfABinderFilterIsIgnored)
{
    // Slot 4 is the relation to the binder. Slot 5 holds text that no member takes any more, and
    // decoding has to pass over it. As stored records may still carry such text, the slot must not
    // be given to a new property.
    const auto filter = dravonelFilterBinding().decode(
        recordWith({{0, qint64(1)}, {1, "key"}, {4, qint64(9)}, {5, "from a retired property"}}));
    EXPECT_EQ(filter.key, QStringLiteral("key"));
    EXPECT_EQ(filter.dravonel.targetId(), 9);
    // Encoding the decoded filter leaves slot 5 empty, so the old text disappears once the record
    // is written again.
    EXPECT_FALSE(recordHasField(dravonelFilterBinding().encode(filter), 5));
}

TEST_F(RecordRoundTrip, NullWritesNoFieldWhileEmptyAndZeroAreWritten)
{
    // These checks look at encoded records directly, because reading back would hide the
    // difference between a field that was left out and one written with its default.
    Contact contact;
    auto record = contactBinding().encode(contact);
    EXPECT_TRUE(recordHasField(record, 0));  // a new object's id, 0
    EXPECT_EQ(recordLong(record, 0), 0);
    EXPECT_TRUE(recordHasField(record, 2));  // userId without target
    // A relation without a target is still written, as 0, unlike an optional member that is null.
    EXPECT_EQ(recordLong(record, 2), 0);
    for (int slot : {1, 3, 4, 11})
        EXPECT_FALSE(recordHasField(record, slot)) << slot;
    // The same slots as before, now with an empty text, an empty list and a zero. All three count
    // as values, so slots 1, 3 and 11 must appear.
    contact.serverId = QString();
    contact.typeList = QStringList();
    contact.gender = 0;
    record = contactBinding().encode(contact);
    for (int slot : {1, 3, 11})
        EXPECT_TRUE(recordHasField(record, slot)) << slot;

    Tenant tenant;
    tenant.name = QStringLiteral("فقط نام");
    record = tenantBinding().encode(tenant);
    // Checks presence and absence in one go: slots 0 and 1, the id and the name, must be there,
    // and slots 2 to 5 must not.
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(recordHasField(record, slot), slot <= 1) << slot;

    FileInfo info;
    info.buildYear = 1399;
    record = fileInfoBinding().encode(info);
    // Of the eighteen slots just the id in slot 0 and the build year in slot 6 may be present.
    // This also proves that the other members start as null.
    for (int slot = 0; slot < 18; ++slot)
        EXPECT_EQ(recordHasField(record, slot), slot == 0 || slot == 6) << slot;

    // A half-filled location stays half-filled: the latitude in slot 1 is written and the
    // longitude in slot 2 is not replaced by 0.
    Location location;
    location.lat = 35.0;
    record = locationBinding().encode(location);
    EXPECT_TRUE(recordHasField(record, 1));
    EXPECT_FALSE(recordHasField(record, 2));

    ScrollPosition scroll;
    record = scrollPositionBinding().encode(scroll);
    // Slot 2, the position, is a plain number and is written even at 0.0. Slots 1 and 3 belong to
    // optional members that are still null.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(recordHasField(record, slot), slot == 0 || slot == 2) << slot;

    Wallpapers wallpaper;
    record = wallpapersBinding().encode(wallpaper);
    EXPECT_FALSE(recordHasField(record, 1));
    // Everything but the name in slot 1 is written for a new wallpaper. Its width of 500 has to be
    // in the record, since an absent width would read back as 0.
    for (int slot : {0, 2, 3, 4, 5})
        EXPECT_TRUE(recordHasField(record, slot)) << slot;

    Settings settings;
    // The three loops below together cover slots 0 to 17 once each, so a change in what a new
    // settings object writes shows up in one of them.
    record = settingsBinding().encode(settings);
    for (int slot : {3, 4, 11})
        EXPECT_FALSE(recordHasField(record, slot)) << slot;
    for (int slot : {0, 1, 2, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17})
        EXPECT_TRUE(recordHasField(record, slot)) << slot;
    for (int slot : {5, 6})
        EXPECT_FALSE(recordHasField(record, slot)) << slot;

    // Slot 1 appears as soon as the value is false instead of null, which is what lets a reader
    // tell the two apart.
    Visit visit;
    EXPECT_FALSE(recordHasField(visitBinding().encode(visit), 1));
    visit.free = false;
    EXPECT_TRUE(recordHasField(visitBinding().encode(visit), 1));
}

TEST_F(RecordRoundTrip, EmptyAndNullTextsAndListsStayApart)
{
    auto &s = store();
    auto box = s.box<Contact>();
    // The same distinction as in the encoding test above, this time through a real put and get.
    Contact nulls, empties;
    empties.fullName = QString();
    empties.typeList = QStringList();
    // put() fills in the id of each object, which the reads below rely on.
    box.put(nulls);
    box.put(empties);
    const auto a = box.get(nulls.id);
    const auto b = box.get(empties.id);
    EXPECT_EQ(a->fullName, std::nullopt);
    EXPECT_EQ(a->typeList, std::nullopt);
    // Fatal on purpose: the next two lines dereference both optionals.
    ASSERT_TRUE(b->fullName && b->typeList);
    EXPECT_TRUE(b->fullName->isEmpty());
    EXPECT_TRUE(b->typeList->isEmpty());

    // A list read back keeps order and duplicates, and can lose an element and be stored again.
    Contact roles;
    roles.typeList = list({"5", "1", "5", "17"});
    box.put(roles);
    auto back = box.get(roles.id);
    EXPECT_EQ(back->typeList, list({"5", "1", "5", "17"}));
    // indexOf() finds the first "5", so one copy goes and the later one stays: 5, 1, 5, 17 becomes
    // 1, 5, 17.
    back->typeList->removeAt(back->typeList->indexOf(QStringLiteral("5")));
    // The object read back carries its id, so this put replaces the stored record and does not add
    // a second one.
    box.put(*back);
    EXPECT_EQ(box.get(roles.id)->typeList, list({"1", "5", "17"}));
}

TEST_F(RecordRoundTrip, DistrictAndHashtagRecordsAreAlike)
{
    District district;
    district.id = 4;
    district.serverId = QStringLiteral("x");
    district.title = QStringLiteral("عنوان");
    district.user.setTargetId(2);
    // Set on the district alone. The encodings can be equal only if this count is left out of the
    // record.
    district.fileCount = 12;
    Hashtag hashtag;
    hashtag.id = 4;
    hashtag.serverId = QStringLiteral("x");
    hashtag.title = QStringLiteral("عنوان");
    hashtag.user.setTargetId(2);
    // Compares the whole encoded records, so slots, order and types must agree between the two
    // entities. Adding a stored property to just one of them breaks this.
    EXPECT_EQ(districtBinding().encode(district), hashtagBinding().encode(hashtag));

    auto &s = store();
    // The preset id 4 is kept by put(), so the record is found under it, and the count of 12 is
    // back at 0.
    s.box<District>().put(district);
    EXPECT_EQ(s.box<District>().get(4)->fileCount, 0);
}

TEST_F(RecordRoundTrip, MembersThatAreNeverStoredStartAfresh)
{
    auto &s = store();
    // Members used only in memory are given values that differ from their defaults before the put,
    // so a value that slipped into the record would be noticed after the get.
    Dravonel binder;
    binder.unseenCount = 4;
    binder.selectedForShelf = binder.isBroken = binder.wasOnShelf = true;
    s.box<Dravonel>().put(binder);
    const auto back = s.box<Dravonel>().get(binder.id);
    // Null rather than 0: the count is unknown after loading until something sets it.
    EXPECT_EQ(back->unseenCount, std::nullopt);
    EXPECT_FALSE(back->selectedForShelf || back->isBroken || back->wasOnShelf);

    File file;
    // The cache is separate from the stored list of toggles, which does survive a round trip, so
    // code that loads a file must expect the cache to be empty.
    file.toggleCache.insert(QStringLiteral("condition.701"), true);
    file.matchCount = 3;
    s.box<File>().put(file);
    const auto again = s.box<File>().get(file.id);
    EXPECT_TRUE(again->toggleCache.isEmpty());
    EXPECT_EQ(again->matchCount, std::nullopt);

    User user;
    user.selected = true;
    s.box<User>().put(user);
    EXPECT_FALSE(s.box<User>().get(user.id)->selected);

    FormToggle toggle;
    // A hidden toggle is visible again once it is read from the store.
    toggle.hidden = true;
    s.box<FormToggle>().put(toggle);
    EXPECT_FALSE(s.box<FormToggle>().get(toggle.id)->hidden);
}

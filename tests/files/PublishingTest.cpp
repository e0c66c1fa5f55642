/*
 * Checks publishing from the JSON records up to the dialogs that edit, share and post a file's ad.
 * The record tests are plain and need no server; the others build on PublishTest and drive real
 * widgets by clicking them. A dialog test usually opens a sheet, advances the clock past its
 * animation, waits for the network, and then compares the widgets, the noted requests and the
 * stored file. Request bodies are compared as exact text, so the order of their keys counts too.
 * Guarded pointers are used for the dialogs, because several tests end by checking that one has
 * been deleted.
 */
#include "PublishFixture.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/ListDialogRow.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/Sheets.h"
#include "common/frames/AppBackButton.h"
#include "common/map/MapPageArgs.h"
#include "common/map/MapPreviewBox.h"
#include "common/media/AppImage.h"
#include "common/routing/PendingRouteResult.h"
#include "common/text/AppText.h"
#include "files/publish/LinkSheets.h"
#include "files/publish/PublicAdEditor.h"
#include "files/publish/PublicDistrictPicker.h"
#include "widgets/publish/PublishWidgets.h"
#include "files/publish/Publishing.h"
#include "files/publish/ShareText.h"
#include "server/ApiClient.h"
#include "server/JsonFields.h"
#include "services/channel/ChannelRepository.h"
#include "services/districts/PublicDistrictService.h"
#include "services/files/PublicAd.h"

#include <algorithm>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// ---- the records

struct DistrictCase {
    // Shown through SCOPED_TRACE, so a failure in the loop names its row.
    const char *name;
    const char *record;
    bool accepted;
};
// Rows 0 and 1 are also used by index in the tests below, so new rows belong at the end. The
// rejected rows cover a missing key, a null and a number given as text; a real number in place of
// an integer is accepted.
const DistrictCase kDistrictCases[] = {
    {"whole", R"({"_id":"d","city_ref":"c","title":"t","status":1,"created_at":2,"updated_at":3})", true},
    {"reals truncated", R"({"_id":"d","city_ref":"c","title":"t","status":1.9,"created_at":2.5,"updated_at":-3.7})", true},
    {"no title", R"({"_id":"d","city_ref":"c","status":1,"created_at":2,"updated_at":3})", false},
    {"null id", R"({"_id":null,"city_ref":"c","title":"t","status":1,"created_at":2,"updated_at":3})", false},
    {"text status", R"({"_id":"d","city_ref":"c","title":"t","status":"1","created_at":2,"updated_at":3})", false},
    {"no updated_at", R"({"_id":"d","city_ref":"c","title":"t","status":1,"created_at":2})", false},
};

// Rejected rows must throw; accepted ones must survive being written and read back unchanged.
TEST(PublicRecords, ADistrictNeedsAllSixKeys)
{
    for (const auto &c : kDistrictCases) {
        SCOPED_TRACE(c.name);
        const json::object record = json::parse(c.record).as_object();
        if (!c.accepted) {
            EXPECT_THROW(PublicDistrict::fromJson(record), JsonTypeError);
            continue;
        }
        const PublicDistrict district = PublicDistrict::fromJson(record);
        EXPECT_EQ(district.id, u"d"_s);
        EXPECT_EQ(PublicDistrict::fromJson(district.toJson()), district);
    }
    // Reals are cut toward zero, not rounded or floored: 1.9 becomes 1, 2.5 becomes 2 and -3.7
    // becomes -3, where flooring would give -4.
    const auto truncated = PublicDistrict::fromJson(json::parse(kDistrictCases[1].record).as_object());
    EXPECT_EQ(truncated.status, 1);
    EXPECT_EQ(truncated.createdAt, 2);
    EXPECT_EQ(truncated.updatedAt, -3);
    // Written in the order of the record: _id, city_ref, title, status, created_at, updated_at.
    EXPECT_EQ(json::serialize(truncated.toJson()),
              R"({"_id":"d","city_ref":"c","title":"t","status":1,"created_at":2,"updated_at":-3})");
}

TEST(PublicRecords, TheListAndTheEnvelope)
{
    // A missing list and a null list both read as no data, which differs from an empty array.
    EXPECT_FALSE(PublicDistrictList::fromJson(json::parse(R"({"statusCode":200})").as_object()).data);
    EXPECT_FALSE(PublicDistrictList::fromJson(json::parse(R"({"data":null})").as_object()).data);
    // Row 0 has its keys in the order they are written, so the same text can serve as input here
    // and as the expected output at the end.
    const auto list = PublicDistrictList::fromJson(json::parse(std::string(R"({"data":[)") + kDistrictCases[0].record + "]}").as_object());
    ASSERT_TRUE(list.data);
    EXPECT_EQ(list.data->size(), 1u);
    // One item that is not an object makes the whole list throw; it is not skipped.
    EXPECT_THROW(PublicDistrictList::fromJson(json::parse(R"({"data":[1]})").as_object()), JsonTypeError);
    EXPECT_EQ(json::serialize(dataEnvelopeToJson(json::value(7))), R"({"data":7})");
    EXPECT_EQ(json::serialize(list.toJson()), std::string(R"({"data":[)") + kDistrictCases[0].record + "]}");
}

// Null and absent parts read the same way, but a part that is present with the wrong type throws.
TEST(PublicRecords, AnAdReadsItsOptionalParts)
{
    const PublicAd empty = PublicAd::fromJson(json::parse(R"({"public_map":null,"public_district":null})").as_object());
    EXPECT_FALSE(empty.map);
    EXPECT_FALSE(empty.district);
    EXPECT_FALSE(empty.media);
    // A whole ad writes its empty parts as null, while a PublicAdChange leaves them out.
    EXPECT_EQ(json::serialize(empty.toJson()),
              R"({"public_description":null,"public_map":null,"public_district":null,"public_media":null})");
    // An empty map object is still a map, only without coordinates. The editor test further down
    // relies on this difference.
    const PublicAd bare = PublicAd::fromJson(json::parse(R"({"public_map":{}})").as_object());
    ASSERT_TRUE(bare.map);
    EXPECT_FALSE(bare.map->lat);
    // The latitude is given as the integer 35 and must be accepted as the real 35.0.
    const PublicAd whole = PublicAd::fromJson(json::parse(R"({"public_map":{"lat":35,"lng":51.5},"public_media":["a"]})")
                                                  .as_object());
    EXPECT_EQ(whole.map->lat, 35.0);
    EXPECT_EQ(whole.media, QStringList{u"a"_s});
    EXPECT_THROW(PublicAd::fromJson(json::parse(R"({"public_media":[1]})").as_object()), JsonTypeError);
    // The district inside an ad is held to the same rule as one in a list: an id alone is not
    // enough.
    EXPECT_THROW(PublicAd::fromJson(json::parse(R"({"public_district":{"_id":"x"}})").as_object()), JsonTypeError);
}

TEST(PublicRecords, TheMapPageArguments)
{
    EXPECT_EQ(json::serialize(MapPageArgs{.selectable = true}.toJson()), R"({"selectable":true})");
    const MapPageArgs args{.selectable = true, .place = QPointF(35.5, 51.25)};
    // The point holds latitude in x and longitude in y, but the coordinates array is written
    // longitude first. So (35.5, 51.25) comes out as 51.25, then 35.5, in the exponent form
    // Boost.JSON uses for doubles.
    EXPECT_EQ(json::serialize(args.toJson()), R"({"selectable":true,"place":{"coordinates":[5.125E1,3.55E1]}})");
    EXPECT_EQ(MapPageArgs::fromJson(args.toJson()).place, QPointF(35.5, 51.25));
    // A place with named lat and lng is read too, and gives the same latitude-first point.
    EXPECT_EQ(MapPageArgs::fromJson(json::parse(R"({"place":{"lat":1,"lng":2}})").as_object()).place, QPointF(1, 2));
    // Coordinates of the wrong type give no place and do not throw, unlike the ad records above.
    EXPECT_FALSE(MapPageArgs::fromJson(json::parse(R"({"place":{"coordinates":["a",1]}})").as_object()).place);
}

TEST(PublicRecords, AChangeSendsOnlyThePartsThatHaveAValue)
{
    struct Case {
        const char *name;
        PublicAdChange change;
        const char *body;
    };
    // An empty picture list counts as no value and is left out. A default map point does count,
    // and is sent as latitude 0 and longitude 0.
    const Case cases[] = {
        {"nothing", {}, "{}"},
        {"district only", {.districtId = u"pd-1"_s}, R"({"public_district":"pd-1"})"},
        {"all", {.description = u"d"_s, .districtId = u"pd-1"_s, .map = PublicMapPoint{}, .media = {u"m"_s}},
         R"({"public_media":["m"],"public_description":"d","public_district":"pd-1","public_map":{"lat":0E0,"lng":0E0}})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        json::object body;
        c.change.writeTo(body);
        EXPECT_EQ(json::serialize(body), c.body);
    }
}

// ---- the editor

class PublicAdEditorTest : public PublishTest {
protected:
    // Shows the editor, runs its 300 ms opening and keeps a guarded pointer to it. The ad itself
    // may still be on its way, so callers wait with loaded() before they touch the pages.
    PublicAdEditor *open(const File &file, PublicAdEditor::Handlers handlers = {},
                         PublicAdEditor::Ending ending = PublicAdEditor::Ending::save)
    {
        PublicAdEditor::show(host.get(), view(file), rights(), std::move(handlers), ending);
        clock.advance(300);
        editor = topmost<PublicAdEditor>();
        return editor;
    }
    // The pointer is tested first on each round, as the editor may be gone while the event loop
    // runs.
    bool loaded() { return until([&] { return editor && editor->isLoaded(); }); }
    // The district chosen in the picker the district button opens, by its title.
    void pickDistrict(const QString &title)
    {
        // Goes through the real picker: the clock opens it, the network fills it, the row is
        // clicked, and the clock closes it again. A failed ASSERT leaves only this helper, so the
        // calling test goes on and fails at its own checks.
        editor->districtButton()->click();
        clock.advance(300);
        auto *picker = topmost<PublicDistrictPicker>();
        ASSERT_TRUE(picker);
        ASSERT_TRUE(until([&] { return !picker->isBusy() && !picker->shownDistricts().empty(); }));
        const auto &shown = picker->shownDistricts();
        const auto it = std::find_if(shown.begin(), shown.end(), [&](const auto &d) { return d.title == title; });
        ASSERT_NE(it, shown.end());
        // Rows and shown districts share one order, so the position found in the list is also the
        // row to click.
        picker->rows().at(static_cast<int>(it - shown.begin()))->click();
        clock.advance(300);
    }
    // Presses the main button on pages 0, 1 and 2. A district must be chosen beforehand, or the
    // first press stays on page 0 and the final check fails.
    void toPage3()
    {
        for (int i = 0; i < 3; ++i)
            editor->mainButton()->click();
        ASSERT_EQ(editor->page(), 3);
    }

    QPointer<PublicAdEditor> editor;
};

// The ad of f-1 is empty: a district chosen and nothing else sends only the district; the
// done page comes 200 ms after the answer and its button closes and calls on done.
TEST_F(PublicAdEditorTest, AnAdWithOnlyADistrictSendsOnlyTheDistrict)
{
    int done = 0;
    ASSERT_TRUE(open(first, {.onDone = [&] { ++done; }}));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(editor->cityButton()->labelText()->text(), u"شهر : تهران"_s);
    EXPECT_EQ(editor->districtButton()->labelText()->text(), u"انتخاب محله"_s);
    pickDistrict(u"منطقه 12"_s);
    EXPECT_EQ(editor->districtButton()->labelText()->text(), u"محله : منطقه 12"_s);
    toPage3();
    EXPECT_EQ(editor->mainButton()->labelText()->text(), u"ویرایش اطلاعات"_s);
    // Forgets the requests made while loading and picking, so that only the save is counted.
    server.clearRequests();
    editor->mainButton()->click();
    EXPECT_TRUE(editor->isSaving());
    EXPECT_EQ(editor->targetHeight(), PublicAdEditor::kTallHeight);
    // A second press while the save runs sends nothing.
    editor->mainButton()->click();
    // This waits for the network only. The test clock stands still, so the pause before the done
    // page has not begun to pass and the page is still 3 below.
    ASSERT_TRUE(until([&] { return !editor->isSaving(); }));
    const auto puts = requestsTo("PUT", "property/public_info/f-1");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(bodyOf(puts[0]), R"({"public_district":"pd-2"})");
    EXPECT_EQ(editor->page(), 3);
    clock.advance(PublicAdEditor::kDonePauseMs);
    EXPECT_EQ(editor->page(), 4);
    EXPECT_EQ(editor->mainButton()->labelText()->text(), u"خُب!"_s);
    // The default ending only saves the ad; it does not mark the file as published.
    EXPECT_EQ(stored("f-1")->adStatus, AdStatus::unpublished);
    editor->mainButton()->click();
    // The callback has run by the time the click returns, while the editor itself needs 300 ms
    // more to close.
    EXPECT_EQ(done, 1);
    clock.advance(300);
    EXPECT_FALSE(editor);
}

// Without a district the first page stays, with the notice for 3 s; a city change clears
// the district chosen before.
TEST_F(PublicAdEditorTest, TheFirstPageWantsACityAndADistrict)
{
    ASSERT_TRUE(open(second));
    ASSERT_TRUE(loaded());
    // The seeded ad of f/2 fills the editor, so there is a district to lose when the city changes.
    ASSERT_TRUE(editor->district());
    EXPECT_EQ(editor->district()->id, u"pd-1"_s);
    EXPECT_EQ(editor->descriptionField()->text(), u"نورگیر"_s);
    editor->setCity(cities[1]);
    EXPECT_FALSE(editor->district());
    EXPECT_EQ(editor->cityButton()->labelText()->text(), u"شهر : شیراز"_s);
    editor->mainButton()->click();
    EXPECT_EQ(editor->page(), 0);
    EXPECT_TRUE(editor->isErrorShown());
    EXPECT_EQ(editor->errorText(), PublicAdEditor::kDistrictMissingText.toString());
    // The two steps bracket the notice's end: 16 ms before it the notice still shows, and after 32
    // ms more, 16 ms past it, both the notice and its text are gone.
    clock.advance(PublicAdEditor::kNoticeMs - 16);
    EXPECT_TRUE(editor->isErrorShown());
    clock.advance(32);
    EXPECT_FALSE(editor->isErrorShown());
    EXPECT_TRUE(editor->errorText().isEmpty());
    // The city's picker lists only that city's districts.
    pickDistrict(u"قصرالدشت"_s);
    editor->mainButton()->click();
    EXPECT_EQ(editor->page(), 1);
}

// "public_map" {} reads as (0, 0) and turns the map on; with the map off the point is not
// sent; pictures toggle; "کپی متن" replaces the typed text.
TEST_F(PublicAdEditorTest, TheMapPointPicturesAndDescription)
{
    // Seeded before the editor opens, since the ad is read on loading. The stored picture is not
    // one of the file's own documents, so the choice starts with a picture that has no tile.
    ASSERT_TRUE(server.seed(json::parse(R"({"data": {"public_info": {"f-1": {"public_map": {},
        "public_district": "pd-1", "public_media": ["gone.jpg"]}}}})")));
    ASSERT_TRUE(open(first));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(editor->point(), QPointF(0, 0));
    EXPECT_TRUE(editor->showsOnMap());
    EXPECT_EQ(editor->startPoint(), QPointF(0, 0));
    editor->mainButton()->click();
    ASSERT_EQ(editor->mediaTiles().size(), 2);
    // The order of choosing is kept. Starting from gone.jpg, tile 1 adds document 1, tile 0 adds
    // document 0, the next press on tile 1 takes document 1 out, and the last one puts it back at
    // the end. The result is gone.jpg, document 0, document 1.
    editor->mediaTiles()[1]->click();
    editor->mediaTiles()[0]->click();
    editor->mediaTiles()[1]->click();
    editor->mediaTiles()[1]->click();
    EXPECT_EQ(editor->selectedMedia(), (QStringList{u"gone.jpg"_s, first.documents->at(0), first.documents->at(1)}));
    editor->mainButton()->click();
    EXPECT_TRUE(editor->pickPointButton()->isVisible());
    // Only a point from the map page counts.
    editor->takeMapResult(QVariant(u"35,51"_s));
    EXPECT_EQ(editor->point(), QPointF(0, 0));
    // A QPointF is taken, with latitude first, and the preview follows the editor's point at once.
    editor->takeMapResult(QVariant(QPointF(35.75, 51.5)));
    EXPECT_EQ(editor->point(), QPointF(35.75, 51.5));
    EXPECT_EQ(editor->mapPreview()->point(), QPointF(35.75, 51.5));
    // Turning the map off hides the button for choosing a point, and the chosen point must then
    // stay out of the saved body.
    editor->mapRow()->click();
    EXPECT_FALSE(editor->showsOnMap());
    EXPECT_FALSE(editor->pickPointButton()->isVisible());
    editor->mainButton()->click();
    editor->descriptionField()->setText(u"typed"_s);
    editor->copyChip()->click();
    EXPECT_EQ(editor->descriptionField()->text(), first.description.value());
    server.clearRequests();
    editor->mainButton()->click();
    ASSERT_TRUE(until([&] { return !editor->isSaving(); }));
    const auto puts = requestsTo("PUT", "property/public_info/f-1");
    ASSERT_EQ(puts.size(), 1u);
    const json::object body = puts[0].at("body").as_object();
    EXPECT_FALSE(body.contains("public_map"));
    // The picture without a tile is sent along with the two documents; saving does not drop it.
    EXPECT_EQ(body.at("public_media").as_array().size(), 3u);
    EXPECT_EQ(body.at("public_description").as_string(), first.description->toStdString());
}

// A failed save clears the indicator and stays on the page; the press after it saves again.
TEST_F(PublicAdEditorTest, AFailedSaveCanBeTriedAgain)
{
    ASSERT_TRUE(open(second));
    ASSERT_TRUE(loaded());
    toPage3();
    // The path is given in its encoded form, as it travels. The failure is spent on the first
    // save, so the second one below goes through.
    ASSERT_TRUE(server.fail(json::parse(R"({"path": "property/public_info/f%2F2", "method": "PUT", "status": 500})")));
    editor->mainButton()->click();
    ASSERT_TRUE(until([&] { return !editor->isSaving(); }));
    EXPECT_EQ(editor->page(), 3);
    EXPECT_FALSE(messages.isEmpty());
    // The pause that leads to the done page after a good save passes here with no effect, which
    // shows that a failure does not start it.
    clock.advance(PublicAdEditor::kDonePauseMs);
    EXPECT_EQ(editor->page(), 3);
    editor->mainButton()->click();
    ASSERT_TRUE(until([&] { return !editor->isSaving(); }));
    clock.advance(PublicAdEditor::kDonePauseMs);
    EXPECT_EQ(editor->page(), 4);
    // Both the failed and the repeated save reached the server, one request each.
    EXPECT_EQ(requestsTo("PUT", "property/public_info/f%2F2").size(), 2u);
}

// Back on the first page closes and calls on cancel; pages 1 to 3 step back.
TEST_F(PublicAdEditorTest, TheBackControl)
{
    int cancelled = 0;
    ASSERT_TRUE(open(second, {.onCancel = [&] { ++cancelled; }}));
    ASSERT_TRUE(loaded());
    // The ad of f/2 already has a district, so two presses lead straight to page 2, the map.
    editor->mainButton()->click();
    editor->mainButton()->click();
    EXPECT_EQ(editor->titleText(), u"نقشه"_s);
    editor->backButton()->click();
    EXPECT_EQ(editor->page(), 1);
    // From page 1 the first press returns to page 0, and the second, made on page 0, cancels. The
    // count of 1 shows that stepping back did not call the handler.
    editor->backButton()->click();
    editor->backButton()->click();
    EXPECT_EQ(cancelled, 1);
    clock.advance(300);
    EXPECT_FALSE(editor);
}

// ---- the district picker

class DistrictPickerTest : public PublishTest {
protected:
    // Opens the picker for a city and waits until its list has been answered. The two callbacks
    // are recorded apart, which tells a newly added district from one picked in the list. Null
    // comes back when no picker opened, for the caller to assert on.
    PublicDistrictPicker *open(const QString &city)
    {
        PublicDistrictPicker::show(
            host.get(), city, {}, [this](const PublicDistrict &d) { added.push_back(d); },
            [this](const PublicDistrict &d) { selected.push_back(d); });
        clock.advance(300);
        picker = topmost<PublicDistrictPicker>();
        if (picker) {
            EXPECT_TRUE(until([&] { return !picker->isBusy(); }));
        }
        return picker;
    }
    QStringList shownTitles()
    {
        QStringList titles;
        for (const auto &d : picker->shownDistricts())
            titles << d.title;
        return titles;
    }

    // Becomes null once the picker is deleted, which is how a test sees that choosing a row closed
    // it.
    QPointer<PublicDistrictPicker> picker;
    std::vector<PublicDistrict> added;
    std::vector<PublicDistrict> selected;
};

TEST_F(DistrictPickerTest, TypedDigitsBecomeAsciiAndLettersMatchWithoutCase)
{
    ASSERT_TRUE(open(u"c-thr"_s));
    // The fourth seeded district belongs to Shiraz and is missing here; the rest keep the server's
    // order.
    EXPECT_EQ(shownTitles(), (QStringList{u"زعفرانیه"_s, u"منطقه 12"_s, u"Elahiyeh"_s}));
    EXPECT_EQ(picker->rows().size(), 3);
    struct Case {
        const char *typed;
        QStringList shown;
    };
    // The first two rows type 12 in Persian and in Arabic digits, which are different characters;
    // both must find the title with ASCII digits. ELAH finds Elahiyeh, and the single letter in
    // the fourth row is part of two titles. Empty text brings the whole list back.
    const Case cases[] = {
        {"۱۲", {u"منطقه 12"_s}},
        {"١٢", {u"منطقه 12"_s}},
        {"ELAH", {u"Elahiyeh"_s}},
        {"ه", {u"زعفرانیه"_s, u"منطقه 12"_s}},
        {"", {u"زعفرانیه"_s, u"منطقه 12"_s, u"Elahiyeh"_s}},
        {"xyz", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        picker->filter(QString::fromUtf8(c.typed));
        EXPECT_EQ(shownTitles(), c.shown);
        EXPECT_EQ(picker->rows().size(), c.shown.size());
    }
    // One request in spite of six filters: the typing is matched against the list already loaded.
    EXPECT_EQ(requestsTo("GET", "public_district/c-thr").size(), 1u);
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        // The last filter matched nothing, so it is cleared to put the whole list in the picture.
        picker->filter(QString());
        save(picker->window(), u"publish_district_picker"_s);
    }
    picker->filter(u"۱۲"_s);
    picker->rows().at(0)->click();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].id, u"pd-2"_s);
    clock.advance(300);
    EXPECT_FALSE(picker);
}

// The add button first turns add mode on; the check then sends the typed title and the
// new district reaches the caller without entering the list.
TEST_F(DistrictPickerTest, AddingADistrict)
{
    ASSERT_TRUE(open(u"c-thr"_s));
    picker->searchField()->controller()->setText(u"نیاوران"_s);
    // This press changes the mode and sends nothing, although a title has already been typed.
    picker->addButton()->click();
    EXPECT_TRUE(picker->isAddMode());
    EXPECT_TRUE(requestsTo("POST", "public_district").empty());
    // The cancel button grows on the test clock; 16 ms past the growing time it must have a usable
    // width.
    clock.advance(PublicDistrictPicker::kGrowMs + 16);
    EXPECT_GT(picker->cancelButton()->width(), 30);
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        save(picker->window(), u"publish_district_picker_add"_s);
    }
    picker->cancelButton()->click();
    EXPECT_FALSE(picker->isAddMode());
    // Cancelling left add mode, so two presses are needed again: one to enter it and one to send.
    // The title typed before the cancel is still there, as the body below shows.
    picker->addButton()->click();
    picker->addButton()->click();
    ASSERT_TRUE(until([&] { return !added.empty(); }));
    const auto posts = requestsTo("POST", "public_district");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(bodyOf(posts[0]), R"({"title":"نیاوران","city_ref":"c-thr"})");
    EXPECT_EQ(added[0].title, u"نیاوران"_s);
    EXPECT_EQ(added[0].cityRef, u"c-thr"_s);
    // An added district goes to its own callback and is not reported as a selection as well.
    EXPECT_TRUE(selected.empty());
}

// A district record missing a key fails the list as a whole, with the connection message.
TEST_F(DistrictPickerTest, ABrokenDistrictFailsTheList)
{
    // The second record has no title. The first is whole, yet it is not shown either, because
    // reading the list throws as a unit.
    ASSERT_TRUE(server.seed(json::parse(R"({"data": {"public_district": [
        {"_id": "pd-1", "city_ref": "c-thr", "title": "زعفرانیه", "status": 1, "created_at": 1, "updated_at": 1},
        {"_id": "pd-9", "city_ref": "c-thr", "status": 1, "created_at": 1, "updated_at": 1}]}})")));
    ASSERT_TRUE(open(u"c-thr"_s));
    EXPECT_TRUE(picker->shownDistricts().empty());
    // Comparing the whole list also proves that the message was given just once.
    EXPECT_EQ(messages, QStringList{ApiClient::kConnectionErrorText.toString()});
    // No city: the empty city id is asked for.
    PublicDistrictService service(session->apiSession(), [] { return TokenPair{u"at-m1"_s, u"rt-m1"_s}; });
    // An empty id leaves a path that ends in a slash; the request is still made, and its result is
    // an empty list.
    EXPECT_TRUE(QCoro::waitFor(service.listByCity(QString())).empty());
    EXPECT_EQ(requestsTo("GET", "public_district/").size(), 1u);
}

// ---- the link sheets

class LinkSheetTest : public PublishTest {
protected:
    // Shared text goes into a list here, so a test can compare exactly what would have been handed
    // on.
    void SetUp() override
    {
        PublishTest::SetUp();
        TextShare::setHandler([this](const QString &text) { shared << text; });
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture and is set globally, so it must be cleared
        // before the fixture is destroyed.
        TextShare::setHandler({});
        PublishTest::TearDown();
    }
    QStringList shared;
};

// A file whose ad names a district gets its link at once: base + "p/" + the token; share
// and copy wait for the token.
TEST_F(LinkSheetTest, ThePrivateLinkComesWithoutAQuestion)
{
    PrivateLinkSheet::show(host.get(), view(second), rights());
    QPointer sheet = topmost<PrivateLinkSheet>();
    ASSERT_TRUE(sheet);
    // Until the token arrives the text is the bare base address, so copying or sharing now would
    // hand out an address that leads to no file.
    EXPECT_EQ(sheet->linkText(), webBaseAddress());
    EXPECT_FALSE(sheet->hasToken());
    // Called directly and not through the buttons, so the check for a token has to be in the
    // methods themselves.
    sheet->copy();
    sheet->share();
    EXPECT_TRUE(shared.isEmpty());
    EXPECT_NE(QGuiApplication::clipboard()->text(), webBaseAddress());
    clock.advance(300);
    ASSERT_TRUE(until([&] { return sheet->hasToken(); }));
    const auto generated = requestsTo("PUT", "property/private/generate_link/f%2F2");
    ASSERT_EQ(generated.size(), 1u);
    EXPECT_TRUE(sheet->linkText().startsWith(webBaseAddress() + u"p/"_s));
    // Longer than the base and prefix together, so the token is not empty.
    EXPECT_GT(sheet->linkText().size(), QString(webBaseAddress() + u"p/"_s).size());
    EXPECT_EQ(topmost<PublicAdEditor>(), nullptr);
    sheet->shareButton()->click();
    EXPECT_EQ(shared, QStringList{sheet->linkText()});
    sheet->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sheet->linkText());
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        save(sheet->window(), u"publish_private_link"_s);
    }
    // The same token comes from the server's page of the link.
    const QString token = sheet->linkText().mid(QString(webBaseAddress() + u"p/"_s).size());
    const auto page = server.send("GET", u"site/p/"_s + token);
    EXPECT_EQ(page.status, 200);
    sheet->deleteButton()->click();
    // The sheet may be deleted or merely hidden when this is checked, so the guarded pointer is
    // tested before it is used.
    ASSERT_TRUE(until([&] { return !sheet || !sheet->isVisible(); }));
    EXPECT_EQ(requestsTo("DELETE", "property/private/remove_link/f%2F2").size(), 1u);
    EXPECT_EQ(server.send("GET", u"site/p/"_s + token).status, 404);
}

// Without a district the editor opens first; leaving it from its first page closes the
// link sheet too; finishing it makes the link.
TEST_F(LinkSheetTest, WithoutADistrictTheEditorComesFirst)
{
    PrivateLinkSheet::show(host.get(), view(first), rights());
    clock.advance(300);
    QPointer sheet = topmost<PrivateLinkSheet>();
    ASSERT_TRUE(until([&] { return topmost<PublicAdEditor>() && topmost<PublicAdEditor>()->isLoaded(); }));
    QPointer editor = topmost<PublicAdEditor>();
    editor->backButton()->click();
    // Long enough for both the editor and the link sheet beneath it to close.
    clock.advance(400);
    EXPECT_FALSE(sheet);
    EXPECT_EQ(openRouteCount(), 0);
    EXPECT_TRUE(requestsTo("PUT", "property/private/generate_link/f-1").empty());

    // The second half starts over with a new sheet and this time finishes the editor.
    PrivateLinkSheet::show(host.get(), view(first), rights());
    clock.advance(300);
    sheet = topmost<PrivateLinkSheet>();
    ASSERT_TRUE(until([&] { return topmost<PublicAdEditor>() && topmost<PublicAdEditor>()->isLoaded(); }));
    editor = topmost<PublicAdEditor>();
    // Set directly, without the picker, which has its own tests; page 0 then lets the presses
    // through.
    editor->setDistrict(PublicDistrict{.id = u"pd-1"_s, .cityRef = u"c-thr"_s, .title = u"زعفرانیه"_s});
    // Three presses reach page 3 and the fourth starts the save.
    for (int i = 0; i < 4; ++i)
        editor->mainButton()->click();
    ASSERT_TRUE(until([&] { return !editor->isSaving(); }));
    clock.advance(PublicAdEditor::kDonePauseMs);
    ASSERT_EQ(editor->page(), 4);
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        save(editor->window(), u"publish_editor_done"_s);
    }
    editor->mainButton()->click();
    ASSERT_TRUE(until([&] { return sheet && sheet->hasToken(); }));
    // The requests were not cleared between the halves, so one in all means that only the finished
    // editor asked for a link.
    EXPECT_EQ(requestsTo("PUT", "property/private/generate_link/f-1").size(), 1u);
}

// Posting sets status.ad 1 and shows the address rows; a confirmed removal sets 0.
TEST_F(LinkSheetTest, PostingToTheChannelAndTakingTheFileOff)
{
    openChannelLinkSheet(host.get(), second.id, rights());
    clock.advance(300);
    QPointer sheet = topmost<ChannelLinkSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isPublished());
    EXPECT_FALSE(sheet->linkRows()->isVisible());
    // The address is built from the channel's link and the file's automatic code, aftab and 1002,
    // and is known before the file is posted.
    EXPECT_EQ(sheet->linkText(), webBaseAddress() + u"aftab/1002"_s);
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        save(sheet->window(), u"publish_channel_link_unpublished"_s);
    }
    sheet->editButton()->click();
    clock.advance(300);
    QPointer editor = topmost<PublicAdEditor>();
    ASSERT_TRUE(until([&] { return editor && editor->isLoaded(); }));
    // Each page is pictured in both appearances before the next press. On page 3 the press is held
    // back, as it would already send the file.
    for (int page = 0; page < 4; ++page) {
        for (const bool dark : {false, true}) {
            useAppearance(dark);
            save(editor->window(), u"publish_channel_editor_page%1"_s.arg(page));
        }
        if (page < 3)
            editor->mainButton()->click();
        // The pictures of the next page fail to load (the server has none): placeholders show.
        clock.advance(300);
        // Waits until no picture is still loading, so the saved screens do not depend on how fast
        // the answers come.
        ASSERT_TRUE(until([&] {
            const auto images = editor->window()->findChildren<AppImage *>();
            return std::none_of(images.begin(), images.end(),
                                [](const AppImage *image) { return image->status() == AppImage::Status::loading; });
        }));
    }
    EXPECT_EQ(editor->mainButton()->labelText()->text(), u"لینک عمومی"_s);
    editor->mainButton()->click();
    ASSERT_TRUE(until([&] { return !editor->isSaving(); }));
    const auto posts = requestsTo("PUT", "channel/property_add");
    ASSERT_EQ(posts.size(), 1u);
    // The ad's parts travel beside the two ids. Map and pictures are absent because the ad of f/2
    // has neither.
    EXPECT_EQ(bodyOf(posts[0]),
              R"({"channel_id":"ch-1","property_id":"f/2","public_description":"نورگیر","public_district":"pd-1"})");
    // Checked in the store and not on the sheet: posting must also mark the local file as
    // published.
    EXPECT_EQ(stored("f/2")->adStatus, AdStatus::published);
    clock.advance(PublicAdEditor::kDonePauseMs);
    EXPECT_EQ(editor->doneText()->text(), u"فایل با موفقیت به کانال ارسال شد."_s);
    editor->mainButton()->click();
    clock.advance(300);
    // The sheet stayed open under the editor and has taken over the new state without being opened
    // again.
    EXPECT_TRUE(sheet->isPublished());
    EXPECT_TRUE(sheet->linkRows()->isVisible());
    EXPECT_EQ(server.send("GET", u"site/aftab/1002"_s).status, 200);
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        save(sheet->window(), u"publish_channel_link"_s);
    }
    sheet->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), webBaseAddress() + u"aftab/1002"_s);

    sheet->removeButton()->click();
    clock.advance(400);
    // The question is a route of its own above the sheet. The cast gives null if something else is
    // on top, and the next line then stops the test.
    auto *question = qobject_cast<MessageSheetRoute *>(ModalRoute::topmost(host->window()));
    ASSERT_TRUE(question);
    EXPECT_EQ(question->sheet().message, ChannelLinkSheet::kRemoveMessage.toString());
    // The first button is the one that confirms the removal.
    question->buttons().at(0)->click();
    clock.advance(400);
    // The state changes when the server has answered, so it is waited for on the network and not
    // on the clock.
    ASSERT_TRUE(until([&] { return !sheet->isPublished(); }));
    const auto removals = requestsTo("PUT", "channel/property_remove");
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(bodyOf(removals[0]), R"({"channel_id":"ch-1","property_id":"f/2"})");
    EXPECT_EQ(stored("f/2")->adStatus, AdStatus::unpublished);
    EXPECT_FALSE(sheet->linkRows()->isVisible());
}

// Without a channel in the session nothing opens and the toast says why.
TEST_F(LinkSheetTest, NoChannelNoSheet)
{
    session->setAgentChannel(std::nullopt);
    // With no channel the function returns null, and the sheet below leaves no open route behind.
    EXPECT_EQ(openChannelPostEditor(host.get(), view(first), rights()), nullptr);
    openChannelLinkSheet(host.get(), first.id, rights());
    clock.advance(300);
    EXPECT_EQ(openRouteCount(), 0);
    // A channel record that lacks its link counts as none.
    session->setAgentChannel(json::parse(R"({"_id": "ch-1"})").as_object());
    EXPECT_FALSE(ChannelRepository(*session).channel());
}

// A channel link with a slash stays one segment of the address.
TEST_F(LinkSheetTest, TheChannelLinkIsOneSegment)
{
    // The slash and the question mark are encoded as %2F and %3F. Left as they are, the slash
    // would split the link in two and the question mark would start a query, cutting off the
    // file's code 1001.
    EXPECT_EQ(ChannelLinkSheet::addressOf(u"a/b?c"_s, view(first)), webBaseAddress() + u"a%2Fb%3Fc/1001"_s);
}

} // namespace

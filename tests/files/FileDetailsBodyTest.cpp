/*
 * Builds property files in a repository, shows each in a FileDetailsBody and compares the rows,
 * state and child widgets with what is expected. The fixture loads a card structure and signs in
 * an owner. A test then adds a file, usually through rentFile, and hands it to show, which reads
 * it back from the repository and lays out a new body. Helpers look rows up by kind, so a test
 * need not know their index. Other tests call the pure parts directly: pair layout, chip texts,
 * colours and link finding. Showing a file replaces the former body, so widget pointers must be
 * fetched again afterwards.
 */
#include "FilePartsFixture.h"
#include "LocalServer.h"
#include "QtPrinters.h"

#include "common/media/AppImage.h"
#include "common/media/MediaThumbnail.h"
#include "common/routing/PageNavigator.h"
#include "common/text/AppText.h"
#include "common/text/LinkifiedText.h"
#include "common/theme/AppPalette.h"
#include "widgets/details/CardChipsBox.h"
#include "widgets/details/DetailPairRow.h"
#include "widgets/details/FileAgentRow.h"
#include "widgets/details/FileDetailsBody.h"
#include "widgets/details/RentDepositConverter.h"
#include "common/map/MapPageArgs.h"
#include "files/publish/PublicAdEditor.h"
#include "platform/UrlOpener.h"
#include "repositories/FileRepository.h"
#include "repositories/FormStructureStore.h"
#include "store/entities/City.h"
#include "store/entities/FileInfo.h"
#include "store/entities/Location.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The demo structure's cards of a rent and a sale apartment and of a rent request, with
// the rent's four prices and its convertible condition.
constexpr const char *kBodyStructure = R"([
 {"trade_type":2,"property_type":50,"title":"","single_select":0,"toggles":[],"inputs":[
   {"id":1,"key":"name_family","parent_key":"customer","title":"نام مالک","request_title":"نام متقاضی","input_type":0,"max_length":12,"filter":0},
   {"id":2,"key":"manual","parent_key":"code","title":"کد دستی","input_type":0,"max_length":12,"filter":0},
   {"id":3,"key":"home","parent_key":"meter","title":"متراژ","request_title":"حداقل متراژ","input_type":1,"max_length":12,"filter":0},
   {"id":4,"key":"area","parent_key":"meter","title":"متراژ زمین","request_title":"حداقل زمین","input_type":1,"max_length":12,"filter":0},
   {"id":5,"key":"build_year","parent_key":"info","title":"سال ساخت","request_title":"حداقل سال","input_type":1,"max_length":12,"filter":0},
   {"id":6,"key":"price_1","parent_key":"price","title":"ودیعه","request_title":"حداکثر ودیعه","input_type":1,"max_length":12,"filter":0,"currency":1},
   {"id":7,"key":"price_2","parent_key":"price","title":"اجاره","request_title":"حداکثر اجاره","input_type":1,"max_length":12,"filter":0,"currency":1},
   {"id":8,"key":"price_3","parent_key":"price","title":"ودیعه دوم","input_type":1,"max_length":12,"filter":0,"currency":1},
   {"id":9,"key":"price_4","parent_key":"price","title":"اجاره دوم","input_type":1,"max_length":12,"filter":0,"currency":1},
   {"id":10,"key":"address","parent_key":"info","title":"آدرس","input_type":0,"max_length":12,"filter":0},
   {"id":11,"key":"city","parent_key":"info","title":"شهر","input_type":0,"max_length":12,"filter":0},
   {"id":12,"key":"district","parent_key":"district","title":"محله","input_type":0,"max_length":12,"filter":0}]},
 {"trade_type":2,"property_type":50,"title":"اتاق خواب","single_select":0,"inputs":[],"toggles":[],
  "stepper":{"id":13,"key":"room","parent_key":"info","title":"تعداد اتاق","request_title":"حداقل اتاق","input_type":3,"max_length":12,"filter":0}},
 {"trade_type":2,"property_type":50,"title":"امکانات","single_select":0,"inputs":[],"toggles":[
   {"key":701,"parent_key":"feature","title":"آسانسور","request_title":"آسانسور داشته باشد"},
   {"key":702,"parent_key":"feature","title":"پارکینگ","attachedInputs":[
     {"id":14,"key":"num_parking","parent_key":"info","title":"تعداد پارکینگ","input_type":1,"max_length":12,"filter":0}]},
   {"key":703,"parent_key":"feature","title":"انباری"},
   {"key":722,"parent_key":"condition","title":"قابل تبدیل"}]},
 {"trade_type":2,"property_type":50,"title":"سند","single_select":1,"inputs":[],"toggles":[
   {"key":801,"parent_key":"document","title":"تک برگ"}]},
 {"trade_type":1,"property_type":50,"title":"","single_select":0,"toggles":[],"inputs":[
   {"id":3,"key":"home","parent_key":"meter","title":"متراژ","request_title":"حداقل متراژ","input_type":1,"max_length":12,"filter":0},
   {"id":5,"key":"build_year","parent_key":"info","title":"سال ساخت","request_title":"حداقل سال","input_type":1,"max_length":12,"filter":0},
   {"id":20,"key":"price_1","parent_key":"price","title":"قیمت هر متر","request_title":"حداکثر قیمت هر متر","input_type":1,"max_length":12,"filter":0,"currency":1},
   {"id":21,"key":"price_2","parent_key":"price","title":"قیمت کل","request_title":"حداکثر قیمت کل","input_type":1,"max_length":12,"filter":0,"currency":1},
   {"id":10,"key":"address","parent_key":"info","title":"آدرس","input_type":0,"max_length":12,"filter":0}]},
 {"trade_type":1,"property_type":50,"title":"امکانات","single_select":0,"inputs":[],"toggles":[
   {"key":701,"parent_key":"feature","title":"آسانسور"},{"key":704,"parent_key":"feature","title":"بالکن"}]},
 {"trade_type":6,"property_type":50,"title":"","single_select":0,"toggles":[],"inputs":[
   {"id":1,"key":"name_family","parent_key":"customer","title":"نام مالک","request_title":"نام متقاضی","input_type":0,"max_length":12,"filter":0},
   {"id":3,"key":"home","parent_key":"meter","title":"متراژ","request_title":"حداقل متراژ","input_type":1,"max_length":12,"filter":0},
   {"id":6,"key":"price_1","parent_key":"price","title":"ودیعه","request_title":"حداکثر ودیعه","input_type":1,"max_length":12,"filter":0,"currency":1},
   {"id":7,"key":"price_2","parent_key":"price","title":"اجاره","request_title":"حداکثر اجاره","input_type":1,"max_length":12,"filter":0,"currency":1}]},
 {"trade_type":6,"property_type":50,"title":"امکانات","single_select":0,"inputs":[],"toggles":[
   {"key":701,"parent_key":"feature","title":"آسانسور","request_title":"آسانسور داشته باشد"}]}
])";

// The page stack the body opens the map on: it keeps the locations pushed.
class BodyMapNavigator : public QWidget, public PageNavigator {
public:
    using QWidget::QWidget;
    // A coroutine that finishes at once with an empty QVariant: code awaiting the page goes on as
    // if it had closed without a result, and the test can read the location right after a click.
    QCoro::Task<QVariant> push(QString location) override
    {
        pushed.append(location);
        co_return QVariant();
    }
    bool canGoBack() const override { return false; }
    QCoro::Task<bool> maybeGoBack() override { co_return false; }
    void goBack(const QVariant & = QVariant()) override {}
    QStringList pushed;
};

// Holds one body at a time. The card structure is loaded before any test runs, because a file
// whose trade and property type have no card gets no rows.
class FileDetailsBodyTest : public FilePartsTest {
protected:
    // The base set-up comes first, since the hub, the window and the owner used below belong to
    // it. The structure and the city are stored before a body can be shown.
    void SetUp() override
    {
        FilePartsTest::SetUp();
        FormStructureStore(hub()).loadStructure(QString::fromUtf8(kBodyStructure));
        tehran.serverId = text("c-1");
        tehran.title = text("تهران");
        repo<FileRepository>()->put(tehran);
        signIn(owner);
        navigator = new BodyMapNavigator(&window);
        navigator->setGeometry(0, 0, 390, 760);
        navigator->show();
    }
    // The navigator goes before the base is torn down. The launcher is reset because the link test
    // installs a lambda that refers to a local list, which no longer exists by now.
    void TearDown() override
    {
        delete navigator;
        UrlOpener::setLauncher({});
        FilePartsTest::TearDown();
    }

    // A rent apartment with three prices, districts and an address.
    File rentFile(const std::function<void(File &)> &change = {})
    {
        // The fourth price is left unset, so this file gives plain price pairs and no converter
        // unless a test adds both that price and the condition option. The change runs last and
        // can therefore replace or clear a value set here, as the location test does with the
        // address.
        return addFile(2, 50, [&](File &f) {
            f.autoCode = 2048;
            f.manualCode = text("الف-12");
            f.date = 1700049600000;
            f.home = 95;
            f.area = 120;
            f.price1 = 100000000;
            f.price2 = 2000000;
            f.price3 = 200000000;
            // A name is followed by the separator #,#,#,#, even when it is the only one. The body
            // shows just the name, as the expected location texts prove.
            f.districtNames = text("ونک#,#,#,#");
            f.address = text("خیابان ملاصدرا");
            auto info = std::make_shared<FileInfo>();
            info->buildYear = 1398;
            f.info.setTarget(info);
            if (change)
                change(f);
        });
    }
    // Reads the file back by its id, so the body works on what was stored and not on the object
    // the test filled. The result is dereferenced unchecked: the file must already have been
    // added.
    FileViewModel stored(const File &file)
    {
        return FileViewModel(*repo<FileRepository>()->getById<File>(file.id));
    }
    std::optional<AccessRights> rightsOf(const User &user)
    {
        return AccessRights(user, repo<UserRepository>());
    }
    // Without explicit rights the owner's are used, so a test about withheld data has to pass
    // another user's. The file is set before the widget is shown, and events are processed once so
    // that sizes and positions can be read on return.
    FileDetailsBody *show(const File &file, std::optional<AccessRights> rights = std::nullopt, int width = 390)
    {
        // On the first call the QPointer is null and the delete does nothing. Later it destroys
        // the former body, along with the row widgets a test may still point to.
        delete body;
        body = new FileDetailsBody(hub(), navigator);
        body->setGeometry(0, 0, width, 760);
        body->setFile(stored(file), rights ? rights : rightsOf(owner));
        body->show();
        QCoreApplication::processEvents();
        return body;
    }
    std::vector<DetailsRowKind> kinds() const
    {
        std::vector<DetailsRowKind> out;
        for (const DetailsRow &row : body->rows())
            out.push_back(row.kind);
        return out;
    }
    // Gives the first row of the kind, or -1 when there is none; tests use -1 to prove that a row
    // is absent.
    int indexOf(DetailsRowKind kind) const
    {
        const auto &rows = body->rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].kind == kind)
                return int(i);
        }
        return -1;
    }
    // Finds the nth row of a kind, counted from 0, and returns null if there are too few or if its
    // widget is not a W.
    template <class W>
    W *row(DetailsRowKind kind, int nth = 0) const
    {
        const auto &rows = body->rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The counter falls only on rows of the right kind, because && skips the decrement
            // otherwise. With nth 1, the first match compares 1 and leaves 0, and the second match
            // is returned.
            if (rows[i].kind == kind && nth-- == 0)
                return qobject_cast<W *>(body->rowWidget(int(i)));
        }
        return nullptr;
    }
    // Adds two labels for a pair row, the second empty when the row holds one input. Three inputs
    // thus give four entries. The summary and type rows use the same widget but have kinds of
    // their own, so they stay out.
    QStringList pairLabels() const
    {
        QStringList labels;
        for (int r = 0; r < body->state().pairRows; ++r) {
            const auto texts = row<DetailPairRow>(DetailsRowKind::pair, r)->texts();
            labels << texts.label1 << texts.label2;
        }
        return labels;
    }

    City tehran;
    // QPointers turn null when their widget is destroyed, so a later delete through them cannot
    // free it twice.
    QPointer<BodyMapNavigator> navigator;
    QPointer<FileDetailsBody> body;
};

} // namespace

TEST_F(FileDetailsBodyTest, ABinnedDraftShowsBothNoticesTheBinnedOneFirst)
{
    struct Case {
        bool binned;
        bool draft;
        std::vector<DetailsRowKind> first;
    };
    using K = DetailsRowKind;
    // The flags are independent: each adds its own notice above the summary, and the binned notice
    // precedes the draft one. Comparing three rows also shows what moves up when a notice is
    // missing.
    const Case cases[] = {
        {true, true, {K::binnedNotice, K::draftNotice, K::summary}},
        {true, false, {K::binnedNotice, K::summary, K::type}},
        {false, true, {K::draftNotice, K::summary, K::type}},
        {false, false, {K::summary, K::type, K::pair}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.binned << c.draft);
        show(rentFile([&](File &f) {
            f.recycleBin = c.binned;
            f.draft = c.draft;
        }));
        const auto all = kinds();
        // The iterator range needs at least three rows; the rent cards give more than that.
        EXPECT_EQ(std::vector<DetailsRowKind>(all.begin(), all.begin() + 3), c.first);
    }
    // With both flags set the notices are rows 0 and 1, so their texts can be checked by index.
    show(rentFile([](File &f) { f.recycleBin = f.draft = true; }));
    const auto texts = body->rowWidget(0)->findChildren<AppText *>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0]->text(), text("این فایل به سطل آشغال منتقل شده است!"));
    EXPECT_EQ(body->rowWidget(1)->findChild<AppText *>()->text(), text("این فایل پیش نویس است!"));
}

// The converter needs three things together: trade type 2, the condition option and a fourth
// price. The last three cases each take away one of them.
TEST_F(FileDetailsBodyTest, OnlyALiveRentOfferWithTheConditionAndFourPricesGetsTheConverter)
{
    struct Case {
        const char *name;
        qint64 trade;
        bool condition;
        bool fourth;
        bool converter;
    };
    // The structure has no card for trade type 10, yet the archived case expects the same seven
    // inputs as a rent: its rows come from the rent cards.
    const Case cases[] = {
        {"convertible", 2, true, true, true},
        {"three prices", 2, true, false, false},
        {"no condition", 2, false, true, false},
        {"archived", 10, true, true, false},
    };
    const QStringList withPrices{text("متراژ"), text("متراژ زمین"), text("سال ساخت"), text("مبلغ رهن"),
                                 text("مبلغ اجاره"), text("ودیعه دوم"), text("اجاره دوم"), QString()};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(rentFile([&](File &f) {
            f.tradeType = c.trade;
            if (c.fourth)
                f.price4 = 1000000;
            // An option is stored as its parent key, a dot and its key, here condition.722,
            // matching the toggle in the structure.
            if (c.condition)
                f.toggles = QStringList{u"condition.722"_s};
        }));
        // The converter carries the location itself, so the separate location row appears exactly
        // when the converter does not.
        EXPECT_EQ(body->state().showConverter, c.converter);
        EXPECT_EQ(indexOf(DetailsRowKind::converter) >= 0, c.converter);
        EXPECT_EQ(indexOf(DetailsRowKind::location) >= 0, !c.converter);
        EXPECT_EQ(body->converter() != nullptr, c.converter);
        if (c.converter) {
            // The prices leave the pairs: three inputs, (0) then (1, 2).
            EXPECT_EQ(pairLabels(), (QStringList{text("متراژ"), QString(), text("متراژ زمین"), text("سال ساخت")}));
            // Its own location box under the slider.
            ASSERT_TRUE(body->converter()->location());
            // The file has no city, so the text starts with the district. The district leaves a
            // space behind it and the address is joined with its own spaced dash, hence the two
            // spaces.
            EXPECT_EQ(body->converter()->location()->text(), text("ونک  - خیابان ملاصدرا"));
        } else {
            // The rent card has twelve inputs. Owner name, manual code, address, city and district
            // are not counted here, which leaves three measures and four prices, set or not.
            EXPECT_EQ(body->state().topInputCount, 7);
        }
    }
    // Seven inputs with their values: (0, 1), (2, 3), (4), (5, 6); prices grouped.
    show(rentFile());
    // Looks the row up again at each call, so it reads the body shown last.
    const auto texts = [&](int r) { return row<DetailPairRow>(DetailsRowKind::pair, r)->texts(); };
    EXPECT_EQ(texts(0).value1, u"95"_s);
    EXPECT_EQ(texts(1).label1, text("سال ساخت"));
    // The first two prices carry fixed labels here, not the titles ودیعه and اجاره from the
    // structure. The third and fourth keep their structure titles.
    EXPECT_EQ(texts(1).label2, text("مبلغ رهن"));
    EXPECT_EQ(texts(1).value2, u"100,000,000"_s);
    EXPECT_EQ(texts(2).label1, text("مبلغ اجاره"));
    EXPECT_EQ(texts(2).label2, QString());
    EXPECT_EQ(texts(3).label2, text("اجاره دوم"));
    // The fourth price is unset, but its label stays and only the value is empty. Dropping the
    // input would shift the pairs.
    EXPECT_EQ(texts(3).value2, QString());
}

// For an odd count from 3 up, the input at index count - 3 stands alone and the last two share the
// final row. Count 5 gives (0, 1), (2), (3, 4), which keeps two prices at the end of the list side
// by side.
TEST_F(FileDetailsBodyTest, PairRowsPutAnOddInputOneRowBeforeTheLast)
{
    struct Case {
        int count;
        std::vector<PairCells> rows;
    };
    const Case cases[] = {
        {0, {}},
        {1, {{0, {}}}},
        {2, {{0, 1}}},
        {3, {{0, {}}, {1, 2}}},
        {4, {{0, 1}, {2, 3}}},
        {5, {{0, 1}, {2, {}}, {3, 4}}},
        {6, {{0, 1}, {2, 3}, {4, 5}}},
        {7, {{0, 1}, {2, 3}, {4, {}}, {5, 6}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(pairRowLayout(c.count), c.rows);
    }
}

TEST_F(FileDetailsBodyTest, TheRowsFollowTheFormCardsAndAreCountedByTheRule)
{
    // No card for the trade and type: no row at all.
    show(addFile(3, 58));
    // Not even the summary or the closing space is made without a card.
    EXPECT_TRUE(body->rows().empty());

    // Sale: 2 + 2 pairs + location + (1 further card + hashtags) + description + map + pictures + space.
    Location place;
    place.lat = 35.76;
    place.lng = 51.41;
    // Four of the sale card's five inputs count, the address being left to the location, which
    // gives two pair rows. The year and the prices have no value here and still take their cells.
    show(addFile(1, 50, [&](File &f) {
        f.home = 120;
        f.districtNames = text("جردن#,#,#,#");
        f.description = text("نورگیر");
        f.location.setTarget(std::make_shared<Location>(place));
        f.documents = QStringList{u"http://127.0.0.1:9/a.jpg"_s};
        f.toggles = QStringList{u"feature.704"_s};
    }));
    using K = DetailsRowKind;
    EXPECT_EQ(kinds(), (std::vector<K>{K::summary, K::type, K::pair, K::pair, K::location, K::section, K::hashtags,
                                        K::description, K::map, K::pictures, K::space}));
    // The summary row: manual code and the Jalali registration date; the type row.
    EXPECT_EQ(row<DetailPairRow>(K::type)->texts().value1, text("فروش"));
    // The type row puts the trade in its first cell and the property type in its second.
    EXPECT_EQ(row<DetailPairRow>(K::type)->texts().value2, text("آپارتمان"));
    // A file without hashtags leaves the hashtag row empty.
    EXPECT_EQ(body->rowWidget(indexOf(K::hashtags))->height(), 0);
    // The card also offers the lift, but only an option stored in the file becomes a chip.
    EXPECT_EQ(row<CardChipsBox>(K::section)->chips(), QStringList{text("بالکن")});

    // A request's inputs are labelled by their request titles.
    show(addFile(6, 50, [](File &f) { f.home = 80; }));
    // Three inputs give one alone and then a pair. The owner name has a request title too but is
    // no pair. The price labels are fixed texts for requests, unlike the request titles in the
    // structure.
    EXPECT_EQ(pairLabels(), (QStringList{text("حداقل متراژ"), QString(), text("سقف مبلغ رهن"), text("سقف مبلغ اجاره")}));
    // The request sets no option, yet its card still has a row just before the hashtags. Were the
    // row missing, indexOf would give -1 and the hashtags would have to be row 0, where the
    // summary stands.
    EXPECT_EQ(indexOf(K::section), -1 + indexOf(K::hashtags));
}

// City, districts and address are joined as far as they exist and the rights allow. An empty
// result removes the row instead of leaving an empty box.
TEST_F(FileDetailsBodyTest, TheLocationIsTheCityAndTheDistrictsWithTheAddressForThoseWhoMaySeeIt)
{
    struct Case {
        const char *name;
        bool city;
        const char *districts;
        bool sensitive;
        const char *expected;
    };
    // The space after the district remains even when the address is withheld, so the last expected
    // text ends in one.
    const Case cases[] = {
        {"city only", true, nullptr, true, "تهران"},
        {"nothing", false, nullptr, true, ""},
        {"city and place", true, "ونک#,#,#,#", true, "تهران - ونک  - خیابان ملاصدرا"},
        {"address withheld", true, "ونک#,#,#,#", false, "تهران - ونک "},
    };
    // An agent whose rights do not reach this file's address or its place on the map.
    User stranger = makeUser("u-x", "ناشناس", UserType::agent, &owner);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(rentFile([&](File &f) {
            // Without districts the address is cleared as well, since rentFile fills both and
            // either would show up in the text.
            f.districtNames = c.districts ? std::optional<QString>(text(c.districts)) : std::nullopt;
            f.address = c.districts ? std::optional<QString>(text("خیابان ملاصدرا")) : std::nullopt;
            if (c.city)
                f.city.setTargetId(tehran.id);
        }),
             c.sensitive ? rightsOf(owner) : rightsOf(stranger));
        // Checks the computed text first and then the widget, so a failure tells whether the state
        // or the row is at fault.
        EXPECT_EQ(body->state().locationText, text(c.expected));
        auto *box = row<FileLocationBox>(DetailsRowKind::location);
        EXPECT_EQ(box != nullptr, *c.expected != 0);
        if (box) {
            EXPECT_EQ(box->text(), text(c.expected));
        }
    }
}

// A map needs a location on the file and a user allowed to see it. Where a coordinate is missing,
// a substitute centre is used.
TEST_F(FileDetailsBodyTest, TheMapShowsOnlyAPlaceTheUserMaySeeAndOpensTheAppsMapThere)
{
    const auto located = [&](std::optional<double> lat, std::optional<double> lng) {
        return rentFile([&](File &f) { f.location.setTarget(std::make_shared<Location>(Location{0, lat, lng})); });
    };
    User stranger = makeUser("u-x", "ناشناس", UserType::agent, &owner);
    // This file has no location object at all. That differs from a location with both coordinates
    // empty, which does show a map below.
    show(rentFile());
    EXPECT_FALSE(body->state().showMap);
    show(located(35.8, 51.4), rightsOf(stranger));
    EXPECT_FALSE(body->state().showMap);
    EXPECT_EQ(indexOf(DetailsRowKind::map), -1);

    struct Case {
        const char *name;
        std::optional<double> lat;
        std::optional<double> lng;
        std::optional<Location> users;
        QPointF point;
    };
    // Latitude and longitude fall back separately: the file's value, then the user's, then the
    // default 35.7219 or 51.3347. In the last case the file gives 35.8, so the user's 36.3 is
    // ignored, and neither has a longitude, so 51.3347 is used.
    const Case cases[] = {
        {"both", 35.8, 51.4, {}, {35.8, 51.4}},
        {"neither, no user place", {}, {}, {}, {35.7219, 51.3347}},
        {"neither, the user's place", {}, {}, Location{0, 36.3, 59.6}, {36.3, 59.6}},
        {"latitude only", 35.8, {}, Location{0, 36.3, {}}, {35.8, 51.3347}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy, so a place given to the user in one case does not carry over to the
        // next.
        User me = owner;
        if (c.users)
            me.location.setTarget(std::make_shared<Location>(*c.users));
        show(located(c.lat, c.lng), rightsOf(me));
        ASSERT_TRUE(body->state().showMap);
        EXPECT_EQ(body->state().mapPoint, c.point);
    }

    // Uses the body left by the last case, with a latitude of its own and the default longitude.
    auto *map = body->rowWidget(indexOf(DetailsRowKind::map));
    EXPECT_EQ(map->height(), FileDetailsBody::kMapHeight);
    navigator->pushed.clear();
    QTest::mouseClick(map, Qt::LeftButton, {}, map->rect().center());
    ASSERT_EQ(navigator->pushed.size(), 1);
    const QUrl pushed(navigator->pushed.first());
    EXPECT_TRUE(pushed.path().endsWith(u"map"_s)) << navigator->pushed.first().toStdString();
    // The page arguments travel as JSON in the query item named query. They must be fully decoded,
    // or the percent signs would make the JSON unreadable.
    const QString query = QUrlQuery(pushed).queryItemValue(u"query"_s, QUrl::FullyDecoded);
    const MapPageArgs args = MapPageArgs::fromJson(parseObject(query.toStdString()));
    // The map opens for viewing only, not for choosing a place.
    EXPECT_FALSE(args.selectable);
    ASSERT_TRUE(args.place);
    // The map page gets the same point as the small map, including the substituted longitude.
    EXPECT_EQ(*args.place, QPointF(35.8, 51.3347));
}

TEST_F(FileDetailsBodyTest, SevenPicturesStandInRowsOfThreeAndOpenTheViewerAtTheirOwn)
{
    QStringList documents;
    for (int i = 0; i < 7; ++i)
        documents.append(u"http://127.0.0.1:9/p%1.jpg"_s.arg(i));
    show(rentFile([&](File &f) { f.documents = documents; }));
    QWidget *grid = body->rowWidget(indexOf(DetailsRowKind::pictures));
    ASSERT_TRUE(grid);
    const auto tiles = grid->findChildren<MediaThumbnail *>();
    ASSERT_EQ(tiles.size(), 7);
    // Collects the distinct top edges; their number is the number of rows, here three for 3 + 3 +
    // 1 tiles.
    QList<int> tops;
    for (auto *tile : tiles) {
        if (!tops.contains(tile->y()))
            tops.append(tile->y());
    }
    EXPECT_EQ(tops.size(), 3);
    // The last row holds the seventh alone, at the start edge (the right, right to left).
    EXPECT_EQ(tiles[6]->y(), tops.last());
    EXPECT_EQ(tiles[6]->x(), tiles[0]->x());
    EXPECT_GT(tiles[0]->x(), tiles[1]->x());
    // A third of the width is 130; the tolerance of 5 leaves room for spacing between the tiles.
    EXPECT_NEAR(tiles[0]->width(), 390 / 3.0, 5);
    // The viewer gets all seven pictures with the tapped one first, so tile 4 opens on its own
    // picture and the others remain reachable.
    EXPECT_EQ(tiles[4]->viewerMedia().first(), documents[4]);
    EXPECT_EQ(tiles[4]->viewerMedia().size(), 7);

    // A list that exists but is empty counts as no pictures, the same as one that was not set.
    show(rentFile([](File &f) { f.documents = QStringList(); }));
    EXPECT_EQ(indexOf(DetailsRowKind::pictures), -1);
}

// The file's prices form two pairs, 100,000,000 with 2,000,000 and 200,000,000 with 1,000,000; the
// slider moves between them.
TEST_F(FileDetailsBodyTest, DraggingTheConverterMovesTheAmountsAndHoldsTheList)
{
    show(rentFile([](File &f) {
        f.price4 = 1000000;
        f.toggles = QStringList{u"condition.722"_s};
    }));
    RentDepositConverter *converter = body->converter();
    ASSERT_TRUE(converter);
    // The signal carries true when the thumb is taken and false when it is let go.
    QSignalSpy held(body, &FileDetailsBody::converterHeld);
    QWidget *slider = converter->slider();
    const auto amounts = [&] {
        const auto texts = converter->amounts()->texts();
        return QStringList{texts.value1, texts.value2};
    };
    EXPECT_EQ(converter->amounts()->texts().label1, text("مبلغ رهن"));
    // Until the thumb is dragged, the first pair is shown.
    EXPECT_EQ(amounts(), (QStringList{u"100,000,000"_s, u"2,000,000"_s}));
    // The travel is the slider's width less 120, so the positions used below follow from the
    // layout and not from a fixed width.
    const double maximum = converter->conversion().maximum();
    ASSERT_EQ(maximum, slider->width() - 120);

    // A press on the track outside the thumb starts nothing.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(200, 30));
    QTest::mouseMove(slider, QPoint(260, 30));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(260, 30));
    EXPECT_EQ(held.count(), 0);
    EXPECT_EQ(converter->conversion().offset(), 0);

    // This press does take hold, so the thumb stands at the left end before its first drag.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(20, 30));
    ASSERT_EQ(held.count(), 1);
    EXPECT_TRUE(held.at(0).at(0).toBool());
    // The list is locked while the thumb is held, otherwise the same drag could also scroll the
    // page under it.
    EXPECT_TRUE(body->isScrollLocked());
    EXPECT_FALSE(body->scrollArea()->verticalScrollBar()->isEnabled());
    struct Step {
        int x;
        QStringList shown;
    };
    // The drag is relative to the press at x 20, so a full travel ends at 20 plus the maximum.
    const int right = 20 + int(maximum);
    // Positions beyond the travel are clamped to its ends. Halfway, both amounts are the means of
    // the pairs: (100 + 200) / 2 = 150 million and (2 + 1) / 2 = 1.5 million.
    const Step steps[] = {
        {20 + 1000, {u"100,000,000"_s, u"2,000,000"_s}}, // past the right end: the first pair
        {20, {u"200,000,000"_s, u"1,000,000"_s}},        // the left end: the second pair
        {20 + int(maximum / 2), {u"150,000,000"_s, u"1,500,000"_s}},
        {right, {u"100,000,000"_s, u"2,000,000"_s}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.x);
        // Built by hand so that the move reports the left button as held and may lie outside the
        // slider, as x 1020 does.
        QMouseEvent move(QEvent::MouseMove, QPointF(s.x, 30), slider->mapToGlobal(QPointF(s.x, 30)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &move);
        EXPECT_EQ(amounts(), s.shown);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(right, 30));
    // One press and one release give two signals in all; the moves between them add none.
    ASSERT_EQ(held.count(), 2);
    EXPECT_FALSE(held.at(1).at(0).toBool());
    EXPECT_FALSE(body->isScrollLocked());
    EXPECT_TRUE(body->scrollArea()->verticalScrollBar()->isEnabled());
}

// The amounts depend on the thumb's share of its travel, which has no meaning when the travel is
// 0. The first pair has to stay, whatever the drag.
TEST_F(FileDetailsBodyTest, TheConverterShowsTheFirstPairWhenThePanelLeavesNoTravel)
{
    const FileViewModel file = stored(rentFile([](File &f) {
        f.price4 = 1000000;
        f.toggles = QStringList{u"condition.722"_s};
    }));
    // Built without a body, so its width can be chosen freely. The empty location text means no
    // location box is made.
    RentDepositConverter converter(file, QString(), {Qt::gray, Qt::darkGray}, Qt::white, Qt::blue, &window);
    converter.setFixedWidth(150);
    converter.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(converter.location(), nullptr);
    // At 150 wide the slider has no more than 120 left, so the travel is 0 and not negative.
    EXPECT_EQ(converter.conversion().maximum(), 0);
    QWidget *slider = converter.slider();
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(5, 30));
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 30), slider->mapToGlobal(QPointF(60, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &move);
    EXPECT_EQ(converter.amounts()->texts().value1, u"100,000,000"_s);
    EXPECT_EQ(converter.amounts()->texts().value2, u"2,000,000"_s);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(60, 30));
}

// Chips come from three sources: set options, attached inputs and the counter. The same card is
// tested against several files.
TEST_F(FileDetailsBodyTest, ACardsChipsAreItsSetOptionsAndNumbersAboveZero)
{
    FormCard card;
    card.title = text("امکانات");
    FormToggle lift{.key = 701, .parentKey = u"feature"_s, .title = text("آسانسور")};
    FormToggle parking{.key = 702, .parentKey = u"feature"_s, .title = text("پارکینگ")};
    FormToggle covered{.key = 31, .parentKey = u"parking_kind"_s, .title = text("مسقف")};
    parking.attachedToggles.add(covered);
    // The last three inputs tell the rules apart. price_1 and loan share the parent key price, yet
    // only loan becomes a chip, so the input's own key decides. Loan is also marked as currency,
    // which groups its digits.
    parking.attachedInputs.add(FormInput{.key = u"num_parking"_s, .parentKey = u"info"_s, .title = text("تعداد")});
    parking.attachedInputs.add(FormInput{.key = u"price_1"_s, .parentKey = u"price"_s, .title = text("قیمت")});
    parking.attachedInputs.add(FormInput{.key = u"name"_s, .parentKey = u"tenant"_s, .title = text("مستاجر")});
    parking.attachedInputs.add(FormInput{.key = u"loan"_s, .parentKey = u"price"_s, .title = text("وام"), .currency = true});
    card.toggles.add(lift);
    card.toggles.add(parking);
    card.stepper.setTarget(std::make_shared<FormInput>(
        FormInput{.key = u"room"_s, .parentKey = u"info"_s, .title = text("تعداد اتاق"), .requestTitle = text("حداقل اتاق")}));

    struct Case {
        const char *name;
        std::function<void(File &)> change;
        QStringList chips;
    };
    // In the price case option 702 is not set, but the loan attached to it still gets its chip:
    // attached inputs go by their own value. The counter uses its plain title because trade type 1
    // is no request, and a count of 0 is left out like an unset one.
    const Case cases[] = {
        {"nothing set", [](File &) {}, {}},
        {"options", [](File &f) { f.toggles = QStringList{u"feature.702"_s, u"parking_kind.31"_s}; },
         {text("پارکینگ"), text("مسقف")}},
        {"price in the key, loan grouped", [](File &f) {
             f.price1 = 5;
             f.loan = 1500000;
         },
         {text("وام 1,500,000")}},
        {"counter", [](File &f) { f.room = 3; }, {text("تعداد اتاق 3")}},
        {"counter at zero", [](File &f) { f.room = 0; }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        File file;
        file.tradeType = 1;
        c.change(file);
        EXPECT_EQ(cardChipTexts(FileViewModel(file), card), c.chips);
        FormCard copy = card;
        CardChipsBox *box = buildCardChipsBox(FileViewModel(file), copy, Qt::white, Qt::black, &window);
        // A card without chips builds no box, so callers must expect null; deleting null below is
        // harmless.
        EXPECT_EQ(box != nullptr, !c.chips.isEmpty());
        delete box;
    }

    // Five hashtags: two chip rows, of three and two.
    File tagged;
    EXPECT_FALSE(hashtagCard(FileViewModel(tagged)));
    tagged.hashtags = QStringList{u"h1"_s, u"h2"_s, u"h3"_s, u"h4"_s, u"h5"_s};
    // Five names, each followed by the separator, including the last. That trailing separator must
    // not produce a sixth, empty chip.
    tagged.hashtagNames = text("نوساز#,#,#,#فوری#,#,#,#سند#,#,#,#نورگیر#,#,#,#دنج#,#,#,#");
    auto hashtags = hashtagCard(FileViewModel(tagged));
    ASSERT_TRUE(hashtags);
    EXPECT_EQ(hashtags->title, text("برچسب ها"));
    std::unique_ptr<CardChipsBox> box(buildCardChipsBox(FileViewModel(tagged), *hashtags, Qt::white, Qt::black));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->chips(), (QStringList{text("نوساز"), text("فوری"), text("سند"), text("نورگیر"), text("دنج")}));
    EXPECT_EQ(box->rowCount(), 2);
}

TEST_F(FileDetailsBodyTest, TheSectionHeaderColourFollowsTheLabelTheDesignAndTheAppearance)
{
    File red;
    red.label = 1;
    File blue;
    blue.label = 7;
    // The three looks test the order of choice: the dark appearance first, then the file's label
    // if colouring by label is on, otherwise the design's shade.
    const DetailsLook labelled{.dark = false, .fileColor = true};
    const DetailsLook design{.dark = false, .fileColor = false, .shade200 = u"#64b5f6"_s};
    const DetailsLook dark{.dark = true, .fileColor = false, .shade200 = u"#64b5f6"_s};
    // Red and blue shade 200 (#EF9A9A, #90CAF9), each channel times 0.6.
    EXPECT_EQ(FileDetailsBodyState::headerColor(FileViewModel(red), labelled), QColor(0x8F, 0x5C, 0x5C));
    EXPECT_EQ(FileDetailsBodyState::headerColor(FileViewModel(blue), labelled), QColor(0x56, 0x79, 0x95));
    // The red label is ignored and the design's #64B5F6 is scaled by 0.6 and rounded: 100 gives
    // 60, 181 gives 108.6 and so 109, 246 gives 147.6 and so 148.
    EXPECT_EQ(FileDetailsBodyState::headerColor(FileViewModel(red), design), QColor(0x3C, 0x6D, 0x94));
    // In the dark appearance both labels give the same fixed colour.
    EXPECT_EQ(FileDetailsBodyState::headerColor(FileViewModel(red), dark), QColor(0x60, 0x7D, 0x8B));
    EXPECT_EQ(FileDetailsBodyState::headerColor(FileViewModel(blue), dark), QColor(0x60, 0x7D, 0x8B));
    EXPECT_EQ(RentDepositConverter::colorsFor(true, u"#64b5f6"_s).held, QColor(0x0D, 0x47, 0xA1));
    // The light track is the shade times 0.7: 100 gives 70, 181 gives 126.7 and so 127, 246 gives
    // 172.2 and so 172. The dark held colour above is not derived from the shade in this way.
    EXPECT_EQ(RentDepositConverter::colorsFor(false, u"#64b5f6"_s).track, QColor(0x46, 0x7F, 0xAC));
}

TEST_F(FileDetailsBodyTest, TheDescriptionIsPlainTextWithWebPhoneAndMailLinks)
{
    QStringList opened;
    // Takes the place of the system's opener, so a click is recorded and no browser starts.
    // Returning true reports the link as opened.
    UrlOpener::setLauncher([&](const QUrl &url) {
        opened.append(url.toString());
        return true;
    });
    struct Case {
        const char *text;
        QStringList targets;
    };
    // A web link needs its scheme, so a bare host stays text. It keeps its query but ends where
    // Persian letters follow directly. Other schemes such as javascript and file give no link,
    // while phone numbers and mail addresses get tel: and mailto: targets.
    const Case cases[] = {
        {"نما: https://aftab.ir/p/12?x=1&y=2 تماس", {u"https://aftab.ir/p/12?x=1&y=2"_s}},
        {"aftab.ir بدون نشانی", {}},
        {"http://aftab.irسلام", {u"http://aftab.ir"_s}},
        {"javascript:alert(1) file:///etc/passwd 09121234567 a@b.ir", {u"tel:09121234567"_s, u"mailto:a@b.ir"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QStringList targets;
        for (const TextLink &link : findLinks(text(c.text)))
            targets.append(link.target);
        EXPECT_EQ(targets, c.targets);
    }
    // Markup is shown as typed; Persian digits become ASCII digits.
    LinkifiedText shown(PaletteSlot::text, 50, text("<b>۱۲۳</b> https://aftab.ir"), 16, {}, &window);
    shown.setGeometry(0, 0, 300, 100);
    shown.show();
    EXPECT_EQ(shown.text(), text("<b>123</b> https://aftab.ir"));
    EXPECT_EQ(shown.links(), QStringList{u"https://aftab.ir"_s});
    QString linkPoint;
    QPoint at;
    // The link's place depends on the font and the text direction, so the first line is searched
    // in steps of 3 pixels for a point that hits it.
    for (int x = 0; x < 300 && linkPoint.isEmpty(); x += 3) {
        at = QPoint(x, 8);
        linkPoint = shown.linkAt(at);
    }
    // Stops here if no point was found, as the click below would then miss the link.
    ASSERT_EQ(linkPoint, u"https://aftab.ir"_s);
    QTest::mouseClick(&shown, Qt::LeftButton, {}, at);
    EXPECT_EQ(opened, QStringList{u"https://aftab.ir"_s});

    // Sixty lines are cut to fifty, ending in an ellipsis.
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines.append(u"سطر"_s);
    // The second argument, 50, is the line limit that the checks below rely on.
    LinkifiedText longText(PaletteSlot::text, 50, lines.join(u'\n'), 16, {}, &window);
    longText.setGeometry(0, 0, 300, 100);
    EXPECT_EQ(longText.lineCount(), 50);
    EXPECT_TRUE(longText.isElided());
}

// Saves pictures of a rent, a sale and a request body in both appearances. Together they cover the
// converter, chips, hashtags, map, pictures and the draft notice.
TEST_F(FileDetailsBodyTest, Screens)
{
    // The demo's pictures, from the local server's media route.
    LocalServer server;
    QString error;
    ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
    QStringList documents;
    // One picture is listed twice, and four tiles need a second row in the grid.
    for (const char *name : {"house-1.png", "house-2.png", "house-3.png", "house-2.png"})
        documents.append(server.baseUrl() + u"media/"_s + QString::fromLatin1(name));
    const File rent = rentFile([](File &f) {
        f.price4 = 1000000;
        f.label = 4;
        f.toggles = QStringList{u"condition.722"_s, u"feature.701"_s, u"feature.702"_s, u"document.801"_s};
        f.room = 2;
        f.hashtags = QStringList{u"h1"_s, u"h2"_s};
        f.hashtagNames = text("نوساز#,#,#,#فوری#,#,#,#");
        f.description = text("واحد نورگیر با دسترسی عالی. تصاویر بیشتر: https://aftab.ir/p/2048");
    });
    const File sale = addFile(1, 50, [&](File &f) {
        f.manualCode = text("ب-7");
        f.date = 1700049600000;
        f.home = 140;
        f.price1 = 85000000;
        f.price2 = 11900000000;
        f.city.setTargetId(tehran.id);
        f.districtNames = text("جردن#,#,#,#");
        f.toggles = QStringList{u"feature.701"_s, u"feature.704"_s};
        f.location.setTarget(std::make_shared<Location>(Location{0, 35.77, 51.41}));
        f.documents = documents;
        f.description = text("آپارتمان فول امکانات");
    });
    const File request = addFile(6, 50, [](File &f) {
        f.draft = true;
        f.home = 80;
        f.price1 = 300000000;
        f.price2 = 15000000;
        f.toggles = QStringList{u"feature.701"_s};
    });
    inBothAppearances([&] {
        for (const auto &[name, file] : {std::pair{u"details_body_rent"_s, rent}, std::pair{u"details_body_sale"_s, sale},
                                         std::pair{u"details_body_request"_s, request}}) {
            show(file);
            // Taller than the 760 that show gives, so more of the rows fit into the saved picture.
            body->resize(390, 1100);
            QCoreApplication::processEvents();
            const auto pictures = body->findChildren<MediaThumbnail *>();
            // Waits up to 20 seconds until no tile is loading. A tile without its image widget
            // still counts as loading, while a failed image counts as finished. The rent and the
            // request have no tiles, so their wait ends at once.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    for (auto *tile : pictures) {
                        auto *image = tile->findChild<AppImage *>();
                        if (!image || image->status() == AppImage::Status::loading)
                            return false;
                    }
                    return true;
                },
                20000));
            save(body, name);
        }
    });
}

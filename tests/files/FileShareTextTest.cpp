/*
 * Checks the text a file is shared as, compared whole against one expected string, and the copying
 * of a file's cached pictures into a folder. The fixture stores a form structure, an agency with
 * its contacts and an agent, then signs the owner in. Each text test adds a sale file, reads it
 * back from the repository and builds the text with the signed-in user's rights. Variations are
 * written as edits of the one expected string, so a change to that string reaches them too. The
 * picture test works on real files in a temporary directory.
 */
#include "QtPrinters.h"
#include "RepositoryFixture.h"

#include "common/media/MediaSaver.h"
#include "files/details/FileShareText.h"
#include "platform/KnownFolders.h"
#include "repositories/FileRepository.h"
#include "repositories/FormStructureStore.h"
#include "services/files/FileViewModel.h"
#include "store/entities/City.h"
#include "store/entities/FileInfo.h"
#include "store/entities/PersonalInfo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Details card, a feature card with a counter, and a card nothing of the file sets.
constexpr const char *kStructure = R"([
 {"trade_type":1,"property_type":50,"title":null,"single_select":0,"toggles":[],"inputs":[
   {"id":1,"key":"auto","parent_key":"code","title":"کد","input_type":3,"max_length":9,"filter":0},
   {"id":2,"key":"home","parent_key":"meter","title":"متراژ بنا","input_type":3,"max_length":9,"filter":0},
   {"id":3,"key":"area","parent_key":"meter","title":"متراژ زمین","input_type":2,"max_length":9,"filter":0},
   {"id":4,"key":"room","parent_key":"info","title":"تعداد خواب","input_type":3,"max_length":9,"filter":0},
   {"id":5,"key":"price_1","parent_key":"price","title":"قیمت متری","input_type":3,"max_length":9,"filter":0},
   {"id":6,"key":"address","parent_key":"info","title":"آدرس","input_type":1,"max_length":99,"filter":0},
   {"id":7,"key":"build_year","parent_key":"info","title":"سال ساخت","request_title":"حداقل سال","input_type":1,"max_length":4,"filter":0}]},
 {"trade_type":1,"property_type":50,"title":"امکانات","single_select":0,"inputs":[],"toggles":[
   {"key":1,"parent_key":"facilities","title":"آسانسور","request_title":"آسانسور بخواهد"},
   {"key":3,"parent_key":"facilities","title":"پارکینگ","attachedToggles":[
     {"key":31,"parent_key":"parking_kind","title":"مسقف"},{"key":32,"parent_key":"tenant","title":"مستاجر"}]},
   {"key":4,"parent_key":"facilities","title":"انباری"}],
  "stepper":{"id":8,"key":"floor_all","parent_key":"info","title":"تعداد طبقات","input_type":3,"max_length":3,"filter":0}},
 {"trade_type":1,"property_type":50,"title":"چشم انداز","single_select":0,"inputs":[],"toggles":[
   {"key":9,"parent_key":"view","title":"رو به پارک"}]}
])";

class FileShareTextTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        FormStructureStore(hub()).loadStructure(QString::fromUtf8(kStructure));
        City tehran;
        tehran.serverId = text("c-1");
        tehran.title = text("تهران");
        // The city is stored before it is linked, because the link below takes its id.
        repo<FileRepository>()->put(tehran);
        owner.city.setTargetId(tehran.id);
        owner.businessName = text("املاک آفتاب");
        owner.description = text("همیشه در خدمت شما");
        owner.info.setTarget(std::make_shared<PersonalInfo>(PersonalInfo{
            .email = text("info@aftab.ir"), .site = {}, .address = text("تهران، ونک"), .mobile1 = text("09120000001"),
            .mobile2 = {}, .phone1 = text("02188888888"), .phone2 = {}, .telegram = text("@aftab")}));
        // The agent has one mobile and no landline, so the landline label in the expected text
        // stands with nothing after it.
        agent.info.setTarget(std::make_shared<PersonalInfo>(PersonalInfo{.mobile1 = text("09121111111")}));
        repo<UserRepository>()->save(agent);
        signIn(owner);
    }

    // The sale apartment of the examples, agent رضا محمدی.
    File saleFile(const std::function<void(File &)> &change = {})
    {
        return addFile(1, 50, [&](File &f) {
            f.autoCode = 1024;
            f.date = 1700049600000;  // noon of 1402/08/24 in Tehran and in UTC
            f.districtNames = text("ونک#,#,#,#جردن#,#,#,#");
            // The two sizes are printed differently: home keeps its fraction as 120.5, while area
            // loses it, 120.75 becoming 120, cut and not rounded.
            f.home = 120.5;
            f.area = 120.75;
            // A zero leaves no line: the structure has an input for room, yet its title is absent
            // from the expected text.
            f.room = 0;
            f.price1 = 50000000;
            f.price2 = 6000000000;
            f.description = text("نورگیر و نوساز");
            // Each entry is the toggle's parent_key, a dot and its key. The attached toggle
            // parking_kind.31 is printed right after the toggle that holds it; tenant.32 is set
            // too, but its title must not appear in the shared text.
            f.toggles = QStringList{text("facilities.1"), text("facilities.3"), text("parking_kind.31"),
                                    text("tenant.32")};
            auto info = std::make_shared<FileInfo>();
            // This fills the stepper of the features card, so it is printed at the end of the
            // features line and not among the details.
            info->totalFloors = 5;
            info->buildYear = 1400;
            f.info.setTarget(info);
            f.agent.setTargetId(agent.id);
            // The change runs last, so a case can override the defaults above, the agent link
            // included.
            if (change)
                change(f);
        });
    }
    QString shareText(const File &file)
    {
        // Cases edit and save the owner after SetUp has signed in, so the current user is loaded
        // again before the rights and the agency's lines are taken from it.
        hub().reloadCurrentUser();
        const auto stored = repo<FileRepository>()->getById<File>(file.id);
        return buildFileShareHashtagText(FileViewModel(*stored), AccessRights::ofCurrentUser(hub()), hub());
    }
};

// The text expected for an unchanged saleFile(). The view card has no line because none of its
// toggles is set. Blank lines and the empty landline label count as well, since the comparison is
// exact.
const QString kSaleGolden = text(
    "#تهران_ونک جردن\n\n"
    "#کد_فایل_1024\n"
    "تاریخ:1402/08/24\n"
    "#فروش_آپارتمان\n"
    "متراژ بنا 120.5\n"
    "متراژ زمین 120\n"
    "سال ساخت 1400\n"
    "\nامکانات : آسانسور,پارکینگ,مسقف,تعداد طبقات 5"
    "\n"
    "نورگیر و نوساز"
    "\n\nمبلغ متری :50,000,000 تومان\n"
    "مبلغ کل :6,000,000,000 تومان\n\n\n\n"
    "\nاملاک آفتاب"
    "\nکارشناس : رضا محمدی"
    "\nتلفن همراه : 09121111111"
    "\nتلفن ثابت : "
    "\nآدرس ایمیل : info@aftab.ir"
    "\nتلگرام : @aftab"
    "\nآدرس دفتر : تهران، ونک"
    "\nهمیشه در خدمت شما"
    "\n");

} // namespace

TEST_F(FileShareTextTest, ASaleApartmentIsWrittenByteForByte)
{
    EXPECT_EQ(shareText(saleFile()), kSaleGolden);
}

TEST_F(FileShareTextTest, EachPieceFollowsItsOwnRule)
{
    // One variation: change edits the file, before edits the agency, and either may be empty. The
    // expected result is the golden text with from replaced by to.
    struct Case {
        const char *name;
        std::function<void(File &)> change;
        std::function<void()> before;
        QString from;
        QString to;
    };
    const Case cases[] = {
        {"a manual code gets its own line", [](File &f) { f.manualCode = text("A-7"); }, {},
         text("#کد_فایل_1024\n"), text("#کد_فایل_1024\n#شناسه_فایل_A-7\n")},
        // The structure has no cards of pre-sale: no detail lines either.
        {"a trade of two words is joined by _", [](File &f) { f.tradeType = 4; }, {},
         text("#فروش_آپارتمان\nمتراژ بنا 120.5\nمتراژ زمین 120\nسال ساخت 1400\n\nامکانات : آسانسور,پارکینگ,مسقف,"
              "تعداد طبقات 5\n"),
         text("#پیش_فروش_آپارتمان\n")},
        {"the file's own city goes before the agency's", [](File &f) {
             // This city is handed over as an object and not by id, unlike the agency's. Just the
             // word after the first # changes; the districts stay.
             auto karaj = std::make_shared<City>();
             karaj->title = text("کرج");
             f.city.setTarget(karaj);
         }, {}, text("#تهران_"), text("#کرج_")},
        {"a loan after the description", [](File &f) { f.loan = 250000000; }, {},
         text("نورگیر و نوساز\n\n"), text("نورگیر و نوساز\nمبلغ وام : 250,000,000\n\n")},
        {"a file without an agent shows the sender's name and phones", [](File &f) { f.agent.setTargetId(0); }, {},
         text("کارشناس : رضا محمدی\nتلفن همراه : 09121111111\nتلفن ثابت : \n"),
         text("کارشناس : املاک آفتاب\nتلفن همراه : 09120000001\nتلفن ثابت : 02188888888\n")},
        {"an agency without a city: the districts follow the # at once", {},
         [this] {
             // This case stays last: it saves the owner without a city and nothing puts the city
             // back, so a row after it would no longer start from the golden text.
             owner.city.setTargetId(0);
             repo<UserRepository>()->save(owner);
         },
         text("#تهران_ونک جردن\n"), text("#ونک جردن\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        QString expected = kSaleGolden;
        // Without this check a mistyped from would replace nothing and the case would be compared
        // with the unchanged text. A failure ends the whole test, not just this case.
        ASSERT_TRUE(expected.contains(c.from));
        expected.replace(c.from, c.to);
        EXPECT_EQ(shareText(saleFile(c.change)), expected);
    }
}

TEST_F(FileShareTextTest, ASenderWithoutAMobileGetsNoMobileLine)
{
    // The contact record is copied, changed and set as a new target, so the shared object is not
    // edited in place.
    auto info = *owner.info.target();
    info.mobile1.reset();
    owner.info.setTarget(std::make_shared<PersonalInfo>(info));
    repo<UserRepository>()->save(owner);
    QString expected = kSaleGolden;
    // The line removed holds the agent's number, which is still stored: whether the line appears
    // depends on the sender's mobile, while its value comes from the agent.
    expected.remove(text("\nتلفن همراه : 09121111111"));
    EXPECT_EQ(shareText(saleFile()), expected);
}

TEST_F(FileShareTextTest, OnlyCachedPicturesOfThreeKindsAreCopiedAndNeverOverwritten)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // Set before the first cache path is asked for, so that paths under the temporary folder fall
    // inside this test's own directory.
    KnownFolders::setOverride(KnownFolders::Kind::temporary, temporary.filePath(u"tmp"_s));
    const QString folder = temporary.filePath(u"Downloads/Dravonel"_s);
    // Puts bytes where the cache would hold the picture of this address. The folder is made first
    // because QFile does not create missing ones, and the file is flushed and closed as the lambda
    // ends.
    const auto cache = [](const QString &address, const QByteArray &bytes) {
        const QString path = cachedImagePathOf(address);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const QString jpg = u"http://127.0.0.1/media/front.jpg"_s;
    // The dots in this address must not steer the copy: it is expected directly in the folder,
    // named by its cache key.
    const QString png = u"http://127.0.0.1/media/../../plan.png"_s;
    const QString upper = u"http://127.0.0.1/media/side.JPG"_s;
    const QString webp = u"http://127.0.0.1/media/roof.webp"_s;
    const QString uncached = u"http://127.0.0.1/media/never-seen.jpeg"_s;
    for (const QString &address : {jpg, png, upper, webp})
        cache(address, address.toUtf8());
    File file;
    // Of these five, the upper-case ending, the webp and the picture that was never cached are
    // left out. The two copies keep the order of this list, so jpg comes first and png second.
    file.documents = QStringList{jpg, upper, webp, uncached, png};

    // The destination does not exist yet; the call has to create it.
    const auto copies = copyCachedFilePictures(file, folder);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].path, folder + u'/' + imageCacheKey(jpg) + u".jpg");
    EXPECT_EQ(copies[0].mimeType, u"image/jpg"_s);
    EXPECT_EQ(copies[1].path, folder + u'/' + imageCacheKey(png) + u".png");
    EXPECT_EQ(copies[1].mimeType, u"image/png"_s);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    // A second download keeps what the first wrote.
    {
        // Opening for writing empties the first copy, and the end of the block closes it, so
        // "kept" is on disk before the next call.
        QFile first(copies[0].path);
        ASSERT_TRUE(first.open(QIODevice::WriteOnly));
        first.write("kept");
    }
    // Copies that already exist are still returned, so the caller gets both paths although nothing
    // is written over.
    EXPECT_EQ(copyCachedFilePictures(file, folder).size(), 2u);
    QFile again(copies[0].path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("kept"));

    File none;
    EXPECT_TRUE(copyCachedFilePictures(none, folder).empty());
    // The override would outlive this body, so it is lifted before the directory is deleted.
    KnownFolders::clearOverrides();
}

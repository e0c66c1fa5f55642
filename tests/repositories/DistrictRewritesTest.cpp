/*
 * Checks how district names copied into files follow changes to the districts, how titles are
 * looked up within an account, and how files are counted for many districts at once. A file keeps
 * its districts twice, as a list of ids and as one string with an entry per id in the same order,
 * so a rewrite has to keep both in step. seed() builds a known store, and filesNow() and
 * districtsNow() flatten it to text that can be compared whole. The counting test skips seed() and
 * checks the bulk count against single queries.
 */
#include "RepositoryFixture.h"

#include "repositories/DistrictRepository.h"
#include "repositories/FileRepository.h"

#include <functional>

using namespace dv;
using namespace dv::test;

namespace {

// The owner's districts ونک (A), پونک (C), تجریش (D), an unused one, and غرب ونک, whose
// title ends with A's; three files: [A, C], [A, D] and [غرب ونک].
class DistrictRewritesTest : public RepositoryTest {
protected:
    // Signing in comes before any saving, because districts are stored for the signed-in account.
    // seed() is left to the tests: one calls it for each case, and the counting test wants no
    // other files around.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
    }

    void seed()
    {
        // Empties both boxes, so that a call in the middle of a test brings back the same content
        // whatever the last case changed.
        repo<DistrictRepository>()->box<File>().removeAll();
        repo<DistrictRepository>()->box<District>().removeAll();
        for (const char *record : {R"({"_id":"d-a","title":"ونک"})", R"({"_id":"d-c","title":"پونک"})",
                                   R"({"_id":"d-d","title":"تجریش"})", R"({"_id":"d-u","title":"بی‌فایل"})",
                                   R"({"_id":"d-xa","title":"غرب ونک"})"})
            repo<DistrictRepository>()->saveDistrictFromJson(parseObject(record));
        // The ids of the former round point to deleted files and would break filesNow().
        files.clear();
        // In the name string each title is followed by "#,#,#,#", and the entries stand in the
        // order of the ids. "ونک#,#,#,#" is also the tail of the entry for غرب ونک, so a plain
        // text replacement would damage the third file.
        for (auto [ids, names] : std::initializer_list<std::pair<QStringList, const char *>>{
                 {{text("d-a"), text("d-c")}, "ونک#,#,#,#پونک#,#,#,#"},
                 {{text("d-a"), text("d-d")}, "ونک#,#,#,#تجریش#,#,#,#"},
                 {{text("d-xa")}, "غرب ونک#,#,#,#"}}) {
            // Keeps only the id, since the file is to be read again after each action.
            files.push_back(addFile(1, 1, [&](File &f) {
                f.districts = ids;
                f.districtNames = text(names);
            }).id);
        }
    }

    // "ids | names" of each file, in order.
    QStringList filesNow()
    {
        QStringList out;
        // Goes by the remembered ids and not by a query, so the order is that of seed(). Each file
        // must still exist; the actions tested rewrite files but delete none.
        for (qint64 id : files) {
            const File file = *repo<FileRepository>()->getById<File>(id);
            // An absent name string shows as "null" and so differs from an empty one; an absent id
            // list looks the same as an empty list.
            out.append(file.districts.value_or(QStringList()).join(u',') + u" | "
                       + file.districtNames.value_or(QStringLiteral("null")));
        }
        return out;
    }
    // "serverId=title" of every stored district, in store order.
    QStringList districtsNow()
    {
        QStringList out;
        // Reads the districts of the signed-in account, so the result depends on the last signIn.
        for (const District &d : repo<DistrictRepository>()->allOfAccount())
            out.append(d.serverId.value_or(QString()) + u'=' + d.title.value_or(QStringLiteral("null")));
        return out;
    }

    // Local ids of the seeded files, in the order of kFilesBefore.
    std::vector<qint64> files;
};

// The state right after seed(). It serves as the check of the starting point and as the expected
// result of the cases that must change nothing.
const QStringList kFilesBefore{text("d-a,d-c | ونک#,#,#,#پونک#,#,#,#"), text("d-a,d-d | ونک#,#,#,#تجریش#,#,#,#"),
                               text("d-xa | غرب ونک#,#,#,#")};
const QStringList kDistrictsBefore{text("d-a=ونک"), text("d-c=پونک"), text("d-d=تجریش"), text("d-u=بی‌فایل"),
                                   text("d-xa=غرب ونک")};

} // namespace

// Each rewrite of the district names inside the files, from the same store: only the
// district's own entries change, the ids stay in place, and the district record follows
// only where the operation owns it.
TEST_F(DistrictRewritesTest, FilesFollowRenamesRemovalsAndMerges)
{
    using Act = std::function<void(DistrictRepository &, FileRepository &)>;
    // Each action gets both repositories, because some operations start from the district and
    // others touch the files alone. The expected lists describe the whole store, so a change to an
    // unrelated file or district fails the case too.
    struct Case {
        const char *name;
        Act act;
        QStringList files;
        QStringList districts;
    };
    // The returned lambda keeps only the pointer, which stays valid because the callers pass
    // string literals.
    const auto upsert = [](const char *record) {
        return [record](DistrictRepository &d, FileRepository &) { d.saveDistrictFromJson(parseObject(record)); };
    };
    // An upsert without a title leaves an empty name in front of "#,#,#,#", so the entry still
    // lines up with its id. A removal drops the id and its entry together. Merging A into C turns
    // [A, C] into [C, C]: the double is kept, as each id is replaced where it stands. A merge
    // deletes the source district even if no file uses it, but does nothing when either side is
    // not stored or both are the same; merging A into itself would otherwise delete A.
    const Case cases[] = {
        {"a rename from the server", upsert(R"({"_id":"d-a","title":"ونک جدید"})"),
         {text("d-a,d-c | ونک جدید#,#,#,#پونک#,#,#,#"), text("d-a,d-d | ونک جدید#,#,#,#تجریش#,#,#,#"),
          text("d-xa | غرب ونک#,#,#,#")},
         {text("d-a=ونک جدید"), text("d-c=پونک"), text("d-d=تجریش"), text("d-u=بی‌فایل"), text("d-xa=غرب ونک")}},
        {"the files alone renamed",
         [](DistrictRepository &, FileRepository &f) { f.updateDistrictInFiles(text("d-a"), text("ونک جدید")); },
         {text("d-a,d-c | ونک جدید#,#,#,#پونک#,#,#,#"), text("d-a,d-d | ونک جدید#,#,#,#تجریش#,#,#,#"),
          text("d-xa | غرب ونک#,#,#,#")},
         kDistrictsBefore},
        {"an upsert without a title", upsert(R"({"_id":"d-a"})"),
         {text("d-a,d-c | #,#,#,#پونک#,#,#,#"), text("d-a,d-d | #,#,#,#تجریش#,#,#,#"), text("d-xa | غرب ونک#,#,#,#")},
         {text("d-a=null"), text("d-c=پونک"), text("d-d=تجریش"), text("d-u=بی‌فایل"), text("d-xa=غرب ونک")}},
        {"a removal from the files",
         [](DistrictRepository &, FileRepository &f) { f.updateDistrictInFiles(text("d-a"), QString(), true); },
         {text("d-c | پونک#,#,#,#"), text("d-d | تجریش#,#,#,#"), text("d-xa | غرب ونک#,#,#,#")}, kDistrictsBefore},
        {"a rename of a district not stored",
         [](DistrictRepository &, FileRepository &f) { f.updateDistrictInFiles(text("d-x"), text("هیچ")); },
         kFilesBefore, kDistrictsBefore},
        {"a merge of A into C",
         [](DistrictRepository &d, FileRepository &) { d.applyDistrictMerge(text("d-a"), text("d-c")); },
         {text("d-c,d-c | پونک#,#,#,#پونک#,#,#,#"), text("d-c,d-d | پونک#,#,#,#تجریش#,#,#,#"),
          text("d-xa | غرب ونک#,#,#,#")},
         {text("d-c=پونک"), text("d-d=تجریش"), text("d-u=بی‌فایل"), text("d-xa=غرب ونک")}},
        {"a merge of a district no file uses",
         [](DistrictRepository &d, FileRepository &) { d.applyDistrictMerge(text("d-u"), text("d-c")); },
         kFilesBefore, {text("d-a=ونک"), text("d-c=پونک"), text("d-d=تجریش"), text("d-xa=غرب ونک")}},
        {"a merge into a target not stored",
         [](DistrictRepository &d, FileRepository &) { d.applyDistrictMerge(text("d-a"), text("d-x")); },
         kFilesBefore, kDistrictsBefore},
        {"a merge of a source not stored",
         [](DistrictRepository &d, FileRepository &) { d.applyDistrictMerge(text("d-x"), text("d-a")); },
         kFilesBefore, kDistrictsBefore},
        {"a merge into itself",
         [](DistrictRepository &d, FileRepository &) { d.applyDistrictMerge(text("d-a"), text("d-a")); },
         kFilesBefore, kDistrictsBefore},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same store, so the cases do not depend on their order.
        seed();
        // ASSERT and not EXPECT: with a wrong starting state the results below would mean nothing,
        // so the test ends here.
        ASSERT_EQ(filesNow(), kFilesBefore);
        ASSERT_EQ(districtsNow(), kDistrictsBefore);
        // The temporary pointers live until the whole call is done, so the references passed to
        // the action stay valid.
        c.act(*repo<DistrictRepository>(), *repo<FileRepository>());
        EXPECT_EQ(filesNow(), c.files);
        EXPECT_EQ(districtsNow(), c.districts);
    }
}

// Titles match exactly, and only within the signed-in account: an agent sees the
// agency's districts, another agency's never.
TEST_F(DistrictRewritesTest, AccountListsAndTitleLookUp)
{
    seed();
    repo<DistrictRepository>()->saveDistrictFromJson(parseObject(R"({"_id":"d-s","title":"Saadat"})"));
    User other = makeUser("u-other", "املاک دیگر", UserType::user);
    // Signed in before saving, so that the next two districts belong to the other account. They
    // repeat titles of the first one, so a lookup that ignored the account could return d-o or
    // d-o2.
    signIn(other);
    repo<DistrictRepository>()->saveDistrictFromJson(parseObject(R"({"_id":"d-o","title":"ونک"})"));
    repo<DistrictRepository>()->saveDistrictFromJson(parseObject(R"({"_id":"d-o2","title":"Saadat"})"));
    // One repository object is used through all the sign-ins below, so it has to ask for the
    // current account at each call.
    const auto districts = repo<DistrictRepository>();

    struct Case {
        const char *title;
        // nullptr means that no district may be found.
        const char *found;
    };
    // A trailing space, a part of a title, another letter case and an empty title all have to
    // miss. "ونک" must give d-a and not d-xa, which only ends with it.
    const Case cases[] = {
        {"ونک", "d-a"},         {"ونک ", nullptr}, {"ون", nullptr},        {"غرب ونک", "d-xa"},
        {"saadat", nullptr}, {"Saadat", "d-s"}, {"", nullptr},
    };
    for (User *user : {&owner, &agent}) {
        signIn(*user);
        SCOPED_TRACE(user->fullName.value_or(QString()).toStdString());
        for (const Case &c : cases) {
            SCOPED_TRACE(c.title);
            const auto found = districts->findByTitle(text(c.title));
            // Compares optionals, so a missing result can be checked without dereferencing it.
            EXPECT_EQ(found ? found->serverId : std::nullopt,
                      c.found ? std::optional(text(c.found)) : std::nullopt);
        }
        // d-s was saved after the seeded districts and therefore comes last; the other account's
        // two must not show.
        EXPECT_EQ(districtsNow(), kDistrictsBefore + QStringList{text("d-s=Saadat")});
    }
    // With nobody signed in there is no account to search, so even a title that exists is not
    // found.
    signOut();
    EXPECT_FALSE(districts->findByTitle(text("ونک")));
    EXPECT_TRUE(districts->allOfAccount().empty());
}

// The files of many districts counted in one read are, for each, what a count with its
// district_ref criterion gives: the bin counted, drafts and other accounts' files not, a
// district listed twice counted once, an empty id counting every file (it sets no
// criterion), whoever is signed in, over any window of file ids.
TEST_F(DistrictRewritesTest, CountsOfManyDistrictsInOneReadAreEachDistrictsCount)
{
    User other = makeUser("u-other", "دیگری", UserType::user);
    // Covers the awkward lists: the same id twice, no ids, an empty id, an id with a non-ASCII
    // letter, and D-A, which differs from d-a only in case.
    const QStringList lists[] = {{text("d-a")}, {text("d-a"), text("d-c")}, {text("d-c"), text("d-c")}, {}, {text("")},
                                 {text("d-ی"), text("d-a")}, {text("D-A")}};
    // The different divisors spread the bin, draft, private, agent and account flags over the
    // lists, so that many combinations occur. File 0, for one, is in the bin, a draft, private and
    // of the other account at once.
    for (int i = 0; i < 60; ++i) {
        addFile(1 + i % 4, 1, [&](File &f) {
            // Files 8, 17, 26 and so on are left with the districts addFile gives them.
            if (i % 9 != 8)
                f.districts = lists[std::size_t(i) % std::size(lists)];
            f.recycleBin = i % 5 == 0;
            f.draft = i % 7 == 0;
            f.isPrivate = i % 6 == 0;
            f.agent.setTargetId(i % 2 ? agent.id : owner.id);
            // Moves every eleventh file to the other account; these must be missing from all
            // counts.
            if (i % 11 == 0)
                f.user.setTargetId(other.id);
        });
    }
    // Gaps among the ids.
    auto files = repo<FileRepository>();
    for (qint64 id : {qint64(5), qint64(6), qint64(30)})
        files->removeById<File>(id);

    // d-a stands here twice and d-none is used by no file. The result has one count for each
    // position, so both d-a entries must carry the full number.
    const QStringList districts{text("d-a"), text("d-c"), text("d-ی"), text(""), text("D-A"), text("d-none"), text("d-a")};
    // Brings files in the recycle bin into the count, for the bulk read and for the single queries
    // alike.
    const std::vector<FilterCriterion> binToo{FilterCriterion::make(text("ignore_delete"), text("true"))};
    struct Window {
        ObjectId first;
        ObjectId last;
    };
    // Both ends belong to the window. {30, 30} holds just a removed id, {41, 61} runs past the
    // last of the 60 files and {62, 100} lies wholly behind them.
    const Window windows[] = {{1, 1000}, {1, 20}, {21, 40}, {30, 30}, {41, 61}, {62, 100}};
    for (User *who : {&owner, &agent}) {
        signIn(*who);
        for (const Window &window : windows) {
            SCOPED_TRACE(testing::Message() << who->serverId->toStdString() << " " << window.first << "-" << window.last);
            const std::vector<quint64> counts = files->countFilesOfDistricts(binToo, districts, window.first, window.last);
            // Must hold before the loop indexes counts by district.
            ASSERT_EQ(counts.size(), std::size_t(districts.size()));
            for (qsizetype d = 0; d < districts.size(); ++d) {
                // A fresh copy for each district, so that the district_ref criteria do not pile
                // up.
                std::vector<FilterCriterion> criteria = binToo;
                criteria.push_back(FilterCriterion::make(text("district_ref"), districts[d]));
                quint64 expected = 0;
                // Counts id by id as a slow but independent reference. The cap of 70 lies above
                // the last file, so the widest window does not cost 1000 queries for each
                // district.
                for (ObjectId id = window.first; id <= std::min<ObjectId>(window.last, 70); ++id) {
                    // Built anew for each id, because the &= below narrows the condition for good.
                    FileSearchQuery query = files->buildQuery(std::nullopt, std::nullopt, criteria);
                    query.condition &= File_::id.equals(id);
                    expected += files->box<File>().query(query.linked()).build().count();
                }
                EXPECT_EQ(counts[std::size_t(d)], expected) << districts[d].toStdString();
                // countFiles takes no window, so it can be compared only where the window covers
                // all files.
                if (window.first == 1 && window.last == 1000) {
                    EXPECT_EQ(counts[std::size_t(d)], files->countFiles(criteria, std::nullopt, std::nullopt));
                }
            }
        }
    }
    // The bound itself is left out: with 60 as the last id, there is a file after 59.
    EXPECT_TRUE(files->hasFileAfter(59));
    EXPECT_FALSE(files->hasFileAfter(1000));
}

/*
 * Runs the file operations against a store filled through the fixture and reads the rows back:
 * paging, search, request matching, keyed updates, deletion with detail rows, rights, drafts and
 * hashtags. The signed-in user is shared state that decides many results, so several tests switch
 * it midway. The later fixtures build on the first: one fills two accounts and unpublishes in
 * batches on the test's own thread, the next does the same work on a worker held after its first
 * batch. There a test starts the run, changes something, opens the gate and waits for the answer.
 */
#include "RepositoryFixture.h"

#include "repositories/BinderRepository.h"
#include "repositories/ChannelFileBatches.h"
#include "repositories/HashtagRepository.h"
#include "repositories/FileLocalSource.h"
#include "repositories/FileRepository.h"
#include "repositories/ShelfRepository.h"
#include "server/JsonFields.h"
#include "store/entities/FileInfo.h"
#include "store/entities/FileMeter.h"
#include "store/entities/FileNote.h"
#include "store/entities/Location.h"
#include "store/entities/Tenant.h"
#include "store/entities/Visit.h"

#include "BatchGate.h"
#include "TestHelpers.h"

#include <boost/json/parse.hpp>

#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

using namespace dv;
using namespace dv::test;
namespace json = boost::json;
using namespace Qt::Literals::StringLiterals;

namespace {

class FileOperationsTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
        files = repo<FileRepository>();
    }
    // The change runs after the server id is set and can override what was set before it, as the
    // shop in the recycle-bin test does with its property type.
    File named(const char *serverId, qint64 trade, const std::function<void(File &)> &change = {})
    {
        return addFile(trade, 1, [&](File &f) {
            f.serverId = text(serverId);
            if (change)
                change(f);
        });
    }
    // Reads the row anew on each call, so a check sees what was stored and not an object the test
    // still holds. The id must exist, since the result is dereferenced without a test.
    File stored(const char *serverId) { return *files->findByServerId(text(serverId)); }
    // Takes the updates as JSON text, which must hold an array at the top level: as_array throws
    // for anything else.
    bool apply(const char *key, const char *updates) { return files->applyFileFieldUpdates(text(key), json::parse(updates).as_array()); }
    // Keeps the order of the list. A file without a server id shows up as an empty entry, so the
    // length still equals the number of files.
    QStringList codesOf(const std::vector<File> &list)
    {
        QStringList out;
        for (const File &file : list)
            out.append(file.serverId.value_or(QString()));
        return out;
    }

    std::shared_ptr<FileRepository> files;
};

} // namespace

TEST_F(FileOperationsTest, SortedPagesOfAHundred)
{
    std::vector<File> batch;
    // Date and edit date run in opposite directions: f-249 has the newest date, f-000 the newest
    // edit, so the first row tells which of the two was sorted on. As 37 and 250 share no factor,
    // the auto codes are 1000 to 1249, each once and out of insertion order; f-007, for example,
    // gets 1000 + 259 % 250 = 1009.
    for (int i = 0; i < 250; ++i) {
        File file;
        file.serverId = QStringLiteral("f-%1").arg(i, 3, 10, QLatin1Char('0'));
        file.tradeType = 1;
        file.propertyType = 1;
        file.user.setTargetId(owner.id);
        file.date = 1700000000000 + qint64(i) * 86400000;
        file.editDate = 1800000000000 - qint64(i) * 1000;
        file.autoCode = 1000 + (i * 37) % 250;
        file.price1 = i % 3 == 0 ? std::nullopt : std::optional<qint64>(5000000000 + i);
        batch.push_back(file);
    }
    files->putMany(batch);

    auto page = files->querySortedFiles({}, std::nullopt, std::nullopt, std::nullopt, 1);
    ASSERT_EQ(page.size(), 100u);
    EXPECT_EQ(page.front().serverId, text("f-249")) << "newest date first without a sort";
    page = files->querySortedFiles({}, std::nullopt, text("_id"), std::nullopt, 1);
    EXPECT_EQ(page.front().serverId, text("f-249")) << "a sort field without an order is no sort";
    page = files->querySortedFiles({}, std::nullopt, text("_id"), text("desc"), 1);
    EXPECT_EQ(page.front().serverId, text("f-000")) << "the newest edit first";
    // By oldest edit first the files run from f-249 down to f-000. Skipping 200 of them leads to
    // 249 - 200 = 49, and 50 files are left for this page.
    page = files->querySortedFiles({}, std::nullopt, text("_id"), text("asc"), 3);
    ASSERT_EQ(page.size(), 50u);
    EXPECT_EQ(page.front().serverId, text("f-049")) << "page 3 skips 200";
    page = files->querySortedFiles({}, std::nullopt, text("code.auto"), text("ASC"), 1);
    EXPECT_EQ(page.front().autoCode, 1000);
    EXPECT_EQ(page.back().autoCode, 1099);
    page = files->querySortedFiles({}, std::nullopt, text("date.register"), text("asc"), 1);
    EXPECT_EQ(page.front().serverId, text("f-000"));
    // f-249 would hold the highest price, but 249 is divisible by 3 and so it has none. The top is
    // f-248, and files without a price do not come first in descending order.
    page = files->querySortedFiles({}, std::nullopt, text("price.price_1"), text("desc"), 1);
    EXPECT_EQ(page.front().price1, 5000000000 + 248);
    page = files->querySortedFiles({}, std::nullopt, text("unknown"), text("desc"), 1);
    EXPECT_EQ(page.front().serverId, text("f-000")) << "an unknown field leaves the store's order";
    // Page 4 would start at row 300, past the 250 stored: the answer is an empty list, not an
    // error.
    EXPECT_EQ(files->querySortedFiles({}, std::nullopt, std::nullopt, std::nullopt, 4).size(), 0u);
    EXPECT_EQ(files->querySortedFiles({}, std::nullopt, std::nullopt, std::nullopt, 1, 2).size(), 0u)
        << "the property type narrows";
}

TEST_F(FileOperationsTest, KeywordsAreSearchedWithPersianDigitsRead)
{
    // The first keyword holds 125 in Persian digits, while the auto code is stored as a number, so
    // it is found only if the digits are converted. Two blanks in a row occur only in the
    // description of f-2; trimming the keyword would turn it into the empty one, which finds both
    // files.
    named("f-1", 1, [](File &f) { f.autoCode = 125; f.address = text("خیابان ۱۲ فروردین"); });
    named("f-2", 1, [](File &f) { f.description = text("دو خواب  نوساز"); });
    const auto byKeyword = [&](const char *keyword) {
        return codesOf(files->querySortedFiles({}, text(keyword), std::nullopt, std::nullopt, 1));
    };
    EXPECT_EQ(byKeyword("۱۲۵"), QStringList{text("f-1")});
    EXPECT_EQ(byKeyword("  "), QStringList{text("f-2")}) << "blanks are searched as they are";
    EXPECT_EQ(byKeyword("").size(), 2);
}

TEST_F(FileOperationsTest, MatchingRequestsOfAnOfferByPriceAndDistrict)
{
    // Rent files carry the total that the server record gives them: 3% of the deposit plus the rent.
    const auto rent = [](qint64 deposit, qint64 monthly, const char *district) {
        return [=](File &f) {
            f.price1 = deposit;
            f.price2 = monthly;
            f.totalPrice = qint64(double(deposit) * 0.03 + double(monthly));
            f.districts = QStringList{text(district)};
        };
    };
    // The offer's total is 200000000 * 0.03 + 50000000 = 56000000. "fits" is near it in deposit
    // and rent, with a total of 57700000. "byTotalOnly" has a deposit of 1 but the same total of
    // 56000000. "tooDear" comes to 89000000 and fails both ways, and trade type 5 is not looked at
    // for a rent offer.
    named("offer", 2, rent(200000000, 50000000, "d-vanak"));
    named("fits", 6, rent(190000000, 52000000, "d-vanak"));
    named("otherDistrict", 6, rent(200000000, 50000000, "d-x"));
    named("tooDear", 6, rent(300000000, 80000000, "d-vanak"));
    named("byTotalOnly", 6, rent(1, 56000000, "d-vanak"));
    named("sameButSale", 5, rent(200000000, 50000000, "d-vanak"));
    // The count is written into the object passed in, so the test holds on to this copy. A second
    // call returns the stored 2 although "late" now fits as well; only an object read anew counts
    // it.
    File copy = stored("offer");
    EXPECT_EQ(files->countMatchingRequests(copy), 2) << "deposit and rent fit, or the total does";
    EXPECT_EQ(copy.matchCount, 2);
    named("late", 6, rent(200000000, 50000000, "d-vanak"));
    EXPECT_EQ(files->countMatchingRequests(copy), 2) << "the count is kept in the object";
    File fresh = stored("offer");
    EXPECT_EQ(files->countMatchingRequests(fresh), 3);

    // Both prices go while the total of 56000000 stays on the object, so the total alone does not
    // start a match. The count also stays unset, so the 0 is not kept as a result.
    File noPrice = stored("offer");
    noPrice.price1.reset();
    noPrice.price2.reset();
    EXPECT_EQ(files->countMatchingRequests(noPrice), 0);
    EXPECT_FALSE(noPrice.matchCount);

    // An archived rent request is matched against the rent offers.
    File archivedRequest = named("archivedRequest", 14, rent(200000000, 50000000, "d-vanak"));
    // Only "offer" has the rent offer's trade type 2. The other rent files are requests like this
    // one and do not count.
    EXPECT_EQ(files->countMatchingRequests(archivedRequest), 1);

    // A sale offer with only price1 is matched on price_2 from the amount 0.
    File saleOffer = named("sale", 1, [](File &f) { f.price1 = 9000000000; });
    named("saleRequestWithout", 5);
    named("saleRequestDear", 5, [](File &f) { f.price2 = 5; });
    EXPECT_EQ(files->countMatchingRequests(saleOffer), 1) << "only the request without price_2 is in 0 to 0";
}

TEST_F(FileOperationsTest, FieldUpdatesOfOneKey)
{
    // A pin is stored as the server id of the signed-in user, so the agent has to be signed in for
    // "a-reza" to appear.
    signIn(agent);
    named("f-1", 1, [](File &f) { f.pin = QStringList{text("a-reza")}; });
    named("f-2", 1, [&](File &f) { f.agent.setTargetId(agent.id); f.adStatus = AdStatus::published; f.date = 5; });

    // The record for f-none matches no file. It is passed over, and the call still returns true
    // with the other two applied.
    EXPECT_TRUE(apply("status.pin", R"([{"file_id":"f-1","value":true},{"file_id":"f-2","value":true},{"file_id":"f-none","value":true}])"));
    EXPECT_EQ(stored("f-1").pin, QStringList{text("a-reza")}) << "pinned once";
    EXPECT_EQ(stored("f-2").pin, QStringList{text("a-reza")});
    // This key works on the same pin list as status.pin; false takes the user's id out.
    apply("agent_pin", R"([{"file_id":"f-1","value":false}])");
    EXPECT_EQ(stored("f-1").pin, QStringList());

    apply("status.delete", R"([{"file_id":"f-1","value":true}])");
    EXPECT_TRUE(stored("f-1").recycleBin);
    apply("label", R"([{"file_id":"f-1","value":6}])");
    EXPECT_EQ(stored("f-1").label, 6);
    apply("date.register", R"([{"file_id":"f-1","value":1700000000000}])");
    EXPECT_EQ(stored("f-1").date, 1700000000000);
    // The value 7 has no status of its own and reads back as unknown, without failing the batch.
    apply("status.ad", R"([{"file_id":"f-1","value":3},{"file_id":"f-2","value":7}])");
    EXPECT_EQ(stored("f-1").adStatus, AdStatus::suspended);
    EXPECT_EQ(stored("f-2").adStatus, AdStatus::unknown);

    // A change of trade type also sets the ad status back, here from suspended to unpublished. The
    // date is taken from the record, and a record without one overwrites: the 5 that f-2 had
    // becomes 0.
    apply("trade_ref", R"([{"file_id":"f-1","value":9,"date":1700500000000},{"file_id":"f-2","value":10}])");
    EXPECT_EQ(stored("f-1").tradeType, 9);
    EXPECT_EQ(stored("f-1").date, 1700500000000);
    EXPECT_EQ(stored("f-1").adStatus, AdStatus::unpublished);
    EXPECT_EQ(stored("f-2").date, 0);

    // An agent id that finds no user clears the assignment: f-2 belonged to the signed-in agent
    // before and has no agent afterwards.
    apply("assign_to", R"([{"file_id":"f-1","agent_id":"a-sara"},{"file_id":"f-2","agent_id":"a-nobody"}])");
    EXPECT_EQ(stored("f-1").agent.targetId(), secretary.id);
    EXPECT_FALSE(stored("f-2").agent.hasTarget());
    // A key that is not known counts as handled, so the result does not tell whether anything was
    // changed.
    EXPECT_TRUE(apply("unknown.key", R"([{"file_id":"f-1","value":1}])"));

    // A file named twice in one batch keeps both changes.
    apply("status.pin", R"([{"file_id":"f-1","value":true},{"file_id":"f-1","value":true}])");
    EXPECT_EQ(stored("f-1").pin, QStringList{text("a-reza")});
}

TEST_F(FileOperationsTest, PinsWithoutAUserAndBadBatches)
{
    named("f-1", 1);
    // With nobody signed in there is no id to pin with, so the list must not gain an empty entry.
    signOut();
    apply("status.pin", R"([{"file_id":"f-1","value":true}])");
    EXPECT_EQ(stored("f-1").pin, QStringList()) << "an empty list and nothing else";

    // One bad record: the whole batch changes nothing.
    named("f-2", 1);
    // The text value stands in the second record, behind a valid one for f-1. That f-1 keeps its
    // label of 0 shows that no record is stored on its own before the batch has been read to the
    // end.
    EXPECT_THROW(apply("label", R"([{"file_id":"f-1","value":4},{"file_id":"f-2","value":"قرمز"}])"), JsonTypeError);
    EXPECT_EQ(stored("f-1").label, 0);
}

TEST_F(FileOperationsTest, DieRemovesTheFileWithItsDetailRows)
{
    // The detail rows are set as new targets and stored with the file, so the two files bring two
    // rows of each type.
    const auto withRows = [](File &f) {
        f.info.setTarget(FileInfo{});
        f.meter.setTarget(FileMeter{});
        f.tenant.setTarget(Tenant{});
        f.visit.setTarget(Visit{});
        f.location.setTarget(Location{});
    };
    named("f-1", 1, withRows);
    named("f-2", 1, withRows);
    // A die record needs no value, only the file's id.
    apply("die", R"([{"file_id":"f-1"}])");
    EXPECT_FALSE(files->findByServerId(text("f-1")));
    ASSERT_TRUE(files->findByServerId(text("f-2")));
    // Only the other file's rows stay.
    EXPECT_EQ(files->box<FileInfo>().count(), 1u);
    EXPECT_EQ(files->box<FileMeter>().count(), 1u);
    EXPECT_EQ(files->box<Tenant>().count(), 1u);
    EXPECT_EQ(files->box<Visit>().count(), 1u);
    EXPECT_EQ(files->box<Location>().count(), 1u);
    EXPECT_TRUE(stored("f-2").visit.hasTarget());
}

TEST_F(FileOperationsTest, EmptyingTheRecycleBin)
{
    // Each file differs from the binned shop in one thing that decides: the label, the bin, or the
    // trade type. The live sale's meter row is the one that must remain.
    named("binnedSale", 1, [](File &f) { f.recycleBin = true; });
    named("binnedShop", 1, [](File &f) {
        f.recycleBin = true;
        f.propertyType = 3;
        f.label = 2;
        f.meter.setTarget(FileMeter{});
        f.location.setTarget(Location{});
    });
    named("liveSale", 1, [](File &f) { f.meter.setTarget(FileMeter{}); });
    named("binnedRent", 2, [](File &f) { f.recycleBin = true; });
    // The file_id is empty because the selection stands in value. A property type of 0 does not
    // narrow it: the shop has type 3 and goes all the same. The label filter 2 spares the binned
    // sale.
    apply("empty", R"([{"file_id":"","value":{"trade_type":1,"property_type":0,"filters":[
        {"key":"label","value":{"value_1":"2"},"enabled":true}]}}])");
    EXPECT_FALSE(files->findByServerId(text("binnedShop")));
    EXPECT_TRUE(files->findByServerId(text("binnedSale"))) << "the filters select";
    EXPECT_EQ(files->box<FileMeter>().count(), 1u) << "the emptied file's rows went with it";
    EXPECT_EQ(files->box<Location>().count(), 0u);

    std::vector<FilterCriterion> criteria;
    // Criteria is an in-out argument: it goes in empty and comes back holding the status.delete
    // criterion that restricts the deletion to the bin. A caller that uses its list again
    // afterwards has to reckon with the extra entry.
    EXPECT_TRUE(files->emptyRecycleBinLocal(1, 0, criteria));
    ASSERT_EQ(criteria.size(), 1u) << "the caller's list gets the recycle-bin criterion";
    EXPECT_EQ(criteria[0].key, text("status.delete"));
    EXPECT_FALSE(files->findByServerId(text("binnedSale")));
    EXPECT_TRUE(files->findByServerId(text("liveSale")));
    EXPECT_TRUE(files->findByServerId(text("binnedRent")));
}

TEST_F(FileOperationsTest, AnAccountsFilesGoInBatchesOf250)
{
    // With "visitOnly" there are 601 files. Batches of 250 leave 351, then 101, then none, so the
    // first two calls return true and the third false: true asks the caller to call again.
    std::vector<File> batch(600);
    for (File &file : batch) {
        file.tradeType = 1;
        file.user.setTargetId(owner.id);
        file.location.setTarget(Location{});
        file.info.setTarget(FileInfo{});
    }
    files->putMany(batch);
    // This file has a visit row and neither location nor info, so the deletion has to cope with
    // files whose detail rows differ.
    named("visitOnly", 1, [](File &f) { f.visit.setTarget(Visit{}); });
    EXPECT_TRUE(files->deleteFilesInBatches(owner.id));
    EXPECT_TRUE(files->deleteFilesInBatches(owner.id));
    EXPECT_FALSE(files->deleteFilesInBatches(owner.id));
    EXPECT_EQ(files->box<File>().count(), 0u);
    EXPECT_EQ(files->box<Location>().count(), 0u);
    EXPECT_EQ(files->box<FileInfo>().count(), 0u);
    EXPECT_EQ(files->box<Visit>().count(), 0u);
}

TEST_F(FileOperationsTest, FindingByCodeFollowsTheUsersRights)
{
    User leila = makeUser("a-leila", "لیلا نوری", UserType::agent, &owner);
    named("open", 1, [](File &f) { f.autoCode = 501; f.districts = QStringList{text("d-vanak")}; });
    named("privateOfLeila", 1, [&](File &f) { f.autoCode = 502; f.isPrivate = true; f.agent.setTargetId(leila.id); });
    named("privateOfReza", 1, [&](File &f) { f.autoCode = 503; f.isPrivate = true; f.agent.setTargetId(agent.id);
        f.districts = QStringList{text("d-vanak")}; });

    EXPECT_EQ(files->findFileByCodeText(text("501"))->serverId, text("open"));
    EXPECT_EQ(files->findByCode(502)->serverId, text("privateOfLeila")) << "the manager sees everything";
    // A text that is not a number finds nothing and does not throw.
    EXPECT_FALSE(files->findFileByCodeText(text("پنج")));

    signIn(agent);
    EXPECT_FALSE(files->findByCode(501)) << "an agent needs a binder that shows the file";
    auto binders = repo<BinderRepository>();
    // The binder covers trade type 1 in district d-vanak and, like the shelf that lists it, gives
    // access to a-reza alone. These two records are all that changes between the refusal above and
    // the find below, so the agent's right comes from them and not from the file.
    binders->upsertFromJson(parseObject(R"({"_id":"b-vanak","trade_ref":1,"property_ref":1,"color":1,"access":["a-reza"],
        "filter":[{"key":"district_ref","value":{"value_1":"d-vanak"}}]})"));
    repo<ShelfRepository>()->upsertFromJson(parseObject(R"({"_id":"s-1","access":["a-reza"],"dravonel":["b-vanak"]})"));
    EXPECT_EQ(files->findByCode(501)->serverId, text("open"));
    EXPECT_EQ(files->findByCode(503)->serverId, text("privateOfReza"));
    EXPECT_FALSE(files->findByCode(502)) << "another agent's private file, never";
    signIn(leila);
    EXPECT_FALSE(files->findByCode(501)) << "the binder is not shared with her";
    signOut();
    // Without an account the lookups throw instead of returning nothing, so a caller can tell "not
    // signed in" from "not found".
    EXPECT_THROW(files->findByCode(501), NoCurrentAccountError);
    EXPECT_THROW(files->findByAgent(agent.id), NoCurrentAccountError);
}

TEST_F(FileOperationsTest, SeenMarksAreRemovedOnceForVisibleFiles)
{
    named("seen", 1, [](File &f) { f.autoCode = 11; f.notSeen = QStringList{text("u-aftab"), text("a-reza")}; });
    named("hidden", 1, [&](File &f) { f.autoCode = 12; f.notSeen = QStringList{text("a-reza")}; });
    // Only the signed-in user's own id leaves the list: the owner's goes, the agent's stays. Code
    // 99 belongs to no file and is ignored.
    files->markFilesSeen({11, 99});
    EXPECT_EQ(stored("seen").notSeen, QStringList{text("a-reza")});
    signIn(agent);
    files->markFilesSeen({12});
    EXPECT_EQ(stored("hidden").notSeen, QStringList{text("a-reza")}) << "the agent may not see it";
}

// Files looked up ahead of the write are what it stores only while nothing was committed
// since: a change made in between is kept, and the files are looked up again.
TEST_F(FileOperationsTest, FilesLookedUpAheadAreTakenOnlyWhileNothingWasCommittedSince)
{
    // Names one file twice and one that does not exist, so the lookup has to come down to a single
    // file.
    const json::array pins = json::parse(R"([{"file_id":"pinned","value":true},{"file_id":"none","value":true},
        {"file_id":"pinned","value":true}])").as_array();
    const std::vector<qint64> codes{11, 99};
    struct Step {
        const char *name;
        const char *file;
        std::function<void(FileLookups &)> lookUp;
        std::function<void(FileLookups &)> write;
    };
    // Both steps have the same shape, a lookup that fills the object and a write that may use it.
    // They call different methods, yet must follow the same rule on when the lookups count.
    const Step steps[] = {
        {"seen", "seen", [&](FileLookups &ahead) { files->lookUpFilesToMarkSeen(codes, ahead); },
         [&](FileLookups &ahead) { files->markFilesSeen(codes, &ahead); }},
        {"pins", "pinned", [&](FileLookups &ahead) { files->lookUpNamedFiles(pins, 0, pins.size(), ahead); },
         [&](FileLookups &ahead) { EXPECT_TRUE(files->applyFileFieldUpdates(text("status.pin"), pins, &ahead)); }},
    };
    for (const bool commitBetween : {false, true}) {
        for (const Step &step : steps) {
            SCOPED_TRACE(std::string(step.name) + (commitBetween ? ", a commit between" : ", nothing committed"));
            // Each round starts with two fresh rows, as the round before has changed marks, pins
            // and descriptions.
            files->box<File>().removeAll();
            named("seen", 1, [](File &f) { f.autoCode = 11; f.notSeen = QStringList{text("u-aftab")}; f.description = text("old"); });
            named("pinned", 1, [](File &f) { f.description = text("old"); });

            FileLookups ahead;
            // The commit mark is taken before the lookup. Taken afterwards, it would cover a
            // commit that landed during the lookup, and stale files would pass as current.
            ahead.committedAt = files->hub().store().lastCommitted();
            step.lookUp(ahead);
            ASSERT_EQ(ahead.files.size(), 1u);
            EXPECT_EQ(ahead.files[0].serverId, text(step.file));
            EXPECT_EQ(stored("seen").notSeen, QStringList{text("u-aftab")}) << "nothing stored yet";
            // What only the lookups hold shows whether the write took them.
            ahead.files[0].description = text("ahead");
            // The put stores the file as it is now, with "new" as its description, and moves the
            // store's last commit past the mark. The write must then drop the lookups; using them
            // would bring back the older row and lose "new".
            if (commitBetween) {
                File file = stored(step.file);
                file.description = text("new");
                files->put(file);
            }
            step.write(ahead);
            const bool marks = std::strcmp(step.name, "seen") == 0;
            // In the pins round the seen marks have to stay as they were. In the seen round the
            // owner's id was the only entry, so an empty list remains.
            EXPECT_EQ(stored("seen").notSeen, marks ? QStringList() : QStringList{text("u-aftab")});
            if (std::strcmp(step.name, "pins") == 0) {
                EXPECT_EQ(stored("pinned").pin, QStringList{text("u-aftab")});
            }
            EXPECT_EQ(stored(step.file).description, text(commitBetween ? "new" : "ahead"));
            // Storing a file from the lookups replaces its row and adds none.
            EXPECT_EQ(files->box<File>().count(), 2u);
        }
    }
}

// A die batch removes each file it names once, also one named twice, and no other.
TEST_F(FileOperationsTest, DieOfManyFilesRemovesEachOnce)
{
    std::vector<File> batch;
    std::string updates = "[";
    for (int i = 0; i < 300; ++i) {
        File file;
        file.serverId = QStringLiteral("f-%1").arg(i);
        file.tradeType = 1;
        file.user.setTargetId(owner.id);
        batch.push_back(file);
        // The files whose number is divisible by 3 are left out, which are 100 of the 300. A list
        // longer than "[" already holds an entry and needs a comma first.
        if (i % 3 != 0)
            updates += (updates.size() > 1 ? "," : "") + std::string(R"({"file_id":"f-)") + std::to_string(i) + R"("})";
    }
    // Names f-1 a second time. The batch thus has 201 records for 200 files, and 100 must remain.
    updates += R"(,{"file_id":"f-1"}])";
    files->putMany(batch);
    EXPECT_TRUE(apply("die", updates.c_str()));
    EXPECT_EQ(files->box<File>().count(), 100u);
    EXPECT_TRUE(files->findByServerId(text("f-0")));
    EXPECT_FALSE(files->findByServerId(text("f-1")));
}

TEST_F(FileOperationsTest, DraftsBelongToTheAccount)
{
    // The object passed in is filled in place: the account becomes its user whoever is signed in,
    // and for an agent the agent is set as well. Both drafts therefore belong to the owner's
    // account, and owner and agent count the same 2.
    File byOwner;
    byOwner.agent.setTargetId(secretary.id);
    files->saveNewLocalFile(byOwner);
    EXPECT_EQ(byOwner.agent.targetId(), secretary.id) << "the owner keeps the agent";
    EXPECT_EQ(byOwner.user.targetId(), owner.id);
    signIn(agent);
    File byAgent;
    files->saveNewLocalFile(byAgent);
    EXPECT_EQ(byAgent.agent.targetId(), agent.id);
    EXPECT_EQ(byAgent.user.targetId(), owner.id);
    EXPECT_EQ(files->countDrafts(), 2);
    signIn(owner);
    EXPECT_EQ(files->countDrafts(), 2);
}

TEST_F(FileOperationsTest, HashtagsOfAFileChangeEntryByEntry)
{
    auto hashtags = repo<HashtagRepository>();
    hashtags->upsertFromJson(parseObject(R"({"_id":"h-1","title":"فوری"})"));
    hashtags->upsertFromJson(parseObject(R"({"_id":"h-2","title":"خیلی فوری"})"));
    named("bare", 1);
    // The first list is added and the last one removed. Names are kept beside the ids as one text
    // in which each title is followed by the separator #,#,#,#, the last one too.
    files->updateFileHashtags({text("h-1")}, text("bare"), {});
    EXPECT_EQ(stored("bare").hashtags, QStringList{text("h-1")});
    EXPECT_EQ(stored("bare").hashtagNames, text("فوری#,#,#,#"));

    files->updateFileHashtags({text("h-2")}, text("bare"), {});
    // h-1 stands in both lists: it is removed first and then added at the end, which turns h-1,
    // h-2 into h-2, h-1. The unknown tag leaves no trace in either field.
    files->updateFileHashtags({text("h-1"), text("h-unknown")}, text("bare"), {text("h-1")});
    EXPECT_EQ(stored("bare").hashtags, (QStringList{text("h-2"), text("h-1")}));
    EXPECT_EQ(stored("bare").hashtagNames, text("خیلی فوری#,#,#,#فوری#,#,#,#"));
    // The title of h-2 ends with the whole title of h-1, separator included. Cutting the first
    // occurrence out of the text would damage h-2, so the names must be compared entry by entry.
    files->updateFileHashtags({}, text("bare"), {text("h-1")});
    EXPECT_EQ(stored("bare").hashtagNames, text("خیلی فوری#,#,#,#")) << "a title that ends with the other stays";
    // A file that does not exist is passed over without an exception.
    files->updateFileHashtags({text("h-1")}, text("f-unknown"), {});
}

TEST_F(FileOperationsTest, MediaLinksAgentsAndDeletion)
{
    named("f-1", 1, [&](File &f) {
        f.documents = QStringList{text("a.jpg"), text("b.jpg"), text("a.jpg")};
        f.agent.setTargetId(agent.id);
        f.info.setTarget(FileInfo{});
        f.visit.setTarget(Visit{});
        f.location.setTarget(Location{});
    });
    // The link is in the list twice and only the first one goes: a, b, a becomes b, a.
    files->removeMediaLink(text("f-1"), text("a.jpg"));
    EXPECT_EQ(stored("f-1").documents, (QStringList{text("b.jpg"), text("a.jpg")}));
    EXPECT_EQ(codesOf(files->findByAgent(agent.id)), QStringList{text("f-1")});
    EXPECT_TRUE(files->findByAgent(secretary.id).empty());

    // The notes are added to a copy and reach the store with the put of the file. They hang on the
    // file as a list, unlike the single detail rows, and have to go with it as well.
    File file = stored("f-1");
    for (const char *id : {"n-1", "n-2"}) {
        FileNote note;
        note.serverId = text(id);
        file.notes.add(note);
    }
    files->put(file);
    ASSERT_EQ(files->box<FileNote>().count(), 2u);
    files->removeByServerId(text("f-1"));
    EXPECT_FALSE(files->findByServerId(text("f-1")));
    EXPECT_EQ(files->box<FileNote>().count(), 0u);
    EXPECT_EQ(files->box<FileInfo>().count(), 0u);
    EXPECT_EQ(files->box<Visit>().count(), 0u);
    EXPECT_EQ(files->box<Location>().count(), 0u);
    // Removing the same id again does nothing and does not throw.
    files->removeByServerId(text("f-1"));
}

TEST_F(FileOperationsTest, TheLocalSourceOutlivesAReopenedStoreAndPassesErrorsOn)
{
    named("seen", 1, [](File &f) { f.autoCode = 701; });
    named("unseen", 1, [](File &f) { f.autoCode = 702; f.notSeen = QStringList{text("u-aftab")}; });
    named("rent", 2, [](File &f) { f.autoCode = 703; });
    // The source is made before the store is closed and opened again, so it cannot hold on to
    // anything of the first opening; it has to reach the store through the hub on each call.
    const FileLocalSource source(hub());

    hub().closeOrReopen(false);
    hub().closeOrReopen(true);
    EXPECT_EQ(source.findFileByCodeText(text("702"))->serverId, text("unseen"));
    // The text has a letter o in place of the zero. It is no number, so nothing is found, and no
    // digits are picked out of it.
    EXPECT_FALSE(source.findFileByCodeText(text("7o2")));
    EXPECT_EQ(source.findByServerId(text("rent"))->autoCode, 703);
    EXPECT_EQ(source.countFilesMatching({}), 3u);
    EXPECT_EQ(source.countFilesMatching({}, 1), 2u);
    // The last argument narrows to files the signed-in user has not seen. Only "unseen" lists the
    // owner's id, which gives 1.
    EXPECT_EQ(source.countFilesMatching({}, std::nullopt, std::nullopt, true), 1u);

    signOut();
    EXPECT_THROW(source.findFileByCodeText(text("702")), NoCurrentAccountError);
}

namespace {

// The owner's account holds 250 published files p-1 … p-250 (in that id order), two
// published ones in the bin, one edited, one suspended, one unpublished ("late") and one
// without an ad status; another account holds three published files.
class ChannelUnpublishTest : public FileOperationsTest {
protected:
    void SetUp() override
    {
        FileOperationsTest::SetUp();
        other = makeUser("u-other", "املاک دیگر", UserType::user);
        std::vector<File> list;
        const auto add = [&](const QString &serverId, std::optional<AdStatus> status, const User &account,
                             bool recycled = false) {
            File file;
            file.serverId = serverId;
            file.tradeType = 1;
            file.propertyType = 1;
            file.adStatus = status;
            file.recycleBin = recycled;
            // The description repeats the server id, so a test can tell later that a batch changed
            // nothing but the status of this very row.
            file.description = u"توضیح "_s + serverId;
            file.user.setTargetId(account.id);
            list.push_back(std::move(file));
        };
        // These go in first, so that their ids run from p-1 to p-250 and the tests can say which
        // files a batch of 100 holds.
        for (int i = 1; i <= 250; ++i)
            add(u"p-%1"_s.arg(i), AdStatus::published, owner);
        add(u"bin-1"_s, AdStatus::published, owner, true);
        add(u"bin-2"_s, AdStatus::published, owner, true);
        add(u"edited"_s, AdStatus::edited, owner);
        add(u"suspended"_s, AdStatus::suspended, owner);
        add(u"late"_s, AdStatus::unpublished, owner);
        add(u"none"_s, std::nullopt, owner);
        for (int i = 1; i <= 3; ++i)
            add(u"other-%1"_s.arg(i), AdStatus::published, other);
        files->putMany(list);
    }
    // Awaits the run as the channel's delete does, noting a refusal for want of an account.
    static QCoro::Task<> awaitRefusal(QCoro::Task<bool> run, bool *refused)
    {
        try {
            co_await run;
        } catch (const NoCurrentAccountError &) {
            *refused = true;
        }
    }
    // The batches of one account's files, as the channel's delete runs them on its worker.
    ChannelFileBatches batchesOf(const User &account) { return ChannelFileBatches(files->box<File>(), account.id); }
    // unpublishNext returns how many files it changed, and 0 ends the run. The sizes show how the
    // files were split up, which the total alone would not.
    static std::vector<qint64> runToTheEnd(ChannelFileBatches &batches)
    {
        std::vector<qint64> sizes;
        while (const qint64 changed = batches.unpublishNext())
            sizes.push_back(changed);
        return sizes;
    }
    std::optional<AdStatus> status(const QString &serverId) { return files->findByServerId(serverId)->adStatus; }
    // Reads the row, edits it and puts it back whole, as a writer next to the batches would.
    void change(const QString &serverId, const std::function<void(File &)> &edit)
    {
        File file = *files->findByServerId(serverId);
        edit(file);
        files->put(file);
    }

    User other;
};

} // namespace

// The list is read once, yet each batch tests its files again: one moved to the bin after
// the listing keeps its state, and one published meanwhile is caught by the last reading.
// Nothing but the ad status changes, and only the signed-in account's published files.
TEST_F(ChannelUnpublishTest, BatchesTestTheirFilesAgainAndCatchLateOnes)
{
    ChannelFileBatches batches = batchesOf(owner);
    // The first batch takes p-1 to p-100, so both changes below fall between two batches.
    EXPECT_EQ(batches.unpublishNext(), 100);
    change(u"p-250"_s, [](File &f) { f.recycleBin = true; });
    change(u"late"_s, [](File &f) { f.adStatus = AdStatus::published; });
    // The second batch takes p-101 to p-200. The third would have 50 files, but p-250 no longer
    // passes the test and 49 are changed. The renewed listing then finds "late", which makes the
    // 1.
    EXPECT_EQ(runToTheEnd(batches), (std::vector<qint64>{100, 49, 1}));

    struct Case {
        QString serverId;
        std::optional<AdStatus> status;
    };
    // The rows stand at the edges of the batches and for each state that must not change. p-250 is
    // still published because it was in the bin when its batch came.
    const Case cases[] = {
        {u"p-1"_s, AdStatus::unpublished},   {u"p-101"_s, AdStatus::unpublished},
        {u"p-249"_s, AdStatus::unpublished}, {u"p-250"_s, AdStatus::published},
        {u"bin-1"_s, AdStatus::published},   {u"bin-2"_s, AdStatus::published},
        {u"edited"_s, AdStatus::edited},     {u"suspended"_s, AdStatus::suspended},
        {u"late"_s, AdStatus::unpublished},  {u"none"_s, std::nullopt},
        {u"other-1"_s, AdStatus::published}, {u"other-3"_s, AdStatus::published},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serverId.toStdString());
        const File file = *files->findByServerId(c.serverId);
        EXPECT_EQ(file.adStatus, c.status);
        EXPECT_EQ(file.description, u"توضیح "_s + c.serverId);
        EXPECT_EQ(file.user.targetId(), c.serverId.startsWith(u"other") ? other.id : owner.id);
    }
    // The stored code is the one a put writes: queries on the ad status find the files.
    EXPECT_EQ(files->box<File>().query(File_::dbAdStatus.equals(0)).build().count(), 250u);
}

// A run is one account's, whoever signs in meanwhile: the batches of two accounts run
// side by side touch only their own files. The delete's run needs a signed-in account.
TEST_F(ChannelUnpublishTest, EachRunTouchesOnlyItsOwnAccountsFiles)
{
    ChannelFileBatches owners = batchesOf(owner);
    // Leaves this run half done while the other account signs in and goes through its own batches
    // from start to end.
    EXPECT_EQ(owners.unpublishNext(), 100);
    signIn(other);
    ChannelFileBatches others = batchesOf(other);
    EXPECT_EQ(runToTheEnd(others), (std::vector<qint64>{3}));
    EXPECT_EQ(status(u"other-2"_s), AdStatus::unpublished);
    EXPECT_EQ(status(u"p-100"_s), AdStatus::unpublished);
    EXPECT_EQ(status(u"p-101"_s), AdStatus::published);
    EXPECT_EQ(status(u"p-250"_s), AdStatus::published);

    // The run goes on at p-101 although another user is signed in: the account was fixed when the
    // batches were made.
    EXPECT_EQ(runToTheEnd(owners), (std::vector<qint64>{100, 50}));
    EXPECT_EQ(status(u"p-250"_s), AdStatus::unpublished);
    signOut();
    bool refused = false;
    // No event loop runs between this call and the check, so the flag can only be set if the
    // refusal comes before the coroutine first waits. QCoro tasks start when called, not when
    // awaited.
    QCoro::Task<> awaiting = awaitRefusal(FileLocalSource(hub()).unpublishChannelFiles(), &refused);
    EXPECT_TRUE(refused) << "the run refuses at once, before any batch";
}

namespace {

// The same account and files, unpublished on the worker as the channel's delete does it,
// the worker held after its first batch while the test changes the world around it.
class ChannelUnpublishWorkerTest : public ChannelUnpublishTest {
protected:
    // The gate goes in before a test can start a run, so that the first batch is already held.
    void SetUp() override
    {
        ChannelUnpublishTest::SetUp();
        gate = BatchGate::install();
    }
    void TearDown() override
    {
        // The gate is lifted while the fixture's store is still up, ahead of the base class taking
        // its part down.
        gate->lift();
        ChannelUnpublishTest::TearDown();
    }
    // On return the first batch is stored, the worker waits at the gate and the answer is still
    // open. qWaitFor keeps the event loop going while it waits.
    void startHeldAfterFirstBatch()
    {
        running = keepAnswer(FileLocalSource(hub()).unpublishChannelFiles(), answer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->held() == 1; }, kPatience));
    }
    // Waits for an answer of either kind: an empty optional means the run goes on, while false is
    // an answer too. Tests read the value only after this has succeeded.
    bool waitForAnswer()
    {
        return QTest::qWaitFor([&] { return answer->has_value(); }, kPatience);
    }
    // Asks the store by the stored code and not by the loaded files, and counts over all accounts
    // and the bin.
    qint64 countStatus(AdStatus status)
    {
        return qint64(files->box<File>().query(File_::dbAdStatus.equals(*dbCodeOf(std::optional(status)))).build().count());
    }

    std::shared_ptr<BatchGate> gate;
    std::shared_ptr<std::optional<bool>> answer = std::make_shared<std::optional<bool>>();
    std::optional<QCoro::Task<>> running;
};

} // namespace

// The batches run on another thread while the event loop goes on; a write of the interface
// thread during the run lands whole, and a file it publishes is caught by the last listing.
TEST_F(ChannelUnpublishWorkerTest, RunsOffTheInterfaceThreadAndLetsItsWritesLand)
{
    startHeldAfterFirstBatch();
    bool ticked = false;
    // The timer fires only if the event loop turns. The worker is held at this point, so the tick
    // shows that the run does not block the interface thread.
    QTimer::singleShot(0, [&] { ticked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, kPatience));
    EXPECT_FALSE(answer->has_value());
    // p-200 belongs to the second batch, which has yet to run. That batch must read the file anew,
    // or its write would put the old description back.
    change(u"p-200"_s, [](File &f) { f.description = u"بازسازی شده"_s; });
    change(u"late"_s, [](File &f) { f.adStatus = AdStatus::published; });
    change(u"other-1"_s, [](File &f) { f.description = u"دیگری"_s; });

    gate->openFully();
    ASSERT_TRUE(waitForAnswer());
    EXPECT_TRUE(**answer);
    // The 250 files make 100, 100 and 50, and the 1 is "late", published after the first listing.
    EXPECT_EQ(gate->batches, (std::vector<qint64>{100, 100, 50, 1}));
    for (const std::thread::id &thread : gate->threads)
        EXPECT_NE(thread, std::this_thread::get_id());
    const File edited = *files->findByServerId(u"p-200"_s);
    EXPECT_EQ(edited.adStatus, AdStatus::unpublished);
    EXPECT_EQ(edited.description, u"بازسازی شده"_s);
    EXPECT_EQ(status(u"late"_s), AdStatus::unpublished);
    EXPECT_EQ(status(u"other-1"_s), AdStatus::published);
    EXPECT_EQ(countStatus(AdStatus::unpublished), 251);
}

// The store closed between two batches, or its hub gone with it: the next batch meets the
// closed store and the run ends quietly, answering false; the later batches' files stay
// published, as a new hub over the same folder shows.
TEST_F(ChannelUnpublishWorkerTest, AStoreClosedMidRunEndsItQuietly)
{
    startHeldAfterFirstBatch();
    // Closes the store while the worker stands between two batches, so the second batch is the
    // first to meet it closed.
    hub().closeOrReopen(false);
    gate->openFully();
    ASSERT_TRUE(waitForAnswer());
    EXPECT_FALSE(**answer);
    // Still one batch reported: the second did not get as far as a change.
    EXPECT_EQ(gate->held(), 1u);

    hub().closeOrReopen(true);
    // Replaces the repository taken before the store was closed, as the checks below need one on
    // the reopened store.
    files = repo<FileRepository>();
    EXPECT_EQ(countStatus(AdStatus::unpublished), 101) << "the first batch and \"late\"";
    EXPECT_EQ(status(u"p-101"_s), AdStatus::published);
    EXPECT_EQ(status(u"p-250"_s), AdStatus::published);
}

TEST_F(ChannelUnpublishWorkerTest, TheWorkerWritesNothingOnceItsHubIsGone)
{
    startHeldAfterFirstBatch();
    // The test gives up its own repository before the hub goes, so that it does not keep hold of
    // anything that belongs to it.
    files.reset();
    destroyHub();
    gate->openFully();
    ASSERT_TRUE(waitForAnswer());
    EXPECT_FALSE(**answer);
    EXPECT_EQ(gate->held(), 1u);

    openNewHub();
    files = repo<FileRepository>();
    EXPECT_EQ(countStatus(AdStatus::unpublished), 101);
    // Left published are p-101 to p-250, the two files in the bin and the other account's three.
    EXPECT_EQ(countStatus(AdStatus::published), 150 + 2 + 3);
}

// The account is the one of the start: another one signed in midway (on the same store)
// keeps its published files, and the first one's are all unpublished, as its channel asked.
TEST_F(ChannelUnpublishWorkerTest, AnotherAccountSignedInMidwayKeepsItsFiles)
{
    startHeldAfterFirstBatch();
    // The switch comes while the run is held, so the later batches run with another user signed
    // in. Taking the account from the session there would unpublish the wrong files.
    signIn(other);
    gate->openFully();
    ASSERT_TRUE(waitForAnswer());
    EXPECT_TRUE(**answer);
    for (const QString &id : {u"other-1"_s, u"other-2"_s, u"other-3"_s})
        EXPECT_EQ(status(id), AdStatus::published) << id.toStdString();
    EXPECT_EQ(status(u"p-250"_s), AdStatus::unpublished);
    // The owner's 250 and "late", which was unpublished from the start.
    EXPECT_EQ(countStatus(AdStatus::unpublished), 251);
}

// At the app's quit the batch under way finishes, no other starts, and the call returns
// only once the worker has let go of the store.
TEST_F(ChannelUnpublishWorkerTest, QuittingFinishesTheBatchUnderWayAndStartsNoMore)
{
    // Shared and atomic, since the worker sets it and the test's thread reads it. The observer
    // keeps its own hold on the flag and on the gate.
    auto stopSeen = std::make_shared<std::atomic<bool>>(false);
    // This run's first batch lasts until the quit asks it to stop.
    ChannelUnpublishWorker::setBatchObserver([gate = gate, stopSeen](qint64 changed, const std::atomic<bool> &stopping) {
        {
            const std::lock_guard lock(gate->mutex);
            gate->batches.push_back(changed);
        }
        // Runs outside the lock, so that the test's thread can ask the gate for its count while
        // the batch spins here.
        while (!stopping.load())
            std::this_thread::yield();
        stopSeen->store(true);
    });
    running = keepAnswer(FileLocalSource(hub()).unpublishChannelFiles(), answer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->held() == 1; }, kPatience));
    // The flag is checked right after this call without any waiting. It can be relied on to be set
    // only because stopRunning returns after the worker's batch has ended.
    ChannelUnpublishWorker::stopRunning();
    EXPECT_TRUE(stopSeen->load());
    EXPECT_EQ(gate->held(), 1u);
    EXPECT_EQ(countStatus(AdStatus::unpublished), 101);
    // The answer comes by way of the event loop and so may arrive after stopRunning has returned.
    // It is false, as p-101 to p-250 were not reached.
    ASSERT_TRUE(waitForAnswer());
    EXPECT_FALSE(**answer);
}

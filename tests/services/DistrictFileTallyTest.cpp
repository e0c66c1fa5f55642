#include "RepositoryFixture.h"

#include "repositories/FileRepository.h"
#include "services/files/DistrictFileTally.h"

using namespace dv;
using namespace dv::test;

namespace {

class DistrictFileTallyTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
    }

    static District district(const char *serverId)
    {
        District d;
        d.serverId = text(serverId);
        return d;
    }

    // What one count of the district's files gives.
    qint64 countOf(const District &d)
    {
        const std::vector<FilterCriterion> criteria{FilterCriterion::make(text("district_ref"), *d.serverId),
                                                    FilterCriterion::make(text("ignore_delete"), text("true"))};
        return qint64(repo<FileRepository>()->countFiles(criteria, std::nullopt, std::nullopt));
    }
};

} // namespace

// However small the slices, the tally ends with each district's own count: gaps among the
// ids, a file added while it counts (past the slice it is on) and the bin included,
// drafts not, and a district it was not asked about counts nothing.
TEST_F(DistrictFileTallyTest, SlicesAddUpToEachDistrictsCount)
{
    const QStringList lists[] = {{text("d-a")}, {text("d-b"), text("d-a")}, {text("d-b")}, {}};
    for (int i = 0; i < 23; ++i) {
        addFile(1 + i % 3, 1, [&](File &f) {
            f.districts = lists[std::size_t(i) % std::size(lists)];
            f.recycleBin = i % 5 == 0;
            f.draft = i % 7 == 3;
        });
    }
    for (qint64 id : {qint64(2), qint64(9), qint64(10), qint64(23)})
        repo<FileRepository>()->removeById<File>(id);
    const std::vector<District> asked{district("d-a"), district("d-b"), district("d-none")};

    for (quint64 slice : {quint64(1), quint64(3), quint64(8), quint64(100)}) {
        SCOPED_TRACE(slice);
        DistrictFileTally tally(hub(), asked, slice);
        EXPECT_FALSE(tally.finished());
        int slices = 1;
        bool added = false;
        while (tally.countSlice()) {
            ++slices;
            if (!added) {
                added = true;
                addFile(1, 1, [](File &f) { f.districts = QStringList{text("d-a")}; });
            }
        }
        EXPECT_TRUE(tally.finished());
        EXPECT_FALSE(tally.countSlice()) << "a finished tally stays as it is";
        // Slices of the id range up to the last file, the one added among them.
        const qint64 lastId = repo<FileRepository>()->box<File>().query().build().findIds().back();
        EXPECT_EQ(slices, int((lastId + qint64(slice) - 1) / qint64(slice)));
        for (const District &d : asked)
            EXPECT_EQ(tally.count(d), countOf(d)) << d.serverId->toStdString();
        EXPECT_GT(tally.count(asked[0]), 0);
        EXPECT_EQ(tally.count(district("d-c")), 0) << "not asked about";
    }
}

// No district asked about: nothing to read.
TEST_F(DistrictFileTallyTest, NoDistrictsIsFinishedAtOnce)
{
    addFile(1, 1, [](File &f) { f.districts = QStringList{text("d-a")}; });
    DistrictFileTally tally(hub(), {});
    EXPECT_TRUE(tally.finished());
    EXPECT_FALSE(tally.countSlice());
}

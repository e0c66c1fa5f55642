/*
 * Runs queries against a small store and compares the ids found, and in places the objects, with
 * what is expected. QueryTest fills the store with two owners and five samples before each of its
 * tests, and the expected id lists there are worked out by hand from those rows. The two tests
 * built on StoreTest store their own texts instead and take the expected rows from
 * QString::contains. The remaining tests order, page, remove and update rows and then query again,
 * so they depend on ids being given from 1 in the order of the puts.
 */
#include "StoreFixture.h"

namespace dv::test {

namespace {

// Decodes the literals as UTF-8, which the Persian texts in the tables need.
QString s(const char *text) { return QString::fromUtf8(text); }

} // namespace

// Five samples whose nullable fields are absent in different rows.
class QueryTest : public StoreTest {
protected:
    // The base set-up runs first because the puts below need its store. Owners go in before
    // samples: the rows name their owners by the ids 1 and 2, which the two puts hand out in that
    // order.
    void SetUp() override
    {
        StoreTest::SetUp();
        Owner o1 = makeOwner("o1", "first");
        Owner o2 = makeOwner("o2", "second");
        owners().put(o1);
        owners().put(o2);

        // An std::nullopt here becomes an absent field, which is different from a present zero,
        // false or empty list. Row 3 has a present maybeNumber of 0 and an empty tag list, while
        // row 2 has neither, so isNull must find row 2 and not row 3.
        struct Row {
            qint64 number;
            const char *text;
            std::optional<const char *> maybeText;
            std::optional<QStringList> tags;
            double real;
            std::optional<double> maybeReal;
            bool flag;
            std::optional<bool> maybeFlag;
            qint64 rank;
            ObjectId owner;
            std::optional<qint64> maybeNumber;
        };
        // The values are chosen to tell near misses apart: "Alpha" and "ALPHABET" differ in case
        // and length, the tags "x" and "X" only in case, and three rows share rank 5 to give ties.
        // Changing a value here means working out again the expected ids in the tests below.
        const Row rows[] = {
            {1, "Alpha", "متن اول", QStringList{s("x"), s("y")}, 1.5, std::nullopt, true, false, 5, 1, 10},
            {2, "beta", std::nullopt, std::nullopt, 2.5, 0.0, false, std::nullopt, 5, 2, std::nullopt},
            {3, "ALPHABET", "", QStringList{}, -1, 3.0, true, true, 1, 0, 0},
            {4, "gamma", "دوم متن", QStringList{s("y")}, 10, std::nullopt, false, false, 9, 1, -5},
            {5, "", std::nullopt, QStringList{s("X")}, 0, std::nullopt, true, true, 5, 2, std::nullopt},
        };
        for (const auto &row : rows) {
            Sample sample;
            sample.number = row.number;
            sample.text = s(row.text);
            // The optional is read only when it holds a text; otherwise the member keeps its
            // constructed state.
            if (row.maybeText)
                sample.maybeText = s(*row.maybeText);
            sample.tags = row.tags;
            sample.real = row.real;
            sample.maybeReal = row.maybeReal;
            sample.flag = row.flag;
            sample.maybeFlag = row.maybeFlag;
            sample.rank = row.rank;
            // Target 0 means no owner: row 3 is found both by owner.isNull() and by
            // owner.equals(0).
            sample.owner.setTargetId(row.owner);
            sample.maybeNumber = row.maybeNumber;
            // Only rows 1 and 4 get notes, at positions 1 and 3, and at 2. A link on position
            // greater than 1 therefore finds row 1 through its second note and row 4 through its
            // only one, and lists row 1 once.
            if (row.number == 1 || row.number == 4) {
                for (qint64 position : row.number == 1 ? std::vector<qint64>{1, 3} : std::vector<qint64>{2}) {
                    Note note;
                    note.position = position;
                    sample.notes.add(note);
                }
            }
            // The notes are added before this put, which stores them along with the sample. A new
            // Sample in each turn carries no id over from the last, so the ids come out equal to
            // the numbers 1 to 5.
            samples().put(sample);
        }
    }

    // No order is asked for, so the expected lists must stand in ascending id order.
    std::vector<ObjectId> ids(const Condition<Sample> &condition)
    {
        return samples().query(condition).build().findIds();
    }
};

// Checks conditions one by one and in combination. An absent value fails every comparison,
// notEquals included: maybeNumber holds 10, nothing, 0, -5, nothing, so notEquals(0) gives rows 1
// and 4 but not 2 and 5. Only isNull finds the absent ones.
TEST_F(QueryTest, ConditionsAgainstTheFixture)
{
    using V = std::vector<ObjectId>;
    struct Case {
        const char *name;
        Condition<Sample> condition;
        V expected;
    };
    // Ranges include both ends: real between -1 and 1.5 takes in row 3 at -1 and row 1 at 1.5. An
    // empty any() matches nothing, while an empty all() and a default Condition match every row.
    // In "deep nesting" the inner all() meets ranks of 5 (1, 2, 5), the second owner (2, 5) and
    // present tags (1, 3, 4, 5), which leaves 5; the outer any() adds 1.
    const Case cases[] = {
        {"equals", Sample_::number.equals(3), V{3}},
        {"not equals", Sample_::number.notEquals(3), V{1, 2, 4, 5}},
        {"greater", Sample_::number.greaterThan(3), V{4, 5}},
        {"greater or equal", Sample_::number.greaterOrEqual(3), V{3, 4, 5}},
        {"less", Sample_::number.lessThan(2), V{1}},
        {"less or equal", Sample_::number.lessOrEqual(2), V{1, 2}},
        {"between", Sample_::number.between(2, 4), V{2, 3, 4}},
        {"one of", Sample_::number.oneOf({1, 5, 9}), V{1, 5}},
        {"not one of", Sample_::number.notOneOf({1, 5}), V{2, 3, 4}},
        {"absent never matches not-equals", Sample_::maybeNumber.notEquals(0), V{1, 4}},
        {"absent never matches less", Sample_::maybeNumber.lessThan(1), V{3, 4}},
        {"is null", Sample_::maybeNumber.isNull(), V{2, 5}},
        {"not null", Sample_::maybeNumber.notNull(), V{1, 3, 4}},
        {"double greater", Sample_::real.greaterThan(2), V{2, 4}},
        {"double between", Sample_::real.between(-1, 1.5), V{1, 3, 5}},
        {"double absent", Sample_::maybeReal.lessOrEqual(0), V{2}},
        {"double null", Sample_::maybeReal.isNull(), V{1, 4, 5}},
        {"bool", Sample_::flag.equals(true), V{1, 3, 5}},
        {"nullable bool false", Sample_::maybeFlag.equals(false), V{1, 4}},
        {"nullable bool null", Sample_::maybeFlag.isNull(), V{2}},
        {"text equals is case-sensitive", Sample_::text.equals(s("alpha")), V{}},
        {"text equals ignoring case", Sample_::text.equals(s("alpha"), Qt::CaseInsensitive), V{1}},
        {"contains ignoring case", Sample_::text.contains(s("alpha"), Qt::CaseInsensitive), V{1, 3}},
        {"contains", Sample_::text.contains(s("ALPHA")), V{3}},
        {"starts with", Sample_::text.startsWith(s("be")), V{2}},
        {"ends with", Sample_::text.endsWith(s("ma")), V{4}},
        {"empty text", Sample_::text.equals(QString()), V{5}},
        {"text one of", Sample_::text.oneOf({s("beta"), s("gamma")}), V{2, 4}},
        {"persian contains", Sample_::maybeText.contains(s("متن")), V{1, 4}},
        {"persian contains ignoring case", Sample_::maybeText.contains(s("دوم"), Qt::CaseInsensitive), V{4}},
        {"nullable text empty", Sample_::maybeText.equals(QString()), V{3}},
        {"nullable text not empty", Sample_::maybeText.notEquals(QString()), V{1, 4}},
        {"list element", Sample_::tags.containsElement(s("y")), V{1, 4}},
        {"list element case", Sample_::tags.containsElement(s("x")), V{1}},
        {"list element ignoring case", Sample_::tags.containsElement(s("x"), Qt::CaseInsensitive), V{1, 5}},
        {"list null", Sample_::tags.isNull(), V{2}},
        {"either of two elements", Sample_::tags.containsElement(s("X")) | Sample_::tags.containsElement(s("y")), V{1, 4, 5}},
        {"elements beside other tests", Sample_::tags.containsElement(s("X")) | Sample_::number.equals(3)
                                            | Sample_::tags.containsElement(s("z")) | Sample_::tags.isNull(),
         V{2, 3, 5}},
        {"an element by case and another ignoring it",
         Sample_::tags.containsElement(s("q")) | Sample_::tags.containsElement(s("x"), Qt::CaseInsensitive), V{1, 5}},
        {"elements of an OR inside an AND",
         (Sample_::tags.containsElement(s("x")) | Sample_::tags.containsElement(s("X"))) & Sample_::flag.equals(true), V{1, 5}},
        {"relation equals", Sample_::owner.equals(1), V{1, 4}},
        {"relation without target", Sample_::owner.isNull(), V{3}},
        {"relation with target", Sample_::owner.notNull(), V{1, 2, 4, 5}},
        {"relation zero", Sample_::owner.equals(0), V{3}},
        {"to-one link", Sample_::owner.link(Owner_::serverId.equals(s("o2"))), V{2, 5}},
        {"to-one link no match", Sample_::owner.link(Owner_::serverId.equals(s("none"))), V{}},
        {"to-many link", Sample_::notes.link(Note_::position.greaterThan(1)), V{1, 4}},
        {"to-many link one", Sample_::notes.link(Note_::position.equals(1)), V{1}},
        {"to-many link any target", Sample_::notes.link(Condition<Note>()), V{1, 4}},
        {"value index", Sample_::rank.equals(5), V{1, 2, 5}},
        {"value index range", Sample_::rank.between(1, 5), V{1, 2, 3, 5}},
        {"value index and scan", Sample_::rank.equals(5) & Sample_::number.greaterThan(1), V{2, 5}},
        {"id", Sample_::id.equals(2), V{2}},
        {"id one of", Sample_::id.oneOf({2, 99}), V{2}},
        {"id greater", Sample_::id.greaterThan(4), V{5}},
        {"or inside and", (Sample_::number.lessThan(2) | Sample_::number.greaterThan(4)) & Sample_::flag.equals(true),
         V{1, 5}},
        {"and inside or",
         (Sample_::rank.equals(5) & Sample_::flag.equals(false)) | Sample_::text.equals(s("gamma")), V{2, 4}},
        {"deep nesting",
         Condition<Sample>::any({Sample_::number.equals(1),
                                 Condition<Sample>::all({Sample_::rank.equals(5),
                                                         Sample_::owner.link(Owner_::name.equals(s("second"))),
                                                         Sample_::tags.notNull()})}),
         V{1, 5}},
        {"any of nothing", Condition<Sample>::any({}), V{}},
        {"all of nothing", Condition<Sample>::all({}), V{1, 2, 3, 4, 5}},
        {"no condition", Condition<Sample>(), V{1, 2, 3, 4, 5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(c.condition), c.expected);
        // count() has to agree with the list found, on a query built afresh from the same
        // condition.
        EXPECT_EQ(samples().query(c.condition).build().count(), c.expected.size());
    }
}

// A search ignoring case of ASCII letters or digits, or of Persian, in texts of every
// script, finds what a case-insensitive search of the texts themselves finds.
TEST_F(StoreTest, ASearchIgnoringCaseMeetsTextsOfEveryScript)
{
    // Some of these letters fold to ASCII ones although their bytes are not ASCII: the Kelvin sign
    // matches "k" and the long s matches "s", so "fast" finds the sixth text. The literal with
    // \x9F is split before its "e", which would otherwise be read as a further hex digit.
    const char *const texts[] = {
        "علی احمدی 0912456", "علی ۰۹۱۲۴۵۶", "Ali Karimi", "ALI \xD8\xB9KARIMI", "\xE2\x84\xAA\xC3\xA9lvin", // Kelvin sign
        "Fa\xC5\xBFt",                 // long s
        "\xC4\xB0stanbul", "stra\xC3\x9F" "e", "Σσς s", "", "456", "x\xE2\x84\xAAs", "محمد\u200cرضا كريمي",
        "علي", "ALI علی",
    };
    // Keeps the texts in the order they are put, so that a position here can be turned into an id.
    std::vector<QString> stored;
    for (const char *text : texts) {
        Sample sample;
        sample.maybeText = QString::fromUtf8(text);
        stored.push_back(*sample.maybeText);
        samples().put(sample);
    }
    // Letters and digits that look alike stay distinct: "456" finds the texts at positions 0 and
    // 10, ids 1 and 11, but not the one written in Persian digits. The Arabic yeh likewise does
    // not find the Persian one.
    const char *const needles[] = {"456", "0912456", "ali", "KARIMI", "k", "kelvin", "S", "fast", "ist", "strasse", "", "ks",
                                   "i k", "علی", "۰۹۱۲", "احمدی 0912", "محمد\u200cرضا", "كريمي", "ي", "ALI ع", "!", "σ"};
    for (const char *needle : needles) {
        SCOPED_TRACE(needle);
        std::vector<ObjectId> expected;
        // The store starts without the rows of QueryTest, so the text at position i has the id i +
        // 1.
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (stored[i].contains(QString::fromUtf8(needle), Qt::CaseInsensitive))
                expected.push_back(ObjectId(i + 1));
        }
        EXPECT_EQ(samples().query(Sample_::maybeText.contains(QString::fromUtf8(needle), Qt::CaseInsensitive)).build().findIds(),
                  expected);
    }
}

// Every text of up to four of a few letters, Persian and Latin, holds the needles of up to
// three of them where a search of the texts themselves finds them: at the start, at the
// end, overlapping, among repeats of the needle's letters, with and without letter case.
TEST_F(StoreTest, ContainsFindsANeedleAtEveryPlace)
{
    // The two Persian letters share their first UTF-8 byte, 0xD8, so a search working on bytes
    // meets half matches. "a" and "A" are told apart only when case counts.
    const QString letters[] = {QStringLiteral("\u0631"), QStringLiteral("\u0627"), QStringLiteral(" "), QStringLiteral("a"),
                               QStringLiteral("A")};
    std::vector<QString> texts{QString()};
    // Grows the texts one letter at a time: from and to bound the texts of the last length, and
    // each is extended by the five letters. This gives 1 + 5 + 25 + 125 + 625 = 781 texts.
    for (std::size_t from = 0, length = 0; length < 4; ++length) {
        // Fixed before the inner loop, since the loop appends to the same vector and would
        // otherwise go on to extend the texts it has just made.
        const std::size_t to = texts.size();
        for (std::size_t i = from; i < to; ++i) {
            for (const QString &letter : letters)
                texts.push_back(texts[i] + letter);
        }
        from = to;
    }
    std::vector<Sample> rows(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        rows[i].maybeText = texts[i];
    // putMany must write the new ids back into rows, because the expected lists below read them
    // from there.
    samples().putMany(rows);
    std::vector<QString> needles;
    for (const QString &text : texts) {
        // Leaves 5 + 25 + 125 = 155 needles, each searched with and without case. The texts of
        // four letters are longer than any needle, so even a needle of three can stand away from
        // the start or the end.
        if (!text.isEmpty() && text.size() <= 3)
            needles.push_back(text);
    }
    for (const QString &needle : needles) {
        for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            SCOPED_TRACE(needle.toStdString() + (cs == Qt::CaseSensitive ? " with case" : " without case"));
            std::vector<ObjectId> expected;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                if (texts[i].contains(needle, cs))
                    expected.push_back(rows[i].id);
            }
            // An ASSERT ends the test at the first mismatch instead of reporting a fault again for
            // hundreds of searches.
            ASSERT_EQ(samples().query(Sample_::maybeText.contains(needle, cs)).build().findIds(), expected);
        }
    }
}

// Ties go by ascending id even when the order is descending: ranks 5, 5, 1, 9, 5 give 4, then 1,
// 2, 5, then 3. Absent values come first when ascending and last when descending, unless a flag
// moves them. With nullsAsZero, rows 2 and 5 tie with the 0 of row 3, giving 4, 2, 3, 5, 1.
TEST_F(QueryTest, OrderingWithTiesBrokenById)
{
    using V = std::vector<ObjectId>;
    struct Case {
        const char *name;
        const QueryProperty<Sample> &property;
        OrderFlags flags;
        V expected;
    };
    const Case cases[] = {
        {"ascending", Sample_::rank, OrderFlag::ascending, V{3, 1, 2, 5, 4}},
        {"descending", Sample_::rank, OrderFlag::descending, V{4, 1, 2, 5, 3}},
        {"nulls first", Sample_::maybeNumber, OrderFlag::ascending, V{2, 5, 4, 3, 1}},
        {"nulls after values descending", Sample_::maybeNumber, OrderFlag::descending, V{1, 3, 4, 2, 5}},
        {"nulls last", Sample_::maybeNumber, OrderFlag::nullsLast, V{4, 3, 1, 2, 5}},
        {"nulls as zero", Sample_::maybeNumber, OrderFlag::nullsAsZero, V{4, 2, 3, 5, 1}},
        {"texts ignoring case", Sample_::text, OrderFlag::ascending, V{5, 1, 3, 2, 4}},
        {"texts by case", Sample_::text, OrderFlag::caseSensitive, V{5, 3, 1, 2, 4}},
        {"doubles", Sample_::real, OrderFlag::descending, V{4, 2, 1, 5, 3}},
        {"booleans", Sample_::flag, OrderFlag::ascending, V{2, 4, 1, 3, 5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(samples().query().order(c.property, c.flags).build().findIds(), c.expected);
    }
    // A second order breaks the ties of the first.
    EXPECT_EQ(samples().query().order(Sample_::rank).order(Sample_::number, OrderFlag::descending).build().findIds(),
              (V{3, 5, 2, 1, 4}));
}

TEST_F(QueryTest, PagingFindsOnlyThePage)
{
    // The condition matches all five rows, so the order by rank is 3, 1, 2, 5, 4 and the pages
    // below are cut from that.
    auto ordered = samples().query(Sample_::number.greaterThan(0)).order(Sample_::rank).build();
    // offset and limit change the query itself: the find() that follows sets neither and still
    // returns the same page, rows 1 and 2.
    EXPECT_EQ(ordered.offset(1).limit(2).findIds(), (std::vector<ObjectId>{1, 2}));
    const auto page = ordered.find();
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].number, 1);
    EXPECT_EQ(page[1].number, 2);
    EXPECT_EQ(ordered.offset(4).limit(10).findIds(), (std::vector<ObjectId>{4}));
    // The limit of 10 is still in force; an offset equal to the number of matches yields an empty
    // result, not an error.
    EXPECT_TRUE(ordered.offset(5).find().empty());
    EXPECT_EQ(ordered.count(), 5u);   // offset and limit do not count

    auto plain = samples().query().build();
    EXPECT_EQ(plain.offset(2).limit(2).findIds(), (std::vector<ObjectId>{3, 4}));
    // Rows 2 and 4 have a false flag, with ranks 5 and 9, so descending order puts 4 first.
    const auto first = samples().query(Sample_::flag.equals(false)).order(Sample_::rank, OrderFlag::descending).build().findFirst();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, 4);
    EXPECT_FALSE(samples().query(Sample_::number.equals(99)).build().findFirst());
}

// Values alone are not enough for a found object: its owner and notes must also be reachable from
// it, though this test never loads them separately.
TEST_F(QueryTest, FoundObjectsAreCompleteAndAttached)
{
    const auto found = samples().query(Sample_::number.equals(1)).build().find();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].maybeText, s("متن اول"));
    EXPECT_EQ(found[0].owner.target()->serverId, s("o1"));
    EXPECT_EQ(found[0].notes.size(), 2u);
}

TEST_F(QueryTest, RemoveByQuery)
{
    // remove() returns how many rows went: 1, 2 and 5.
    EXPECT_EQ(samples().query(Sample_::rank.equals(5)).build().remove(), 3u);
    EXPECT_EQ(samples().query().build().findIds(), (std::vector<ObjectId>{3, 4}));
    // The index no longer lists the removed rows.
    EXPECT_EQ(ids(Sample_::rank.equals(5)), std::vector<ObjectId>{});
}

TEST_F(QueryTest, IndexStaysRightAfterUpdates)
{
    // The copy keeps id 1, so the put below replaces the stored row instead of adding one. The
    // rank entry has to move from 5 to 7 with it; an old entry left behind would still list row 1
    // under 5.
    auto sample = *samples().get(1);
    sample.rank = 7;
    samples().put(sample);
    EXPECT_EQ(ids(Sample_::rank.equals(5)), (std::vector<ObjectId>{2, 5}));
    EXPECT_EQ(ids(Sample_::rank.equals(7)), (std::vector<ObjectId>{1}));

    auto owner = *owners().get(1);
    owner.serverId = s("renamed");
    owners().put(owner);
    // The old value must stop matching as well as the new one start, so both are queried.
    EXPECT_TRUE(owners().query(Owner_::serverId.equals(s("o1"))).build().find().empty());
    EXPECT_EQ(owners().query(Owner_::serverId.equals(s("renamed"))).build().findIds(), (std::vector<ObjectId>{1}));
}

// The error must come by the time build() returns, before any row is read.
TEST_F(QueryTest, ConditionOnAPropertyOfAnotherTypeIsRefused)
{
    // The handle says integer, the model says String.
    const IntegerProperty<Sample> wrong{8};
    EXPECT_THROW(samples().query(wrong.equals(1)).build(), StoreError);
    // No property bears the id 12, although 11 and 13 are in use, so a handle may point into a gap
    // of the model.
    const IntegerProperty<Sample> missing{12};
    EXPECT_THROW(samples().query(missing.equals(1)).build(), StoreError);
}

} // namespace dv::test

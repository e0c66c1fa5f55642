/*
 * Checks that fields read straight from an encoded record agree with the same record decoded into
 * an object. The plain tests encode a sample through sampleBinding(), wrap the bytes with
 * inPlace() and compare or damage them, without opening a store. The tests at the end go through a
 * real store and hold Box::read and Query::read against get, find and findIds.
 */
#include "StoreFixture.h"

#include "objectdb/StoredRecord.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace dv::test {

namespace {

// Fills the fields with values that are easy to lose: a number beyond 32 bits, the smallest
// qint64, negative zero, infinity, text outside ASCII with an emoji, and a list ending in an empty
// string. The damage tests search the encoded bytes for some of these texts, so changing a text
// here means changing the search there.
Sample edgeSample()
{
    Sample sample;
    sample.id = 42;
    sample.flag = false;
    sample.maybeFlag = true;
    sample.number = -9000000000LL;
    sample.maybeNumber = std::numeric_limits<qint64>::min();
    sample.real = -0.0;
    sample.maybeReal = std::numeric_limits<double>::infinity();
    sample.text = QStringLiteral("plain ascii");
    sample.maybeText = QStringLiteral("متن فارسی ۱۲۳ 😀");
    sample.tags = QStringList{QStringLiteral("a"), QStringLiteral("تگ"), QString()};
    sample.owner.setTargetId(17);
    sample.colour = Colour::green;
    sample.rank = 3;
    return sample;
}

// Every field of the record read in place, as the decoded object holds it.
void expectReadsAsDecoded(const StoredRecord<Sample> &record, const Sample &decoded)
{
    EXPECT_EQ(record.id(), decoded.id);
    EXPECT_EQ(record.get(Sample_::flag).value_or(false), decoded.flag);
    EXPECT_EQ(record.get(Sample_::maybeFlag), decoded.maybeFlag);
    EXPECT_EQ(record.get(Sample_::number).value_or(0), decoded.number);
    EXPECT_EQ(record.get(Sample_::maybeNumber), decoded.maybeNumber);
    const auto real = record.get(Sample_::real);
    // Negative zero compares equal to zero, so the value check alone would let a lost sign pass;
    // the sign bit is compared separately.
    EXPECT_EQ(std::signbit(real.value_or(0)), std::signbit(decoded.real));
    EXPECT_EQ(real.value_or(0), decoded.real);
    EXPECT_EQ(record.get(Sample_::maybeReal), decoded.maybeReal);
    EXPECT_EQ(record.get(Sample_::text).value_or(QString()), decoded.text);
    EXPECT_EQ(record.get(Sample_::maybeText), decoded.maybeText);
    EXPECT_EQ(record.get(Sample_::tags), decoded.tags);
    // A to-one field reads as the id of its target; the target object is not loaded.
    EXPECT_EQ(record.get(Sample_::owner), decoded.owner.targetId());
    // The colour is stored as its code: green's is 20.
    EXPECT_EQ(record.get(Sample_::colour), decoded.colour ? std::optional<qint64>(20) : std::nullopt);
    EXPECT_EQ(record.get(Sample_::rank).value_or(0), decoded.rank);
    EXPECT_EQ(record.has(Sample_::maybeText), decoded.maybeText.has_value());
}

// The callers keep the bytes in a variable that lives until their reads are finished, so the
// record does not depend on whether it views or copies them.
StoredRecord<Sample> inPlace(const QByteArray &bytes) { return StoredRecord<Sample>(sampleBinding(), bytes, {}); }

} // namespace

TEST(StoredRecordTest, FieldsReadInPlaceAsTheDecodedObjectHoldsThem)
{
    Sample empty;
    empty.id = 7;
    empty.maybeFlag.reset();
    Sample emptyTexts = edgeSample();
    // An optional holding an empty string is not the same as an empty optional. This case requires
    // the empty text, and likewise the empty list below, to come back as the decoded object has
    // it.
    emptyTexts.maybeText = QString();
    emptyTexts.tags = QStringList();
    struct Case {
        const char *name;
        Sample sample;
    };
    const Case cases[] = {
        {"every field", edgeSample()},
        {"nulls and defaults", empty},
        {"empty texts and an empty list", emptyTexts},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = sampleBinding().encode(c.sample);
        const Sample decoded = sampleBinding().decode(bytes);
        expectReadsAsDecoded(inPlace(bytes), decoded);
        Sample whole = inPlace(bytes).object();
        whole.id = decoded.id;
        EXPECT_EQ(whole.maybeText, decoded.maybeText);
        EXPECT_EQ(whole.tags, decoded.tags);
    }
    // A null reads as nothing, never as the type's default.
    const QByteArray bytes = sampleBinding().encode(empty);
    EXPECT_EQ(inPlace(bytes).get(Sample_::maybeNumber), std::nullopt);
    EXPECT_EQ(inPlace(bytes).get(Sample_::maybeText), std::nullopt);
    EXPECT_EQ(inPlace(bytes).get(Sample_::tags), std::nullopt);
    // The to-one is the exception among these: without a target it reads as id 0, not as nothing.
    EXPECT_EQ(inPlace(bytes).get(Sample_::owner), ObjectId(0));
}

TEST(StoredRecordTest, HandleOfAnotherTypeOrEntityIsRefused)
{
    const QByteArray bytes = sampleBinding().encode(edgeSample());
    // Yields true only for a StoreError of kind invalidArgument. A read that succeeds or fails
    // with another kind yields false, and an exception of another type escapes and fails the test.
    const auto refused = [&](const std::function<void()> &read) {
        try {
            read();
        } catch (const StoreError &error) {
            return error.kind() == StoreError::Kind::invalidArgument;
        }
        return false;
    };
    // Each handle is built from a bare property id, so its C++ type can disagree with the stored
    // one: here an integer handle carries the id of a text. The last two use ids 99 and 5000,
    // which the Sample binding does not define, as its highest is 14.
    EXPECT_TRUE(refused([&] { inPlace(bytes).get(IntegerProperty<Sample>(Sample_::text.id())); }));
    EXPECT_TRUE(refused([&] { inPlace(bytes).get(StringProperty<Sample>(Sample_::number.id())); }));
    EXPECT_TRUE(refused([&] { inPlace(bytes).get(DoubleProperty<Sample>(Sample_::flag.id())); }));
    EXPECT_TRUE(refused([&] { inPlace(bytes).get(IntegerProperty<Sample>(99)); }));
    EXPECT_TRUE(refused([&] { inPlace(bytes).get(IntegerProperty<Sample>(5000)); }));
}

// A damaged record raises StoreError (corruptRecord) at the read that meets the damage; a
// read of a sound field of it still reads.
TEST(StoredRecordTest, DamagedRecordsAreStoreErrors)
{
    const QByteArray good = sampleBinding().encode(edgeSample());
    QByteArray badRoot = good;
    // The first two bytes are where the record's root offset begins; filling them with ones sends
    // it far outside the record.
    badRoot[0] = char(0xff);
    badRoot[1] = char(0xff);
    QByteArray badUtf8 = good;
    const qsizetype persian = badUtf8.indexOf(QStringLiteral("متن").toUtf8());
    ASSERT_GT(persian, 0);
    // The first letter takes two bytes in UTF-8, and its second must lie in 0x80 to 0xbf. A space
    // there leaves the lead byte without its continuation, while the length of the text stays
    // right.
    badUtf8[persian + 1] = char(0x20);   // breaks a two-byte sequence
    QByteArray badTag = good;
    const qsizetype tag = badTag.indexOf(QStringLiteral("تگ").toUtf8());
    ASSERT_GT(tag, 0);
    // The byte 0xff occurs nowhere in valid UTF-8, so the list element is invalid from its first
    // byte.
    badTag[tag] = char(0xff);
    QByteArray badLength = good;
    const qsizetype ascii = badLength.indexOf("plain ascii");
    // With a four-byte little-endian length directly before the text, this is its third byte: 11
    // becomes 11 + 127 * 65536 = 8323083.
    badLength[ascii - 2] = char(0x7f);   // a length running past the end
    struct Case {
        const char *name;
        QByteArray bytes;
        std::function<void(const StoredRecord<Sample> &)> read;
    };
    // The first three cases read nothing, so constructing the record must already raise the error.
    // The others construct one and rely on a read to meet the damage; the truncated record goes
    // through all fields because which of them is cut off depends on the layout.
    const Case cases[] = {
        {"empty", QByteArray(), [](const auto &) {}},
        {"short", good.left(6), [](const auto &) {}},
        {"root offset", badRoot, [](const auto &) {}},
        {"truncated", good.left(good.size() / 2), [](const auto &r) { expectReadsAsDecoded(r, edgeSample()); }},
        {"invalid UTF-8 in a text", badUtf8, [](const auto &r) { r.get(Sample_::maybeText); }},
        {"invalid UTF-8 in a list", badTag, [](const auto &r) { r.get(Sample_::tags); }},
        {"a text's length", badLength, [](const auto &r) { r.get(Sample_::text); }},
        {"the whole object", badUtf8, [](const auto &r) { r.object(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Constructing the record belongs inside the try, because some of the cases fail there
            // and not in the read.
            c.read(inPlace(c.bytes));
            ADD_FAILURE() << "read a damaged record";
        } catch (const StoreError &error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::corruptRecord);
        }
    }
    // Only maybeText was damaged in these bytes, so the fields beside it must still give their
    // original values.
    EXPECT_EQ(inPlace(badUtf8).get(Sample_::number), edgeSample().number);
    EXPECT_EQ(inPlace(badUtf8).get(Sample_::text), edgeSample().text);
}

// Every read checks its offsets and lengths itself: no change of one byte may make one
// leave the record (the sanitizer builds would see it), only a StoreError or a clean read.
TEST(StoredRecordTest, EveryOneByteDamageIsAStoreErrorOrAReadInsideTheRecord)
{
    // The reads run in order for each damaged copy, and the first StoreError ends that copy's run,
    // so a later field is reached only when the earlier ones read without error. Any error kind
    // other than corruptRecord is rethrown by the helper and fails the test.
    const int refused = refusedOneByteDamages(sampleBinding().encode(edgeSample()), [](QByteArrayView bytes) {
        const StoredRecord<Sample> record(sampleBinding(), bytes, {});
        record.id();
        record.get(Sample_::flag);
        record.get(Sample_::maybeFlag);
        record.get(Sample_::number);
        record.get(Sample_::maybeNumber);
        record.get(Sample_::real);
        record.get(Sample_::maybeReal);
        record.get(Sample_::text);
        record.get(Sample_::maybeText);
        record.get(Sample_::tags);
        record.get(Sample_::owner);
        record.get(Sample_::rank);
    });
    // Guards against a test that passes because no damage was noticed at all.
    EXPECT_GT(refused, 0);
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need a store get a
// suite of their own.
class StoredRecordStoreTest : public StoreTest {};

TEST_F(StoredRecordStoreTest, BoxReadsOneRecordInPlace)
{
    Sample sample = edgeSample();
    // The sample goes in as a new object, so the reads below use the id that put returns and not
    // 42.
    sample.id = 0;
    const ObjectId id = samples().put(sample);
    const auto text = samples().read(id, [](const StoredRecord<Sample> &record) { return record.get(Sample_::maybeText); });
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, edgeSample().maybeText);
    EXPECT_EQ(samples().read(id, [](const StoredRecord<Sample> &record) { return record.id(); }), id);
    // Neither the id after the only stored one nor 0 names a record, and both give an empty result
    // instead of an error.
    EXPECT_EQ(samples().read(id + 1, [](const StoredRecord<Sample> &record) { return record.id(); }), std::nullopt);
    EXPECT_EQ(samples().read(0, [](const StoredRecord<Sample> &record) { return record.id(); }), std::nullopt);
    const auto whole = samples().read(id, [](const StoredRecord<Sample> &record) { return record.object(); });
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->tags, samples().get(id)->tags);
    EXPECT_EQ(whole->id, id);
}

// Query::read visits the rows of find, in its order, with or without an order, offset and
// limit.
TEST_F(StoredRecordStoreTest, QueryReadVisitsTheRowsOfFindInTheirOrder)
{
    // The remainders make many equal keys: number has 7 values and rank 3 over 120 rows. Every
    // fifth row, 24 in all, keeps the default maybeText, so the descending text order also meets
    // rows that were given no text.
    std::vector<Sample> rows(120);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].number = qint64(i % 7);
        rows[i].rank = qint64(i % 3);
        if (i % 5)
            rows[i].maybeText = QStringLiteral("متن %1").arg(i);
    }
    samples().putMany(rows);
    struct Case {
        const char *name;
        Query<Sample> query;
    };
    // The paged case starts inside a run of equal keys: of the rows with rank 2, six have number 0
    // (i = 14, 35, 56, 77, 98 and 119), and offset 3 skips half of them. Both ways of reading must
    // therefore break ties alike. Offset 500 lies beyond the 120 rows, and no number exceeds 6, so
    // the last two cases are empty.
    const Case cases[] = {
        {"everything", samples().query().build()},
        {"a key", samples().query(Sample_::rank.equals(1)).build()},
        {"an order and a page", samples().query(Sample_::rank.equals(2)).order(Sample_::number).build().offset(3).limit(10)},
        {"descending by text", samples().query().order(Sample_::maybeText, OrderFlag::descending).build().limit(50)},
        {"past the end", samples().query().build().offset(500)},
        {"nothing matches", samples().query(Sample_::number.equals(99)).build()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ObjectId> expected;
        std::vector<std::optional<QString>> expectedTexts;
        for (const Sample &s : c.query.find()) {
            expected.push_back(s.id);
            expectedTexts.push_back(s.maybeText);
        }
        std::vector<ObjectId> read;
        std::vector<std::optional<QString>> texts;
        // The values are taken out inside the callback, and no record is kept after it returns.
        c.query.read([&](const StoredRecord<Sample> &record) {
            read.push_back(record.id());
            texts.push_back(record.get(Sample_::maybeText));
        });
        EXPECT_EQ(read, expected);
        EXPECT_EQ(texts, expectedTexts);
        EXPECT_EQ(read, c.query.findIds());
    }
}

} // namespace dv::test

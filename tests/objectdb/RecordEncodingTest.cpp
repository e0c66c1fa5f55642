#include "TestEntities.h"

#include "objectdb/RecordCodec.h"
#include "objectdb/RecordView.h"

#include <QtCore/QStringDecoder>

#include <flatbuffers/flatbuffers.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace dv::test {

namespace {

Sample fullSample()
{
    Sample sample;
    sample.id = 42;
    sample.flag = true;
    sample.maybeFlag = true;
    sample.number = -9000000000LL;
    sample.maybeNumber = 5;
    sample.real = 2.5;
    sample.maybeReal = -0.125;
    sample.text = QStringLiteral("plain ascii");
    sample.maybeText = QStringLiteral("متن فارسی ۱۲۳");
    sample.tags = QStringList{QStringLiteral("a"), QStringLiteral("تگ"), QString()};
    sample.owner.setTargetId(17);
    sample.colour = Colour::green;
    sample.rank = 3;
    return sample;
}

void expectSameStoredValues(const Sample &a, const Sample &b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.maybeFlag, b.maybeFlag);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.maybeNumber, b.maybeNumber);
    EXPECT_EQ(a.real, b.real);
    EXPECT_EQ(a.maybeReal, b.maybeReal);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.maybeText, b.maybeText);
    EXPECT_EQ(a.tags, b.tags);
    EXPECT_EQ(a.owner.targetId(), b.owner.targetId());
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.rank, b.rank);
}

// The vtable entry of a slot in a record, 0 when the field is absent.
quint16 fieldOffset(const QByteArray &record, int slot, quint16 *vtableSize = nullptr)
{
    quint32 root = 0;
    std::memcpy(&root, record.constData(), 4);
    qint32 back = 0;
    std::memcpy(&back, record.constData() + root, 4);
    const qint64 vtable = qint64(root) - back;
    quint16 size = 0;
    std::memcpy(&size, record.constData() + vtable, 2);
    if (vtableSize)
        *vtableSize = size;
    if (4 + 2 * slot >= size)
        return 0;
    quint16 offset = 0;
    std::memcpy(&offset, record.constData() + vtable + 4 + 2 * slot, 2);
    return offset;
}

} // namespace

TEST(RecordEncoding, EveryTypeCodeRoundTrips)
{
    const Sample sample = fullSample();
    const QByteArray record = sampleBinding().encode(sample);
    const Sample back = sampleBinding().decode(record);
    expectSameStoredValues(sample, back);
    // The same bytes read back the same object, and that object writes the same bytes.
    EXPECT_EQ(sampleBinding().encode(back), record);
}

// The record is a FlatBuffers table: the library's own verifier accepts it and its own
// accessors read every field back, for a full sample and one of defaults and nulls.
TEST(RecordEncoding, RecordsAreTablesTheFlatBuffersLibraryVerifiesAndReads)
{
    Sample defaults;
    defaults.flag = false;
    defaults.number = 0;
    defaults.maybeText = QString();
    defaults.tags = QStringList();
    for (const Sample &sample : {fullSample(), defaults}) {
        SCOPED_TRACE(sample.id);
        const QByteArray record = sampleBinding().encode(sample);
        // The library checks alignment from the buffer's start: an aligned copy.
        std::vector<quint64> aligned(std::size_t(record.size()) / 8 + 1);
        std::memcpy(aligned.data(), record.constData(), std::size_t(record.size()));
        const auto *bytes = reinterpret_cast<const uint8_t *>(aligned.data());
        flatbuffers::Verifier verifier(bytes, std::size_t(record.size()));
        ASSERT_TRUE(verifier.Verify<flatbuffers::uoffset_t>(0));
        const auto *table = flatbuffers::GetRoot<flatbuffers::Table>(bytes);
        ASSERT_TRUE(table->VerifyTableStart(verifier));
        const auto slot = [](int propertyId) { return flatbuffers::voffset_t(flatbuffers::FieldIndexToOffset(flatbuffers::voffset_t(propertyId - 1))); };
        for (int id : {1, 4, 5, 6, 7, 11, 13, 14})
            EXPECT_TRUE(table->VerifyField<int64_t>(verifier, slot(id), 8)) << id;
        for (int id : {2, 3})
            EXPECT_TRUE(table->VerifyField<uint8_t>(verifier, slot(id), 1)) << id;
        for (int id : {8, 9})
            EXPECT_TRUE(table->VerifyOffset(verifier, slot(id)) && verifier.VerifyString(table->GetPointer<const flatbuffers::String *>(slot(id)))) << id;
        const auto *tags = table->GetPointer<const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>> *>(slot(10));
        EXPECT_TRUE(table->VerifyOffset(verifier, slot(10)) && verifier.VerifyVector(tags) && verifier.VerifyVectorOfStrings(tags));
        EXPECT_TRUE(verifier.EndTable());

        const auto text = [&](int id) {
            const auto *string = table->GetPointer<const flatbuffers::String *>(slot(id));
            return string ? std::optional<QString>(QString::fromUtf8(string->c_str(), qsizetype(string->size()))) : std::nullopt;
        };
        EXPECT_EQ(table->GetField<int64_t>(slot(1), -1), sample.id);
        EXPECT_EQ(table->GetField<uint8_t>(slot(2), 9) != 0, sample.flag);
        EXPECT_EQ(table->GetField<int64_t>(slot(4), -1), sample.number);
        EXPECT_EQ(table->CheckField(slot(5)), sample.maybeNumber.has_value());
        EXPECT_EQ(table->GetField<double>(slot(6), -1), sample.real);
        EXPECT_EQ(table->CheckField(slot(7)), sample.maybeReal.has_value());
        if (sample.maybeReal) {
            EXPECT_EQ(table->GetField<double>(slot(7), -1), *sample.maybeReal);
        }
        EXPECT_EQ(text(8), std::optional<QString>(sample.text));
        EXPECT_EQ(text(9), sample.maybeText);
        ASSERT_NE(tags, nullptr);
        QStringList tagsRead;
        for (const auto *tag : *tags)
            tagsRead.append(QString::fromUtf8(tag->c_str(), qsizetype(tag->size())));
        EXPECT_EQ(tagsRead, sample.tags.value_or(QStringList()));
        EXPECT_EQ(table->GetField<int64_t>(slot(11), -1), sample.owner.targetId());
        EXPECT_EQ(table->GetField<int64_t>(slot(14), -1), sample.rank);
    }
}

// Records written by the FlatBuffers library's builder, as stores made before hold them,
// read back as ever.
TEST(RecordEncoding, RecordsOfTheFlatBuffersBuilderReadBack)
{
    const Sample sample = fullSample();
    flatbuffers::FlatBufferBuilder builder;
    builder.ForceDefaults(true);
    const auto slot = [](int propertyId) { return flatbuffers::voffset_t(flatbuffers::FieldIndexToOffset(flatbuffers::voffset_t(propertyId - 1))); };
    const auto text = builder.CreateString(sample.text.toStdString());
    const auto maybeText = builder.CreateString(sample.maybeText->toStdString());
    std::vector<flatbuffers::Offset<flatbuffers::String>> tagOffsets;
    for (const QString &tag : *sample.tags)
        tagOffsets.push_back(builder.CreateString(tag.toStdString()));
    const auto tags = builder.CreateVector(tagOffsets);
    const auto start = builder.StartTable();
    builder.AddElement<int64_t>(slot(1), sample.id);
    builder.AddElement<int64_t>(slot(4), sample.number);
    builder.AddElement<int64_t>(slot(5), *sample.maybeNumber);
    builder.AddElement<double>(slot(6), sample.real);
    builder.AddElement<double>(slot(7), *sample.maybeReal);
    builder.AddElement<int64_t>(slot(11), sample.owner.targetId());
    builder.AddElement<int64_t>(slot(13), 20);   // green
    builder.AddElement<int64_t>(slot(14), sample.rank);
    builder.AddOffset(slot(8), text);
    builder.AddOffset(slot(9), maybeText);
    builder.AddOffset(slot(10), tags);
    builder.AddElement<uint8_t>(slot(2), 1);
    builder.AddElement<uint8_t>(slot(3), 1);
    builder.Finish(flatbuffers::Offset<flatbuffers::Table>(builder.EndTable(start)));
    const QByteArray record(reinterpret_cast<const char *>(builder.GetBufferPointer()), qsizetype(builder.GetSize()));

    EXPECT_NO_THROW(detail::verifyRecord(sampleBinding(), record));
    const Sample back = sampleBinding().decode(record);
    expectSameStoredValues(sample, back);
}

TEST(RecordEncoding, DefaultsAreWrittenAndNullsAreNot)
{
    Sample sample;
    sample.id = 0;
    sample.flag = false;
    sample.maybeFlag = false;
    sample.number = 0;
    sample.maybeNumber = 0;
    sample.real = 0.0;
    sample.maybeReal = std::nullopt;
    sample.text = QString();
    sample.maybeText = QString();
    sample.tags = QStringList();
    const QByteArray record = sampleBinding().encode(sample);

    struct Case { int propertyId; bool present; };
    const Case cases[] = {
        {1, true},   // id 0 is written
        {2, true},   // false
        {3, true},   // nullable false
        {4, true},   // 0
        {5, true},   // nullable 0
        {6, true},   // 0.0
        {7, false},  // null double
        {8, true},   // ""
        {9, true},   // nullable ""
        {10, true},  // empty list
        {11, true},  // relation without target: 0
        {12, false}, // an id no property bears
        {13, false}, // null enumeration
        {14, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.propertyId);
        EXPECT_EQ(fieldOffset(record, c.propertyId - 1) != 0, c.present);
    }
    // One slot per property id up to the last, and one empty after it.
    quint16 vtableSize = 0;
    fieldOffset(record, 0, &vtableSize);
    EXPECT_EQ(vtableSize, 4 + 2 * 15);

    const Sample back = sampleBinding().decode(record);
    EXPECT_EQ(back.maybeFlag, std::optional<bool>(false));
    EXPECT_EQ(back.maybeNumber, std::optional<qint64>(0));
    EXPECT_EQ(back.maybeText, std::optional<QString>(QString()));
    ASSERT_TRUE(back.tags.has_value());
    EXPECT_TRUE(back.tags->isEmpty());
    EXPECT_FALSE(back.maybeReal.has_value());
    EXPECT_FALSE(back.colour.has_value());
    EXPECT_EQ(back.owner.targetId(), 0);
    EXPECT_FALSE(back.owner.hasTarget());
}

TEST(RecordEncoding, AbsentFieldsReadAsTheirTypeDefaultNotTheConstructorValue)
{
    // A record of an older model: only the id, written with a table of two slots.
    flatbuffers::FlatBufferBuilder builder;
    const auto start = builder.StartTable();
    builder.AddElement<int64_t>(flatbuffers::FieldIndexToOffset(0), 8);
    builder.Finish(flatbuffers::Offset<flatbuffers::Table>(builder.EndTable(start)));
    const QByteArray record(reinterpret_cast<const char *>(builder.GetBufferPointer()), qsizetype(builder.GetSize()));

    const Sample back = sampleBinding().decode(record);
    EXPECT_EQ(back.id, 8);
    EXPECT_FALSE(back.flag);            // constructed true
    EXPECT_EQ(back.number, 0);          // constructed 7
    EXPECT_FALSE(back.maybeFlag.has_value());   // constructed false
    EXPECT_FALSE(back.maybeNumber.has_value());
    EXPECT_EQ(back.real, 0.0);
    EXPECT_TRUE(back.text.isEmpty());
    EXPECT_FALSE(back.maybeText.has_value());
    EXPECT_FALSE(back.tags.has_value());
    EXPECT_EQ(back.owner.targetId(), 0);
    EXPECT_FALSE(back.colour.has_value());
}

TEST(RecordEncoding, ComputedPropertyMapsUnknownCodes)
{
    Sample sample;
    sample.colour = Colour::red;
    EXPECT_EQ(sampleBinding().decode(sampleBinding().encode(sample)).colour, Colour::red);
    sample.colour = Colour::unknown;
    EXPECT_EQ(sampleBinding().decode(sampleBinding().encode(sample)).colour, Colour::unknown);
}

TEST(RecordEncoding, DamagedRecordsAreStoreErrors)
{
    const QByteArray good = sampleBinding().encode(fullSample());
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    QByteArray badRoot = good;
    badRoot[0] = char(0xff);
    badRoot[1] = char(0xff);
    QByteArray badUtf8 = good;
    const qsizetype persian = badUtf8.indexOf(QStringLiteral("متن").toUtf8());
    ASSERT_GT(persian, 0);
    badUtf8[persian + 1] = char(0x20);   // breaks a two-byte sequence
    QByteArray badLength = good;
    const qsizetype ascii = badLength.indexOf("plain ascii");
    badLength[ascii - 2] = char(0x7f);   // a length running past the end
    const Case cases[] = {
        {"empty", QByteArray()},
        {"short", good.left(6)},
        {"truncated", good.left(good.size() / 2)},
        {"root offset", badRoot},
        {"invalid UTF-8", badUtf8},
        {"string length", badLength},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            sampleBinding().decode(c.bytes);
            ADD_FAILURE() << "decoded a damaged record";
        } catch (const StoreError &error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::corruptRecord);
        }
        // A decode that raised halfway leaves nothing behind for the next one.
        expectSameStoredValues(fullSample(), sampleBinding().decode(good));
    }
}

// The texts of one decoded record share one allocation; each must still behave as a text of
// its own: changed, copied out or outliving the others.
TEST(RecordEncoding, DecodedTextsStayIndependentOfEachOther)
{
    const QByteArray record = sampleBinding().encode(fullSample());
    const QString longer = QStringLiteral("متن فارسی ۱۲۳").repeated(20);

    Sample changed = sampleBinding().decode(record);
    changed.text[0] = u'P';
    changed.text.append(longer);
    (*changed.tags)[1].prepend(QStringLiteral("پیش "));
    (*changed.tags)[0].append(longer);
    EXPECT_EQ(changed.text, QStringLiteral("Plain ascii") + longer);
    EXPECT_EQ(changed.maybeText, QStringLiteral("متن فارسی ۱۲۳"));
    EXPECT_EQ(changed.tags, (QStringList{QStringLiteral("a") + longer, QStringLiteral("پیش تگ"), QString()}));

    QString kept;
    QStringList keptTags;
    {
        const Sample gone = sampleBinding().decode(record);
        kept = *gone.maybeText;
        keptTags = *gone.tags;
    }
    EXPECT_EQ(kept, QStringLiteral("متن فارسی ۱۲۳"));
    EXPECT_EQ(kept.utf16()[kept.size()], u'\0');
    // The last holder of the block may grow in place over the texts that are gone.
    keptTags = QStringList();
    kept.append(longer);
    EXPECT_EQ(kept, QStringLiteral("متن فارسی ۱۲۳") + longer);

    Sample replaced = sampleBinding().decode(record);
    replaced.maybeText = QStringLiteral("نو");
    replaced.tags.reset();
    EXPECT_EQ(replaced.text, QStringLiteral("plain ascii"));
}

// Reads check every offset and length themselves: no change of one byte may make a read
// leave the record (the sanitizer builds would see it), only a StoreError or a clean read.
TEST(RecordEncoding, EveryOneByteDamageIsAStoreErrorOrAReadInsideTheRecord)
{
    const int refused = refusedOneByteDamages(sampleBinding().encode(fullSample()), [](QByteArrayView bytes) {
        sampleBinding().decode(QByteArray::fromRawData(bytes.constData(), bytes.size()));
    });
    EXPECT_GT(refused, 0);
}

TEST(RecordEncoding, TextsOfPersianAndAsciiReadBackEqual)
{
    const QString texts[] = {QStringLiteral("hello"), QStringLiteral("سلام دنیا"), QStringLiteral("mixed میکس 😀"),
                             QString()};
    for (const auto &text : texts) {
        Sample sample;
        sample.maybeText = text;
        sample.tags = QStringList{text, text};
        const Sample back = sampleBinding().decode(sampleBinding().encode(sample));
        EXPECT_EQ(back.maybeText, text);
        EXPECT_EQ(back.tags, (QStringList{text, text}));
    }
}

TEST(RecordEncoding, MemberThatDoesNotFitItsTypeCodeIsRefused)
{
    EXPECT_THROW(EntityBinding<Note>(QStringLiteral("Bad"), {9, 9}).property(&Note::body, QStringLiteral("body"), {2, 2},
                                                                           PropertyType::Long),
                 StoreError);
}

// The check and the decoding read texts alike: what one accepts the other decodes, and
// what one refuses the other raises as a damaged record.
TEST(RecordTextTest, CheckAndDecodeAgreeOnEverySequence)
{
    struct Case {
        const char *name;
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"ascii", "abc", true},
        {"two bytes", "\xd9\x85", true},
        {"three bytes", "\xe2\x82\xac", true},
        {"four bytes", "\xf0\x9f\x98\x80", true},
        {"mixed", "a\xd9\x85\xe2\x82\xac\xf0\x9f\x98\x80z", true},
        {"highest code point", "\xf4\x8f\xbf\xbf", true},
        {"overlong two", "\xc0\xaf", false},
        {"overlong three", "\xe0\x80\xaf", false},
        {"overlong four", "\xf0\x80\x80\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
        {"cut short", "a\xe2\x82", false},
        {"stray continuation", "\x80", false},
        {"broken continuation", "\xd9\x20", false},
        {"five-byte lead", "\xf8\x88\x80\x80\x80", false},
        {"first two-byte", "\xc2\x80", true},
        {"last two-byte", "\xdf\xbf", true},
        {"overlong two from 0xc1", "\xc1\xbf", false},
        {"two-byte lead at the end", "a\xd9", false},
        {"two-byte lead before ascii", "\xd9" "a", false},
        // Runs of two-byte letters, which are read four at a step: whole steps, a step and a
        // rest, a step cut short, and a fault at every place of a step.
        {"run of five letters", "\xd8\xa2\xd9\xbe\xd8\xa7\xd8\xb1\xd8\xaa", true},
        {"run of nine letters and a word", "\xd8\xa2\xd9\xbe\xd8\xa7\xd8\xb1\xd8\xaa\xd9\x85\xd8\xa7\xd9\x86\xdb\x8c a", true},
        {"run of the edges of two bytes", "\xc2\x80\xdf\xbf\xc2\xbf\xdf\x80\xc2\x80", true},
        {"run then three bytes", "\xd9\x85\xd9\x85\xd9\x85\xd9\x85\xd9\x85\xe2\x80\x8c\xd9\x85", true},
        {"overlong lead inside a run", "\xd9\x85\xd9\x85\xc1\xbf\xd9\x85\xd9\x85", false},
        {"lead 0xc0 at the end of a step", "\xd9\x85\xd9\x85\xd9\x85\xd9\x85\xc0\x80", false},
        {"broken continuation inside a run", "\xd9\x85\xd9\x85\xd9\x85\xd9\x20\xd9\x85", false},
        {"three-byte lead inside a run", "\xd9\x85\xd9\x85\xe2\x82\xac\xd9\x85\xd9\x85", true},
        {"run cut short", "\xd9\x85\xd9\x85\xd9\x85\xd9\x85\xd9", false},
        {"stray continuation after a run", "\xd9\x85\xd9\x85\xd9\x85\xd9\x85\x85\x85", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::isValidUtf8(c.bytes), c.valid);
        if (c.valid)
            EXPECT_EQ(detail::textFromUtf8(c.bytes), QString::fromUtf8(c.bytes.data(), qsizetype(c.bytes.size())));
        else
            EXPECT_THROW(detail::textFromUtf8(c.bytes), StoreError);
    }
}

// Texts of fragments that are whole characters or faults, joined at random, so that every
// fragment falls at every place of the eight bytes checked at a step: the check and the
// decoding agree with Qt's own decoder on every one of them.
TEST(RecordTextTest, CheckAndDecodeAgreeWithQtOnTextsOfMixedFragments)
{
    const char *const fragments[] = {
        "a", " ", "7", "\xd9\x85", "\xd8\xb1", "\xdb\x8c", "\xc2\x80", "\xdf\xbf",   // whole
        "\xe2\x80\x8c", "\xf0\x9f\x98\x80",                                  // longer, whole
        "\xc0\x80", "\xc1\xbf", "\x85", "\xd9", "\xe2\x82", "\xed\xa0\x80", "\xff",   // faults
    };
    std::mt19937 random(3);
    int valid = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int count = int(random() % 24);
        // Mostly sound texts, so that a fault stands alone among whole characters.
        const bool faulty = random() % 2 == 0;
        for (int i = 0; i < count; ++i) {
            const std::size_t sound = 10;
            std::size_t fragment = random() % sound;
            if (faulty && random() % 12 == 0)
                fragment = sound + random() % (std::size(fragments) - sound);
            text += fragments[fragment];
        }
        SCOPED_TRACE(QByteArray::fromStdString(text).toHex().toStdString());
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString expected = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
        const bool sound = !decoder.hasError();
        ASSERT_EQ(detail::isValidUtf8(text), sound);
        if (sound) {
            ++valid;
            ASSERT_EQ(detail::textFromUtf8(text), expected);
        } else {
            ASSERT_THROW(detail::textFromUtf8(text), StoreError);
        }
    }
    EXPECT_GT(valid, 5000);
    EXPECT_LT(valid, 19000);
}

// Texts are written as UTF-8 at every boundary of its lengths, as Qt encodes them, and a
// lone surrogate as U+FFFD.
TEST(RecordTextTest, EncodingIsRightAtEveryLengthBoundary)
{
    struct Case {
        const char *name;
        std::u16string units;
        const char *lone;   // the bytes wanted where a lone surrogate stands, else Qt's
    };
    const Case cases[] = {
        {"last one-byte", u"\u007f", nullptr},
        {"first two-byte", u"\u0080", nullptr},
        {"Persian", u"\u0633\u0644\u0627\u0645 \u06cc", nullptr},
        {"last two-byte", u"\u07ff", nullptr},
        {"first three-byte", u"\u0800", nullptr},
        {"below the surrogates", u"\ud7ff", nullptr},
        {"above the surrogates", u"\ue000\uffff", nullptr},
        {"surrogate pair", u"a\U0001f600b", nullptr},
        {"lone high surrogate", std::u16string{u'a', char16_t(0xd83d), u'b'}, "a\xef\xbf\xbd" "b"},
        {"lone low surrogate", std::u16string{char16_t(0xde00), u'\u07ff'}, "\xef\xbf\xbd\xdf\xbf"},
        {"high surrogate at the end", std::u16string{u'\u0800', char16_t(0xd83d)}, "\xe0\xa0\x80\xef\xbf\xbd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf16(c.units.data(), qsizetype(c.units.size()));
        const QByteArray expected = c.lone ? QByteArray(c.lone) : text.toUtf8();
        EXPECT_EQ(detail::utf8Length(text), std::size_t(expected.size()));
        EXPECT_EQ(detail::toUtf8(text), expected);
    }
}

} // namespace dv::test

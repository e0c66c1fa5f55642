/*
 * Pins down how JSON fields and typed text are read: digits turned into ASCII, strict and lenient
 * field readers, file names cut from paths, and the pattern for number input. Most tests run a
 * table of inputs through one function, with the input as the trace so that a failure names its
 * row. The strict readers raise JsonTypeError on a wrong type, the "OrNull" ones also take an
 * absent key or null as nothing, and the lenient ones give nothing for a wrong type too.
 */
#include "TestHelpers.h"

#include "server/JsonFields.h"
#include "server/JsonNumbers.h"

#include <QtCore/QRegularExpression>

#include <boost/json.hpp>

#include <gtest/gtest.h>

namespace json = boost::json;
using namespace dv;

namespace {

using dv::test::u8;

} // namespace

// Covers two separate digit ranges, Persian and Arabic-Indic, including one row that mixes both in
// a single number. Separators stay as they are, so the result is not yet something a plain number
// parser would take.
TEST(NormaliseDigits, PersianAndArabicIndicBecomeAsciiAndNothingElseChanges)
{
    struct Case { const char *in; const char *out; };
    const Case cases[] = {
        {"", ""},
        {"abc 123", "abc 123"},
        {"۰۱۲۳۴۵۶۷۸۹", "0123456789"},
        {"٠١٢٣٤٥٦٧٨٩", "0123456789"},
        {"۰۹۱۲ ۳۴۵ ٦٧٨٩", "0912 345 6789"},
        // The Persian thousands and decimal separators and other letters stay.
        {"۱۲٬۵۰۰٫۵ تومان", "12٬500٫5 تومان"},
        {"خانه ۳ خوابه", "خانه 3 خوابه"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const QString out = normaliseDigits(u8(c.in));
        EXPECT_EQ(out, u8(c.out));
        // The replacement is one UTF-16 unit for one, so positions in the text stay valid after
        // it.
        EXPECT_EQ(out.size(), u8(c.in).size());
    }
}

// Goes through nested lists and objects too: the key "۲" inside a list element becomes "2" just as
// a top-level one does.
TEST(DecodeJsonNormalisingDigits, NormalisesKeysAndTextsButNotNumbers)
{
    struct Case { const char *in; const char *out; };
    const Case cases[] = {
        {R"({})", R"({})"},
        {R"({"mobile":"۰۹۱۲۱۲۳۴۵۶۷"})", R"({"mobile":"09121234567"})"},
        {R"({"٣":"x","b":1,"c":2.5,"d":true,"e":null})", R"({"3":"x","b":1,"c":2.5,"d":true,"e":null})"},
        {R"({"list":["۱",{"۲":"٣"}],"z":"٬"})", R"({"list":["1",{"2":"3"}],"z":"٬"})"},
        // Keys that become equal collapse at the first place, the later value winning.
        {R"({"1":"first","k":0,"۱":"second"})", R"({"1":"second","k":0})"},
        // Key order is kept.
        {R"({"z":1,"a":2,"m":"۹"})", R"({"z":1,"a":2,"m":"9"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const auto out = decodeJsonNormalisingDigits(json::parse(c.in).as_object());
        // Compared as serialised text because equality of Boost.JSON objects ignores key order,
        // which the last two rows depend on. Parsing the expected text first gives both sides the
        // same formatting.
        EXPECT_EQ(json::serialize(out), json::serialize(json::parse(c.out)));
    }
}

TEST(DecodeJsonNormalisingDigits, EscapedDigitsAreNormalisedToo)
{
    // The parser has already turned the escapes into a Persian five and an Arabic-Indic one before
    // the decoder runs, so the result is "51".
    const auto out = decodeJsonNormalisingDigits(json::parse(R"({"a":"\u06f5\u0661"})").as_object());
    EXPECT_EQ(out.at("a"), "51");
}

TEST(JsonReaders, GiveTheValueOrRaiseForAnotherType)
{
    // Boost.JSON keeps the number's kind: "i" is a signed integer, "r" a double although it is
    // whole, and "big", which is 2^64 - 1, an unsigned integer. The checks below rely on these
    // differences.
    const auto object = json::parse(R"({"s":"متن","i":5,"big":18446744073709551615,"r":5.0,"b":true,
        "o":{"x":1},"l":[1,"a"],"sl":["a","ب"],"n":null})").as_object();

    EXPECT_EQ(jsonString(object, "s"), u8("متن"));
    EXPECT_EQ(jsonInt(object, "i"), 5);
    EXPECT_TRUE(jsonBool(object, "b"));
    EXPECT_EQ(jsonMap(object, "o").at("x"), 1);
    EXPECT_EQ(jsonStringOrNull(object, "s"), u8("متن"));
    EXPECT_EQ(jsonIntOrNull(object, "i"), 5);
    EXPECT_EQ(jsonBoolOrNull(object, "b"), true);
    ASSERT_NE(jsonMapOrNull(object, "o"), nullptr);
    ASSERT_NE(jsonListOrNull(object, "l"), nullptr);
    EXPECT_EQ(jsonListOrNull(object, "l")->size(), 2u);
    EXPECT_EQ(jsonStringListOrNull(object, "sl"), (QStringList{u8("a"), u8("ب")}));

    // Absent keys and nulls are nothing for the optional readers.
    for (const char *key : {"missing", "n"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(jsonStringOrNull(object, key), std::nullopt);
        EXPECT_EQ(jsonIntOrNull(object, key), std::nullopt);
        EXPECT_EQ(jsonBoolOrNull(object, key), std::nullopt);
        EXPECT_EQ(jsonMapOrNull(object, key), nullptr);
        EXPECT_EQ(jsonListOrNull(object, key), nullptr);
        EXPECT_EQ(jsonStringListOrNull(object, key), std::nullopt);
        // For the strict readers an absent key and a null are errors of the same type as a wrong
        // value.
        EXPECT_THROW(jsonString(object, key), JsonTypeError);
        EXPECT_THROW(jsonInt(object, key), JsonTypeError);
        EXPECT_THROW(jsonMap(object, key), JsonTypeError);
    }

    // Never a conversion between types.
    EXPECT_THROW(jsonString(object, "i"), JsonTypeError);
    EXPECT_THROW(jsonStringOrNull(object, "i"), JsonTypeError);
    // A whole-valued double is still refused; 5.0 does not pass for 5.
    EXPECT_THROW(jsonInt(object, "r"), JsonTypeError);
    EXPECT_THROW(jsonInt(object, "s"), JsonTypeError);
    EXPECT_THROW(jsonInt(object, "big"), JsonTypeError);
    EXPECT_THROW(jsonIntOrNull(object, "b"), JsonTypeError);
    EXPECT_THROW(jsonBoolOrNull(object, "i"), JsonTypeError);
    EXPECT_THROW(jsonMapOrNull(object, "l"), JsonTypeError);
    EXPECT_THROW(jsonListOrNull(object, "o"), JsonTypeError);
    // The list is [1,"a"]: a single element that is not a string spoils the whole list, and it is
    // neither skipped nor converted.
    EXPECT_THROW(jsonStringListOrNull(object, "l"), JsonTypeError);
    EXPECT_THROW(jsonStringListOrNull(object, "s"), JsonTypeError);
}

TEST(JsonInt, ReturnsOnlyTrueIntegers)
{
    const auto object = boost::json::parse(R"({"n": 5, "big": 9007199254740993, "neg": -7,
        "null": null, "text": "5", "real": 5.0, "flag": true, "list": [5], "obj": {"n": 5}})").as_object();
    EXPECT_EQ(jsonInt(object, "n"), 5);
    // The value is 2^53 + 1, which a double cannot hold, so a detour through double would give
    // ...992 here.
    EXPECT_EQ(jsonInt(object, "big"), 9007199254740993LL); // above 2^53, exactly
    EXPECT_EQ(jsonInt(object, "neg"), -7);
    for (const char *key : {"missing", "null", "text", "real", "flag", "list", "obj"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(jsonInt(object, key), dv::JsonTypeError);
    }
}

TEST(JsonInt, UnsignedValueBeyondTheSignedRangeIsATypeError)
{
    const auto object = boost::json::parse(R"({"huge": 18446744073709551615, "fits": 42})").as_object();
    EXPECT_THROW(jsonInt(object, "huge"), dv::JsonTypeError);
    boost::json::object built;
    // Parsing "42" yields a signed integer, so an unsigned value that fits has to be built by
    // hand. The reader must judge by the range of the value and not by its unsigned kind.
    built["fits"] = std::uint64_t{42};
    EXPECT_EQ(jsonInt(built, "fits"), 42);
}

// The lenient readers of records whose fields may hold anything: another type reads as
// nothing and never raises, where the strict readers raise.
TEST(JsonReaders, TheLenientOnesGiveNothingForAnotherType)
{
    // The expected result of both lenient readers for one value; nullopt means the reader gives
    // nothing.
    struct Case {
        const char *value;
        std::optional<const char *> text;
        std::optional<qint64> whole;
    };
    // Fractions are cut towards zero, so -12.9 gives -12 and not -13. 1e19 lies above the signed
    // 64-bit maximum of about 9.22e18 and gives nothing. The empty string is a text like another,
    // and "12" is not taken for a number.
    const Case cases[] = {
        {R"("abc")", "abc", std::nullopt},
        {R"("")", "", std::nullopt},
        {R"("12")", "12", std::nullopt},
        {"12", std::nullopt, 12},
        {"-7", std::nullopt, -7},
        {"12.9", std::nullopt, 12},
        {"-12.9", std::nullopt, -12},
        {"1e19", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt},
        {R"({"a":1})", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const json::object record{{"k", json::parse(c.value)}};
        const std::optional<QString> text = jsonStringIfText(record, "k");
        EXPECT_EQ(text, c.text ? std::optional(QString::fromUtf8(*c.text)) : std::nullopt);
        EXPECT_EQ(jsonWholeNumberIfNumber(record, "k"), c.whole);
    }
    const json::object empty;
    EXPECT_EQ(jsonStringIfText(empty, "k"), std::nullopt);
    EXPECT_EQ(jsonWholeNumberIfNumber(empty, "k"), std::nullopt);
    // The strict twin raises where the lenient one gives nothing.
    EXPECT_THROW(jsonWholeNumberOrNull(json::object{{"k", "12"}}, "k"), JsonTypeError);
}

// Both slash and backslash separate segments, even mixed in one path. A trailing separator leaves
// an empty name, and the text is not parsed as a URL, so a query and fragment stay attached.
TEST(FileNameOfPath, TakesTheLastSegment)
{
    struct Case { const char *in; const char *out; };
    const Case cases[] = {
        {"", ""},
        {"photo.jpg", "photo.jpg"},
        {"/a/b/photo.jpg", "photo.jpg"},
        {R"(C:\Users\me\voice.m4a)", "voice.m4a"},
        {R"(mixed\dir/name.png)", "name.png"},
        {"https://media.example/x/y.mp4?sig=1#t", "y.mp4?sig=1#t"},
        {"/a/b/", ""},
        {"صدا/ضبط ۱.m4a", "ضبط ۱.m4a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(fileNameOfPath(u8(c.in)), u8(c.out));
    }
}

TEST(NumberInputPattern, AcceptsSignedIntegersAndReals)
{
    struct Case { const char *in; bool whole; };
    const Case cases[] = {
        {"12", true}, {"-12", true}, {"+1.5", true}, {"1.", true}, {".5", true},
        {"", false}, {"abc", false}, {".", false}, {"1.2.3", false}, {"--1", false},
    };
    // The pattern is tried here against the whole text; an unanchored search would already be
    // content with the "1.2" inside "1.2.3".
    const QRegularExpression whole(QRegularExpression::anchoredPattern(numberInputPattern().pattern()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(whole.match(u8(c.in)).hasMatch(), c.whole);
    }
    // Equal addresses show that each call returns a reference to one shared object, so callers may
    // keep the reference.
    EXPECT_EQ(&numberInputPattern(), &numberInputPattern());
}

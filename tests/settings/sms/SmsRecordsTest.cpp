/*
 * Checks the logic behind the SMS page without any widgets: choosing the active panel, reading and
 * writing its JSON, sorting templates by type, converting message text and keeping recipients
 * unique. Most tests run a table of cases under a trace that names the failing one. The text
 * functions belong together: a message is stored with keys and CR LF breaks but edited with labels
 * and single line feeds, so texts and cursor positions have to be carried across in both
 * directions. The recipients test is one sequence in which each step builds on the list left by
 * the one before.
 */
#include "settings/sms/SmsRecipients.h"
#include "settings/sms/SmsRecords.h"
#include "settings/sms/SmsTemplateText.h"
#include "store/entities/Contact.h"

#include "QtPrinters.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

using namespace dv;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

std::vector<SmsProviderConfig> configsOf(const char *list)
{
    std::vector<SmsProviderConfig> out;
    // Kept in a variable because the loop runs over a reference into it; a temporary would be
    // destroyed before the first pass.
    const json::value parsed = json::parse(list);
    for (const json::value &entry : parsed.as_array())
        out.push_back(SmsProviderConfig::fromJson(entry.as_object()));
    return out;
}

// The second provider has no type and the third no name, so a missing name can be told apart from
// a missing provider.
const std::vector<SmsProvider> kProviders{{1, u"tokenBased"_s, u"یک"_s}, {2, std::nullopt, u"دو"_s}, {3, u"x"_s, {}}};

} // namespace

TEST(SmsActivePanel, TheNewestConfigurationNamesThePanel)
{
    struct Case {
        const char *what;
        const char *configs;
        QString name;
        qint64 providerId;
    };
    const QString none = ActivePanel::kNoPanelText.toString();
    // The greatest updatedAt wins, and of equal ones the later entry. An entry without the value
    // loses to a positive one wherever it stands. In the last case 9.99 is cut to 9 and ties with
    // the 9 after it, so provider 1 wins; compared as real numbers, provider 2 would. A chosen
    // configuration whose provider is unknown or nameless gives an empty name, not the text for no
    // panel.
    const Case cases[] = {
        {"an empty list", "[]", none, -1},
        {"the later of two equal greatest", R"([{"provider":1,"updatedAt":5},{"provider":2,"updatedAt":5},{"provider":1,"updatedAt":4}])",
         u"دو"_s, 2},
        {"0 before a positive value", R"([{"provider":2,"updatedAt":0},{"provider":1,"updatedAt":1}])", u"یک"_s, 1},
        {"none before a positive value", R"([{"provider":2},{"provider":1,"updatedAt":7}])", u"یک"_s, 1},
        {"a positive value before none", R"([{"provider":1,"updatedAt":7},{"provider":2}])", u"یک"_s, 1},
        {"all without updatedAt: the last", R"([{"provider":1},{"provider":2}])", u"دو"_s, 2},
        {"a provider missing from the list", R"([{"provider":9,"updatedAt":3}])", QString(), 9},
        {"a provider without a name", R"([{"provider":3,"updatedAt":3}])", QString(), 3},
        {"a configuration without provider", R"([{"token":"k","updatedAt":3}])", QString(), -1},
        {"a real time and a real provider, truncated", R"([{"provider":2.9,"updatedAt":9.99},{"provider":1,"updatedAt":9}])",
         u"یک"_s, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ActivePanel panel = activePanelOf(configsOf(c.configs), kProviders);
        EXPECT_EQ(panel.name, c.name);
        EXPECT_EQ(panel.providerId, c.providerId);
    }
}

TEST(SmsRecords, ReadWhatIsThereAndWriteItBackInTheirOrder)
{
    // Wrong types read as none: a broken answer must not stop the page.
    const json::object document = json::parse(R"({
        "template":[{"type":10.7,"content":"c","id":"t","subject":5}],
        "config":[{"updatedAt":3,"sender":"s","password":"p","username":"u","token":null,"provider":"1"}],
        "user_ref":"u-1","_id":"d-1","extra":true})").as_object();
    const SmsPanelConfig panel = SmsPanelConfig::fromJson(document);
    ASSERT_TRUE(panel.configs && panel.templates);
    // A real number is cut, so 10.7 reads as 10, while a subject that is a number and a provider
    // that is a string read as none.
    EXPECT_EQ(panel.templates->front().type, 10);
    EXPECT_FALSE(panel.templates->front().subject);
    EXPECT_FALSE(panel.configs->front().provider);
    EXPECT_FALSE(panel.configs->front().token);
    // The output has its own fixed order, whatever the order of the input. Values read as none are
    // left out rather than written as null, and the unknown "extra" is dropped.
    EXPECT_EQ(json::serialize(panel.toJson()),
              R"({"_id":"d-1","user_ref":"u-1","config":[{"username":"u","password":"p","sender":"s","updatedAt":3}],)"
              R"("template":[{"id":"t","content":"c","type":10}]})");

    const SmsPanelConfig bare = SmsPanelConfig::fromJson(json::parse(R"({"_id":"d-2","config":{},"template":"x"})").as_object());
    // A list of the wrong kind is absent, not empty.
    EXPECT_FALSE(bare.configs);
    EXPECT_FALSE(bare.templates);
    EXPECT_EQ(json::serialize(SmsProvider::fromJson(json::parse(R"({"name":"n","type":"tokenBased","id":4})").as_object()).toJson()),
              R"({"id":4,"type":"tokenBased","name":"n"})");
}

TEST(SmsTemplateKinds, TheTypeDecidesTheList)
{
    struct Case { std::optional<qint64> type; bool isDefault; bool isPersonal; };
    // No type and anything below 10 is default, even -1; exactly 10 is personal; 11 is neither.
    const Case cases[] = {{std::nullopt, true, false}, {0, true, false}, {9, true, false}, {10, false, true},
                          {11, false, false}, {-1, true, false}};
    for (const Case &c : cases) {
        // No case uses -100, so in the trace it marks the one without a type.
        SCOPED_TRACE(c.type.value_or(-100));
        const SmsTemplate entry{u"id"_s, {}, {}, c.type};
        EXPECT_EQ(entry.isDefault(), c.isDefault);
        EXPECT_EQ(entry.isPersonal(), c.isPersonal);
    }
}

TEST(SmsPlaceholders, KeysAndLabelsTurnIntoEachOther)
{
    struct Case { QString stored; QString shown; };
    // Each row is checked in both directions, so keys and labels must match one to one. Repeated
    // keys are all converted. The fourth row stays as it is because the case differs, the word is
    // unknown or the brackets are missing.
    const Case cases[] = {
        {u"[ownerName] عزیز"_s, u"[نام مالک] عزیز"_s},
        {u"[gender][gender] [agentPhone]"_s, u"[آقا/خانم][آقا/خانم] [شماره همراه مشاور]"_s},
        {u"[officeAddress] و [fileCode] و [tradeName] و [realEstateName] و [agentName]"_s,
         u"[آدرس دفتر املاک] و [کدفایل] و [نوع معامله] و [نام املاک] و [نام مشاور]"_s},
        {u"[ownername] [x] ownerName"_s, u"[ownername] [x] ownerName"_s},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(placeholdersToLabels(c.stored), c.shown);
        EXPECT_EQ(labelsToPlaceholders(c.shown), c.stored);
    }
    // A label without its brackets, or a bracketed word of no row, stays as it is.
    EXPECT_EQ(labelsToPlaceholders(u"نام مالک [نام‌مالک] [نام]"_s), u"نام مالک [نام‌مالک] [نام]"_s);
}

TEST(SmsLineBreakRule, EveryBreakIsACrLfAndAnEmptyLineHoldsASpace)
{
    struct Case {
        const char *what;
        QString before;
        qsizetype cursor;
        QString after;
        qsizetype cursorAfter;
    };
    // The rule acts when the character before the cursor is a line feed, and then on the breaks in
    // the whole text. The cursor moves by what is inserted before it: in "a\r\n\nb" at 4, the
    // empty line gets a space and a CR, so it ends at 6. In "a\nb\nc" at 2, just the first CR
    // counts, giving 3. A break at the very start gets no space.
    const Case cases[] = {
        {"a break between two letters", u"a\nb"_s, 2, u"a\r\nb"_s, 3},
        {"an empty line ends up with one space", u"a\r\n\nb"_s, 4, u"a\r\n \r\nb"_s, 6},
        {"a break at the end of a line", u"a\r\n\n"_s, 4, u"a\r\n \r\n"_s, 6},
        {"a break at the start", u"\nab"_s, 1, u"\r\nab"_s, 2},
        {"no break before the cursor: untouched", u"a\nb"_s, 3, u"a\nb"_s, 3},
        {"the cursor at 0", u"\nb"_s, 0, u"\nb"_s, 0},
        {"a bare break after the cursor does not move it", u"a\nb\nc"_s, 2, u"a\r\nb\r\nc"_s, 3},
        {"a paired break stays one", u"a\r\nb\n"_s, 5, u"a\r\nb\r\n"_s, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TextWithCursor ruled = applyLineBreakRule({c.before, c.cursor});
        EXPECT_EQ(ruled.text, c.after);
        EXPECT_EQ(ruled.cursor, c.cursorAfter);
    }
}

TEST(SmsShownText, AValueWithCrLfEditsThroughItsShownText)
{
    const QString value = u"ab\r\ncd"_s;
    EXPECT_EQ(shownTextOf(value), u"ab\ncd"_s);
    // The shown text has one character for the break and the value two, so the "c" is at 3 in the
    // first and at 4 in the second.
    EXPECT_EQ(valueOffsetOf(value, 3), 4);
    EXPECT_EQ(shownOffsetOf(value, 4), 3);
    struct Case { QString after; QString value; };
    const Case cases[] = {
        {u"abX\ncd"_s, u"abX\r\ncd"_s},   // typed before the break
        {u"ab\nXcd"_s, u"ab\r\nXcd"_s},   // typed after it
        {u"abcd"_s, u"abcd"_s},           // the break deleted, CR and LF go together
        {u"ab\n\ncd"_s, u"ab\r\n\ncd"_s}, // a new bare break next to the pair
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after.toStdString());
        // Given the shown text before and after an edit, the value keeps its CR LF where the edit
        // did not touch it. A new break stays bare here; pairing it is the line break rule's work.
        EXPECT_EQ(valueAfterShownEdit(value, shownTextOf(value), c.after), c.value);
    }
}

TEST(SmsRecipients, NumbersStayUniqueTypedFirstGroupsLast)
{
    SmsRecipients recipients;
    const auto contact = [](const char *mobile) {
        Contact c;
        // A null argument makes a contact without a number.
        if (mobile)
            c.mobile = QString::fromUtf8(mobile);
        return c;
    };
    // The result counts the numbers actually added: the contact without one and the repeated 0911
    // are skipped, which leaves 2.
    EXPECT_EQ(recipients.addMobilesOf({contact("0911"), contact("0912"), contact(nullptr), contact("0911")}), 2);
    EXPECT_EQ(recipients.addMobilesOf({contact("0912"), contact("0913")}), 1);
    EXPECT_TRUE(recipients.addFirst(u"0999"_s));
    // A number already in the list is refused and not moved to the front.
    EXPECT_FALSE(recipients.addFirst(u"0913"_s));
    EXPECT_FALSE(recipients.addFirst(QString()));
    // Nothing is trimmed: a blank makes another number.
    EXPECT_TRUE(recipients.addFirst(u" 0911"_s));
    EXPECT_EQ(recipients.numbers(), (QStringList{u" 0911"_s, u"0999"_s, u"0911"_s, u"0912"_s, u"0913"_s}));
    // These are positions in the full list, not numbers: just 0999 at position 1 lacks "91".
    EXPECT_EQ(recipients.matching(u"91"_s), (std::vector<qsizetype>{0, 2, 3, 4}));
    EXPECT_TRUE(recipients.remove(u"0912"_s));
    EXPECT_FALSE(recipients.contains(u"0912"_s));
    // Once removed, a number counts as new again and goes to the end, not back to its old place.
    EXPECT_TRUE(recipients.addLast(u"0912"_s));
    EXPECT_EQ(recipients.numbers().last(), u"0912"_s);
}

/*
 * Checks the local side of the phone book on the store alone, with no server or session: which
 * contacts a column lists, how search and paging cut the list, what removing a role leaves behind,
 * and which title the first file gives a contact. Contacts enter through add(), as JSON like the
 * server's, or in bulk through the repository. Both writing with add() and reading follow the
 * account signed in at that moment, so tests switch accounts with signIn() to plant contacts that
 * must not show. queryContacts() is tested on its own first and then serves as the measure for
 * firstPages().
 */
#include "RepositoryFixture.h"

#include "services/contacts/ContactRoles.h"
#include "services/contacts/PhoneBookLocalSource.h"
#include "repositories/ContactRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/FormCardRepository.h"
#include "store/entities/FormToggle.h"

#include <boost/json/serialize.hpp>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class PhoneBookLocalSourceTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
        local = std::make_unique<PhoneBookLocalSource>(hub());
    }
    // A contact of the signed-in account, stored as the server would send it.
    Contact add(const char *id, const char *name, const char *types, const char *mobile = "09120000000",
                const char *mobile2 = nullptr, const char *phone = nullptr)
    {
        // The roles come as JSON text, which lets a test pass lists that are empty or contain
        // null. The second mobile and the phone are left out of the record when not given, rather
        // than set to null.
        boost::json::object record{{"_id", id}, {"name_family", name}, {"mobile_1", mobile},
                                   {"type", boost::json::parse(types)}};
        if (mobile2)
            record["mobile_2"] = mobile2;
        if (phone)
            record["phone_1"] = phone;
        return local->upsertFromJson(record);
    }
    static QStringList namesOf(const std::vector<Contact> &contacts)
    {
        QStringList names;
        // A missing name becomes "-", so it can be told from a name that is empty.
        for (const Contact &contact : contacts)
            names << contact.fullName.value_or(u"-"_s);
        return names;
    }
    static QStringList texts(std::initializer_list<const char *> list)
    {
        QStringList out;
        for (const char *t : list)
            out << QString::fromUtf8(t);
        return out;
    }

    std::unique_ptr<PhoneBookLocalSource> local;
};

} // namespace

TEST_F(PhoneBookLocalSourceTest, EachColumnListsItsRoleGroup)
{
    add("c-1", "seller", "[1]");
    add("c-3", "partner", "[3]");
    add("c-4", "pre-sale", "[4]");
    add("c-9", "archived seller", "[9]");
    add("c-15", "both", "[1, 5]");
    add("c-7", "partner buyer", "[7]");
    add("c-2", "landlord", "[2]");
    add("c-10", "archived landlord", "[10]");
    // The null among the roles must not keep the contact out of the tenants' column.
    add("c-6", "tenant", "[6, null]");
    add("c-17", "guard", "[17]");
    add("c-18", "other", "[18]");
    add("c-none", "no roles", "[]");
    struct Case {
        qint64 code;
        QStringList names;
    };
    // Code 1 gathers 1, 3, 4 and 9, code 2 gathers 2 and 10, and code 5 gathers 5 and 7. The
    // contact with [1, 5] appears under both of its codes, the one without roles nowhere. Code 3
    // is no column and finds just its own holder, and 0 finds nobody. Names come back sorted, not
    // in the order they were added.
    const Case cases[] = {
        {1, texts({"archived seller", "both", "partner", "pre-sale", "seller"})},
        {2, texts({"archived landlord", "landlord"})},
        {6, texts({"tenant"})},
        {5, texts({"both", "partner buyer"})},
        {17, texts({"guard"})},
        {18, texts({"other"})},
        {3, texts({"partner"})},
        {0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(namesOf(local->queryContacts(c.code)), c.names);
    }
    // On writing, 9 turns into 1 and 13 into 5, so [9, 13, 9] is stored as 1, 5, 1. This contact
    // is added after the loop, because it would otherwise appear in the lists for 1 and 5.
    EXPECT_EQ(local->contactById(add("c-9b", "x", "[9, 13, 9]").id)->typeList, texts({"1", "5", "1"}))
        << "archived codes fold, order and repeats stay";
}

TEST_F(PhoneBookLocalSourceTest, SearchLooksAtTheNameAndBothMobilesOnly)
{
    add("c-1", "Ali Rahimi", "[1]", "09351112233", "09124445566", "02188776655");
    add("c-2", "رضا کریمی", "[1]", "09121110000");
    // Has 0912 at the start of its fixed line and nowhere else, so it has to be absent from the
    // results for those digits.
    add("c-3", "Sara", "[1]", "09350000000", nullptr, "09129999999");
    add("c-4", "مریم ۰۹۱۲", "[2]", "09350000001");
    struct Case {
        const char *search;
        qint64 code;
        QStringList names;
    };
    const Case cases[] = {
        {"۰۹۱۲", 1, texts({"Ali Rahimi", "رضا کریمی"})},     // Persian digits; mobile 2 and mobile 1
        {"٠٩١٢", 1, texts({"Ali Rahimi", "رضا کریمی"})},     // Arabic-Indic digits
        {"0212", 1, {}},                                      // only in a fixed-line number
        {"0218877", 1, {}},
        {"ALI", 1, texts({"Ali Rahimi"})},                    // letter case ignored
        {"کریمی", 1, texts({"رضا کریمی"})},
        {"", 1, texts({"Ali Rahimi", "Sara", "رضا کریمی"})},
        {"۰۹۱۲", 2, {}},                                      // the search's digits are made ASCII, not the name's
        {"مریم", 2, texts({"مریم ۰۹۱۲"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(namesOf(local->queryContacts(c.code, 1, QString::fromUtf8(c.search))), c.names);
    }
}

TEST_F(PhoneBookLocalSourceTest, PagesOfFiftyByName)
{
    QStringList all;
    // Stored from 120 down to 1, so a result in ascending order must come from sorting and not
    // from the order of insertion. The zeros in front make the order by name agree with the order
    // by number.
    for (int i = 120; i >= 1; --i) {
        const QString name = u"seller %1"_s.arg(i, 3, 10, QChar(u'0'));
        add(qPrintable(u"c-%1"_s.arg(i)), qPrintable(name), "[1]");
        all.prepend(name);
    }
    // Another account's contact never shows.
    User other = makeUser("u-other", "دیگری", UserType::user);
    signIn(other);
    // "seller 000" would be the very first row if contacts of other accounts got through.
    add("c-other", "seller 000", "[1]");
    signIn(owner);

    struct Case {
        std::optional<int> page;
        qsizetype from;
        qsizetype count;
    };
    // Pages count from 1: page 3 starts at row 100 and has the last 20, and page 4 is empty
    // instead of an error. Without a page number all 120 come back.
    const Case cases[] = {{1, 0, 50}, {2, 50, 50}, {3, 100, 20}, {4, 120, 0}, {std::nullopt, 0, 120}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page.value_or(-1));
        EXPECT_EQ(namesOf(local->queryContacts(1, c.page)), all.mid(c.from, c.count));
    }
    EXPECT_EQ(local->contactCount(), 120u);
    // Unlike queryContacts(), this one counts pages from 0 and takes the page size: page 1 of 100
    // starts at row 100, and page 2 of 60 starts at row 120, just past the end.
    EXPECT_EQ(namesOf(local->getContactsPage(1, 100)), all.mid(100, 20));
    EXPECT_EQ(namesOf(local->getContactsPage(0, 100)), all.mid(0, 100));
    EXPECT_TRUE(local->getContactsPage(2, 60).empty());
    EXPECT_EQ(local->contactsOfType(1).size(), 120u);
}

// The six first pages read together are each column's own first page, searched or not:
// also when a search matches more contacts than are read for all columns at once, so that a
// column of a rare role, whose matches come after them, is read alone.
TEST_F(PhoneBookLocalSourceTest, FirstPagesAreEachColumnsFirstPage)
{
    const char *const roles[] = {"1", "3", "5", "7", "2", "10", "6", "18", "99"};
    std::vector<Contact> contacts;
    for (int i = 0; i < 1300; ++i) {
        Contact contact;
        contact.serverId = u"c-%1"_s.arg(i);
        // Ties of one name, letter case apart, and names in both scripts.
        contact.fullName = i % 7 == 0 ? u"Ali x"_s : i % 3 ? u"x seller %1"_s.arg(i % 400) : u"X رضا %1"_s.arg(i);
        // Contacts without a name, 26 of the 1300, can be found by their mobiles but by no search
        // for letters.
        if (i % 50 == 0)
            contact.fullName.reset();
        contact.mobile = u"0912%1"_s.arg(i, 7, 10, QChar(u'0'));
        if (i % 4 == 0)
            contact.mobile2 = u"0935%1"_s.arg(i, 7, 10, QChar(u'0'));
        contact.typeList = QStringList{QString::fromLatin1(roles[i % std::size(roles)])};
        // Number 20 already has role 5 from the list above (20 % 9 = 2) and gets it a second time,
        // so a repeated role must not lead to different pages.
        if (i % 5 == 0)
            contact.typeList->append(u"5"_s);
        contact.user.setTargetId(owner.id);
        contacts.push_back(contact);
    }
    // Guards, a rare role, whose names come after every other match of "x".
    for (int i = 0; i < 80; ++i) {
        Contact contact;
        contact.serverId = u"g-%1"_s.arg(i);
        // The 1274 named contacts above all contain an "x" and sort before "zz", so the guards
        // stand behind them in a search for "x". There are 80 of them, more than a page holds.
        contact.fullName = u"zz guard x %1"_s.arg(i);
        contact.mobile = u"09190000000"_s;
        contact.typeList = QStringList{u"17"_s};
        contact.user.setTargetId(owner.id);
        contacts.push_back(contact);
    }
    ServiceLocator::get<ContactRepository>(hub())->putMany(contacts);
    // Another account's contacts never show.
    User other = makeUser("u-other", "دیگری", UserType::user);
    signIn(other);
    add("c-other", "x seller", "[1, 17]");
    signIn(owner);

    // No search and an empty one are both tried. The Persian digits stand for 091200001, which
    // fits the mobiles 09120000100 to 09120000199.
    const std::optional<QString> searches[] = {std::nullopt, u""_s, u"x"_s, u"X"_s, u"رضا"_s, u"guard"_s,
                                               u"seller 1"_s, u"۰۹۱۲۰۰۰۰۱"_s, u"0935"_s, u"nobody"_s};
    // Comparing the ids in sequence checks the order too, also among contacts of the same name.
    const auto idsOf = [](const std::vector<Contact> &column) {
        std::vector<qint64> ids;
        for (const Contact &contact : column)
            ids.push_back(contact.id);
        return ids;
    };
    for (const auto &search : searches) {
        SCOPED_TRACE(search.value_or(u"(none)"_s).toStdString());
        const auto pages = local->firstPages(search);
        for (std::size_t i = 0; i < kPhoneBookColumns.size(); ++i) {
            SCOPED_TRACE(kPhoneBookColumns[i].code);
            const auto expected = local->queryContacts(kPhoneBookColumns[i].code, 1, search);
            EXPECT_EQ(idsOf(pages[i]), idsOf(expected));
            // Equal ids alone would not show that the rows are filled in, so a name and a role
            // list are compared as well. The check for empty pages comes first because front() and
            // back() must not be called on an empty vector.
            if (!pages[i].empty() && !expected.empty()) {
                EXPECT_EQ(pages[i].front().fullName, expected.front().fullName);
                EXPECT_EQ(pages[i].back().typeList, expected.back().typeList);
            }
        }
    }
    // The guards' column is full for "x" only through its own read.
    EXPECT_EQ(local->firstPages(u"x"_s)[4].size(), PhoneBookLocalSource::kPageSize);
}

TEST_F(PhoneBookLocalSourceTest, ContactsOfTypeHoldExactlyTheRole)
{
    add("c-1", "b", "[1]");
    add("c-3", "partner", "[3]");
    add("c-15", "a", "[5, 1]");
    // The partner with code 3 is missing here, though queryContacts(1) would list it: this read
    // wants the code itself, not its group. Where the code stands among the roles does not matter,
    // as [5, 1] shows.
    EXPECT_EQ(namesOf(local->contactsOfType(1)), texts({"a", "b"}));
    EXPECT_EQ(namesOf(local->contactsOfType(5)), texts({"a"}));
    EXPECT_TRUE(local->contactsOfType(18).empty());
}

TEST_F(PhoneBookLocalSourceTest, RemovingARoleKeepsTheOthers)
{
    add("c-1", "both", "[1, 5, 1]");
    add("c-0", "no roles", "[]");
    struct Step {
        const char *id;
        std::optional<qint64> role;
        std::optional<QStringList> rolesLeft; // none: the contact is gone
    };
    // Each step starts from what the one before has left, so the order is fixed: 1, 5, 1 stays,
    // then becomes 5, 1, then 5, and then the contact is gone. The call returns true throughout,
    // even for an id that is not stored.
    const Step steps[] = {
        {"c-1", 7, texts({"1", "5", "1"})},   // a role it lacks changes nothing
        {"c-1", 1, texts({"5", "1"})},        // the first equal entry goes
        {"c-1", 1, texts({"5"})},
        {"c-1", 5, std::nullopt},             // with its last role
        {"c-unknown", 1, std::nullopt},
        {"c-0", 1, std::nullopt},             // a contact without roles is shown nowhere
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.id) + " " + std::to_string(s.role.value_or(-1)));
        EXPECT_TRUE(local->removeContact(QString::fromUtf8(s.id), s.role));
        const auto left = ServiceLocator::get<ContactRepository>(hub())->findByServerId(QString::fromUtf8(s.id));
        // A fatal check, because the comparison below makes sense only when a contact and expected
        // roles are both there.
        ASSERT_EQ(bool(left), bool(s.rolesLeft));
        if (left) {
            EXPECT_EQ(left->typeList, s.rolesLeft);
        }
    }
    add("c-2", "whole", "[1, 5]");
    // Without a role the contact is deleted outright, although it still had two.
    EXPECT_TRUE(local->removeContact(u"c-2"_s, std::nullopt));
    EXPECT_FALSE(ServiceLocator::get<ContactRepository>(hub())->findByServerId(u"c-2"_s));
}

TEST_F(PhoneBookLocalSourceTest, TheTitleOfTheFirstFileAsCustomer)
{
    // The three toggles differ in what a title depends on: the key a file refers to, the group
    // "property" and a title being set. The second and the third each lack one of these.
    FormToggle apartment;
    apartment.key = 50;
    apartment.parentKey = u"property"_s;
    apartment.title = u"آپارتمان"_s;
    FormToggle elsewhere;
    elsewhere.key = 60;
    elsewhere.parentKey = u"facilities"_s;
    elsewhere.title = u"پارکینگ"_s;
    FormToggle untitled;
    untitled.key = 70;
    untitled.parentKey = u"property"_s;
    auto forms = ServiceLocator::get<FormCardRepository>(hub());
    forms->put(apartment);
    forms->put(elsewhere);
    forms->put(untitled);

    const Contact customer = add("c-1", "a", "[1]");
    const Contact guard = add("c-2", "b", "[17]");
    const Contact other = add("c-3", "c", "[1]");
    const Contact untitledOne = add("c-4", "d", "[1]");
    const Contact none = add("c-5", "e", "[1]");
    // The customer has two files, and the first alone decides: 50 is a titled type of the group
    // "property". The contact "other" has just a file with 60, which belongs to another group and
    // gives no title.
    addFile(1, 50, [&](File &f) { f.customer.setTargetId(customer.id); });
    addFile(1, 60, [&](File &f) { f.customer.setTargetId(customer.id); });
    addFile(1, 50, [&](File &f) { f.guard.setTargetId(guard.id); });
    addFile(1, 60, [&](File &f) { f.customer.setTargetId(other.id); });
    addFile(1, 70, [&](File &f) { f.customer.setTargetId(untitledOne.id); });
    struct Case {
        const char *what;
        Contact contact;
        QString title;
    };
    const Case cases[] = {
        {"the first file's type", customer, u"آپارتمان"_s},
        {"only a guard", guard, QString()},
        {"a toggle of another group", other, QString()},
        {"a toggle without a title", untitledOne, QString()},
        {"no files", none, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(local->firstFilePropertyTitle(c.contact), c.title);
    }
}

TEST(ContactRoleLabel, ByTheCodeAsText)
{
    struct Case {
        std::optional<QString> code;
        const char *label;
    };
    // The label goes by the exact code. 18 has a column but no label, 3 is not given the seller's
    // label although it lists with the sellers, and a missing code or one that is no number gives
    // an empty text.
    const Case cases[] = {
        {u"1"_s, "فروشنده"}, {u"2"_s, "موجر"}, {u"6"_s, "مستاجر"}, {u"5"_s, "خریدار"}, {u"17"_s, "نگهبان"},
        {u"18"_s, ""},       {u"3"_s, ""},     {std::nullopt, ""},  {u"x"_s, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.value_or(u"(none)"_s).toStdString());
        EXPECT_EQ(contactRoleLabel(c.code), QString::fromUtf8(c.label));
    }
    EXPECT_EQ(columnRoleCode(0), 1);
    EXPECT_EQ(columnRoleCode(3), 5);
    EXPECT_EQ(columnRoleCode(5), 18);
    // An index on either side of the six columns gives 0, a code for which queryContacts() finds
    // no contacts.
    EXPECT_EQ(columnRoleCode(6), 0);
    EXPECT_EQ(columnRoleCode(-1), 0);
}

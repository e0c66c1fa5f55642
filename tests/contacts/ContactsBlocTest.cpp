/*
 * Drives a ContactsBloc without any page, on top of the store, session and local server that
 * ContactsTest sets up, and reads the outcome from the bloc's state. Contacts go into the store
 * first, then open() builds the bloc and asks for the first load. Loads, searches, scrolls,
 * additions and edits are checked on the line after the call, so the bloc has to finish them
 * before the call returns. Deletes that reach the server are the exception and need the event loop
 * to run, which is what answered() waits for. Tests that count publications connect to the changed
 * signal after open(), so that the first load is not counted.
 */
#include "ContactsFixture.h"

#include "contacts/ContactsBloc.h"

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class ContactsBlocTest : public ContactsTest {
protected:
    // The bloc was built on *session, which the base teardown destroys, so it has to go first.
    void TearDown() override
    {
        bloc.reset();
        ContactsTest::TearDown();
    }
    // A second call replaces the bloc of the first. The load is complete on return, so callers may
    // read the columns at once.
    ContactsBloc &open()
    {
        bloc = std::make_unique<ContactsBloc>(ContactsServices{hub(), *session, [this](const QString &t) { toasts << t; }});
        bloc->add(ContactsLoadRequested{});
        return *bloc;
    }
    const ContactsState &state() const { return bloc->state(); }
    QStringList column(int index) const { return namesOf(state().columns[size_t(index)]); }
    // Waits for the server's answer of a delete.
    bool answered(int requests)
    {
        // The two waits run in order: the server's log must hold at least `requests` phone book
        // requests, then the bloc must have published beyond publishedBefore. The number is the
        // total since seedServer() cleared the log, not the requests of one delete. The caller
        // sets publishedBefore ahead of adding the event, as a value taken later could already
        // include the publication waited for.
        return QTest::qWaitFor([&] { return contactRequests().size() >= requests; }, kPatience)
            && QTest::qWaitFor([&] { return published > publishedBefore; }, kPatience);
    }

    std::unique_ptr<ContactsBloc> bloc;
    QStringList toasts;
    // Counts up only in tests that connect a lambda to BlocBase::changed themselves; elsewhere it
    // stays 0 and answered() would run into its time limit.
    int published = 0;
    int publishedBefore = 0;
};

} // namespace

TEST_F(ContactsBlocTest, EachColumnShowsItsRoleGroupAndTheSearchCoversNamesAndMobiles)
{
    // Code 3 has no column of its own and lists with the sellers in column 0, as code 7 lists in
    // column 3. The contact c-2 holds 1 and 6, so it stands in columns 0 and 2 at once.
    addContact(R"({"_id": "c-1", "name_family": "فروشنده قدیمی", "mobile_1": "09351110000", "type": [3]})");
    addContact(R"({"_id": "c-2", "name_family": "دو نقش", "mobile_1": "09350000000", "mobile_2": "09127654321", "type": [1, 6]})");
    addContact(R"({"_id": "c-3", "name_family": "خریدار", "mobile_1": "09120000009", "type": [7]})");
    addContact(R"({"_id": "c-4", "name_family": "نگهبان ساختمان", "phone_1": "0912", "type": [17]})");
    addContact(R"({"_id": "c-5", "name_family": "بی‌نام", "type": [18]})");
    open();
    EXPECT_EQ(state().status, ContactListStatus::open);
    EXPECT_EQ(state().pages, (std::vector<int>{1, 1, 1, 1, 1, 1}));
    ASSERT_TRUE(state().search);
    EXPECT_TRUE(state().search->text().isEmpty());
    struct Case {
        const char *search;
        std::array<QStringList, 6> columns;
    };
    const Case cases[] = {
        {"", {{{u8("دو نقش"), u8("فروشنده قدیمی")}, {}, {u8("دو نقش")}, {u8("خریدار")}, {u8("نگهبان ساختمان")}, {u8("بی‌نام")}}}},
        // Persian digits; the second mobile of c-2, the first of c-3; never a fixed line.
        {"۰۹۱۲", {{{u8("دو نقش")}, {}, {u8("دو نقش")}, {u8("خریدار")}, {}, {}}}},
        {"قدیمی", {{{u8("فروشنده قدیمی")}, {}, {}, {}, {}, {}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        bloc->add(ContactsSearchChanged{u8(c.search)});
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(column(i), c.columns[size_t(i)]) << "column " << i;
        // A search leaves the status that a load leaves, open; reading a further page or adding a
        // contact turns it to normal, as the other tests show.
        EXPECT_EQ(state().status, ContactListStatus::open);
    }
}

TEST_F(ContactsBlocTest, AColumnLoadsItsPagesWhileItIsScrolledNearItsEnd)
{
    // The names run from "seller 1000" to "seller 1119". All have four digits, so the order by
    // name is the order by number, and pages of 50 hold 50, 50 and 20 of them.
    addContacts(120, u"1"_s, u"seller"_s);
    addContact(R"({"_id": "c-tenant", "name_family": "tenant", "type": [6]})");
    open();
    struct Step {
        int extentAfter;
        size_t rows;
        int page;
        bool hasMore;
    };
    // The steps build on each other and must stay in this order. The limit lies between 300 and
    // 299. The third page brings 20 rows (100 + 20 = 120), and being short does not end the
    // column; it takes the empty fourth page to do that, and the page number still moves on to 4.
    const Step steps[] = {
        {300, 50, 1, true},  // far enough from the end: nothing is read
        {299, 100, 2, true},
        {0, 120, 3, true},
        {10, 120, 4, false}, // an empty page ends the column
        {0, 120, 4, false},  // after which scrolling asks for nothing
    };
    EXPECT_EQ(state().columns[0].size(), 50u);
    for (const Step &s : steps) {
        SCOPED_TRACE(s.extentAfter);
        bloc->columnScrolled(0, s.extentAfter);
        EXPECT_EQ(state().columns[0].size(), s.rows);
        EXPECT_EQ(state().pages[0], s.page);
        EXPECT_EQ(bloc->hasMore(0), s.hasMore);
    }
    EXPECT_EQ(column(0).front(), u"seller 1000"_s);
    EXPECT_EQ(column(0).back(), u"seller 1119"_s);
    EXPECT_EQ(state().status, ContactListStatus::normal);
    EXPECT_EQ(state().pages, (std::vector<int>{4, 1, 1, 1, 1, 1}));
    // Column 2 holds a single tenant, far less than a page, yet it still reports more, because no
    // empty page has been read for it.
    EXPECT_TRUE(bloc->hasMore(2)) << "the other columns keep theirs";

    // A search starts every column at its first page again; scrolling reads the next page of matches.
    bloc->add(ContactsSearchChanged{u"seller 10"_s});
    EXPECT_EQ(state().columns[0].size(), 50u);
    EXPECT_TRUE(bloc->hasMore(0));
    // The field gets the same words that the event carried, so that the page read by the scroll
    // continues the search whose first page is already shown.
    state().search->setText(u"seller 10"_s);
    bloc->columnScrolled(0, 0);
    EXPECT_EQ(state().columns[0].size(), 100u) << "seller 1000 … 1099 hold \"seller 10\"";
    EXPECT_TRUE(state().columns[2].empty());
    // A new load starts over without a search.
    const int loads = state().loads;
    bloc->add(ContactsLoadRequested{});
    EXPECT_EQ(state().loads, loads + 1);
    EXPECT_EQ(state().columns[0].size(), 50u);
    EXPECT_TRUE(state().search->text().isEmpty());
}

TEST_F(ContactsBlocTest, ANewContactGoesToTheEndOfTheOthersWhateverTheSearch)
{
    addContact(R"({"_id": "c-1", "name_family": "الف", "type": [18]})");
    open();
    bloc->add(ContactsSearchChanged{u8("الف")});
    // This contact is never stored, has no role and does not match the running search, yet it
    // lands in column 5. The event must therefore append what it is given, without a new read or a
    // check against the search.
    Contact made;
    made.id = 99;
    made.fullName = u8("ی");
    bloc->add(ContactAdded{made});
    EXPECT_EQ(column(5), (QStringList{u8("الف"), u8("ی")}));
    EXPECT_EQ(state().status, ContactListStatus::normal);
}

TEST_F(ContactsBlocTest, AnEditReplacesItsRowOnlyWhereTheRowStillHoldsIt)
{
    const Contact first = addContact(R"({"_id": "c-1", "name_family": "الف", "type": [1]})");
    const Contact second = addContact(R"({"_id": "c-2", "name_family": "ب", "type": [1]})");
    open();
    // The store changes behind the bloc's back: its row and `second` both keep the old name. When
    // the new name shows up in the last case, it can only have been read from the store.
    ServiceLocator::get<ContactRepository>(hub())->upsertFromJson(
        parseObject(R"({"_id": "c-2", "name_family": "ب تازه", "type": [1]})"));
    struct Case {
        const char *what;
        int row;
        qint64 roleCode;
        QStringList sellers;
    };
    // Row 0 holds the other contact, row 7 does not exist, and 3 is no column's own code although
    // row 1 would fit. The case that succeeds comes last, since the others expect the old name to
    // be still in place.
    const Case cases[] = {
        {"a stale row", 0, 1, {u8("الف"), u8("ب")}},
        {"a row past the end", 7, 1, {u8("الف"), u8("ب")}},
        {"a column code of none", 1, 3, {u8("الف"), u8("ب")}},
        {"its row", 1, 1, {u8("الف"), u8("ب تازه")}},
    };
    QObject::connect(bloc.get(), &BlocBase::changed, [this] { ++published; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = published;
        bloc->add(ContactUpdated{second, c.row, c.roleCode});
        EXPECT_EQ(column(0), c.sellers);
        EXPECT_EQ(published, before + 1) << "published all the same";
    }
    EXPECT_EQ(state().columns[0].front().id, first.id);
}

TEST_F(ContactsBlocTest, DeletingChecksTheFilesOfTheColumnsTrades)
{
    const Contact seller = addContact(R"({"_id": "c-s", "name_family": "فروشنده", "type": [1, 5]})");
    const Contact partner = addContact(R"({"_id": "c-p", "name_family": "شریک", "type": [1]})");
    const Contact archived = addContact(R"({"_id": "c-a", "name_family": "بایگانی", "type": [1]})");
    const Contact binned = addContact(R"({"_id": "c-b", "name_family": "سطل", "type": [1]})");
    const Contact guard = addContact(R"({"_id": "c-g", "name_family": "نگهبان", "type": [17]})");
    const Contact other = addContact(R"({"_id": "c-o", "name_family": "متفرقه", "type": [18]})");
    // Sent after the six contacts have been collected, because the server receives the list as it
    // stands now. It also empties the request log, so the counts below start from 0.
    seedServer();
    addFile(3, 50, [&](File &f) { f.customer.setTargetId(partner.id); });
    addFile(9, 50, [&](File &f) { f.customer.setTargetId(archived.id); });
    addFile(1, 50, [&](File &f) {
        f.customer.setTargetId(binned.id);
        f.recycleBin = true;
    });
    addFile(6, 50, [&](File &f) { f.guard.setTargetId(guard.id); });
    // A rent file of the seller does not keep it out of the sellers, nor a file it guards.
    addFile(2, 50, [&](File &f) { f.customer.setTargetId(seller.id); });
    addFile(1, 50, [&](File &f) { f.guard.setTargetId(seller.id); });
    // Files of the "other" never count.
    addFile(1, 50, [&](File &f) { f.customer.setTargetId(other.id); });
    open();
    QObject::connect(bloc.get(), &BlocBase::changed, [this] { ++published; });
    struct Case {
        const char *what;
        Contact contact;
        qint64 roleCode;
        bool sent;
    };
    // For a seller the trades 3 and 9 stop the delete, while 2 does not, and a file in the bin is
    // left out of the check. The partner, the archived seller and the guard are refused; the other
    // three go to the server. The seller stands last because the checks after the loop look at the
    // last request.
    const Case cases[] = {
        {"a partnership file", partner, 1, false},
        {"an archived sale", archived, 1, false},
        {"a guard of a rent file", guard, 17, false},
        {"files in the bin only", binned, 1, true},
        {"the others never check", other, 18, true},
        {"a seller with a rent file", seller, 1, true},
    };
    int requests = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        // The local name hides the column() helper inside the loop, so the names are read through
        // namesOf() here.
        const int column = columnOfRole(c.roleCode);
        const auto &rows = state().columns[size_t(column)];
        // The row is looked up by id anew for each case, because the list is sorted by name and an
        // earlier delete moves the rows behind it. A contact that is missing would give the row
        // count, one past the end.
        const int row = int(std::find_if(rows.begin(), rows.end(), [&](const Contact &k) { return k.id == c.contact.id; })
                            - rows.begin());
        publishedBefore = published;
        bloc->add(ContactDeleteRequested{c.contact, row, c.roleCode});
        if (!c.sent) {
            // The refusal is decided before add() returns, so the toast can be read without
            // waiting.
            EXPECT_EQ(toasts, QStringList{ContactsBloc::kHasFilesText.toString()});
            EXPECT_EQ(contactRequests().size(), requests);
            EXPECT_EQ(published, publishedBefore) << "nothing is published";
            EXPECT_TRUE(namesOf(state().columns[size_t(column)]).contains(c.contact.fullName.value()));
            continue;
        }
        // Grows with sent deletes only: it is still 0 after the three refusals, then 1, 2 and 3.
        ++requests;
        ASSERT_TRUE(answered(requests)) << contactRequests().join(u'\n').toStdString();
        EXPECT_TRUE(toasts.isEmpty());
        EXPECT_FALSE(namesOf(state().columns[size_t(column)]).contains(c.contact.fullName.value()));
    }
    // The seller keeps its buyer row and its buyer role.
    EXPECT_TRUE(column(3).contains(u8("فروشنده")));
    // Deleting from the column of role 1 takes that role out of [1, 5] and leaves the contact
    // stored with 5. The contact c-b had nothing but role 1, so it leaves the store with it.
    EXPECT_EQ(stored(u"c-s"_s)->typeList, QStringList{u"5"_s});
    EXPECT_FALSE(stored(u"c-b"_s));
    EXPECT_EQ(contactRequests().back(), uR"(DELETE contact/c-s {"type":1})"_s);
}

TEST_F(ContactsBlocTest, ADeleteWithAStaleRowChangesTheStoreButNotTheList)
{
    addContact(R"({"_id": "c-1", "name_family": "الف", "type": [18]})");
    const Contact second = addContact(R"({"_id": "c-2", "name_family": "ب", "type": [18]})");
    seedServer();
    open();
    QObject::connect(bloc.get(), &BlocBase::changed, [this] { ++published; });
    publishedBefore = published;
    // Row 0 holds c-1, not the contact being deleted, so no row may be taken out. The bloc has to
    // publish all the same, otherwise answered() would fail.
    bloc->add(ContactDeleteRequested{second, 0, 18});
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(column(5), (QStringList{u8("الف"), u8("ب")}));
    EXPECT_FALSE(stored(u"c-2"_s));

    // A failed call changes nothing and publishes nothing.
    ASSERT_TRUE(server.fail(boost::json::parse(R"({"path": "contact/c-1", "status": 500})")));
    const int before = published;
    // Here the row does match its contact, so the row staying in place is due to the failed call
    // and not to a stale position.
    bloc->add(ContactDeleteRequested{*stored(u"c-1"_s), 0, 18});
    // A failure publishes nothing that could be waited for; the message the session reports is the
    // sign that the call has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, kPatience));
    EXPECT_EQ(published, before);
    EXPECT_TRUE(stored(u"c-1"_s));
    EXPECT_EQ(column(5).size(), 2);
}

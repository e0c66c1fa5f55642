/*
 * Checks the sheet that shows a file's owner, tenant and guard with their phone numbers. A test
 * describes the people it wants, open() builds a file from that, shows the sheet on the test
 * window and waits until it has slid in, and the test then reads the view or switches tabs. The
 * open sheet is held in one shared pointer, so a test that opens a second sheet deletes the first
 * one before that. Time moves on the fixture's test clock, which is why animations are stepped by
 * hand.
 */
#include "FilePartsFixture.h"

#include "common/controls/Buttons.h"
#include "common/messages/AppToast.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "files/details/FilePeopleSheet.h"
#include "files/details/VisitHoursEditor.h"
#include "repositories/UserRepository.h"
#include "store/entities/Contact.h"
#include "store/entities/Tenant.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Used both in the tenant record and, through formatJalaliDate, in the expected text, so the two
// sides can't drift apart.
constexpr qint64 kDueDate = 1735677000000;

// The defaults describe a file with a customer and nobody else. A test names the fields that
// differ, as in {.tenant = true, .dueDate = 0}; designated initializers must keep the order of
// declaration, so reordering the fields breaks those calls.
struct People {
    bool tenant = false;
    bool guard = false;
    bool customer = true;
    bool visit = false;
    qint64 trade = 1;
    qint64 dueDate = kDueDate;
};

FileViewModel fileWith(const People &people)
{
    // Relations are set only for the flags that are on. The others keep an unset target, which is
    // the state the tests for a missing customer or visit record rely on.
    File file;
    file.tradeType = people.trade;
    if (people.customer) {
        Contact owner;
        owner.fullName = u"مهدی رضایی"_s;
        owner.mobile = u"09121112233"_s;
        owner.mobile2 = u"09124445566"_s;
        owner.phone = u"02188776655"_s;
        owner.phone2 = u"02122334455"_s;
        file.customer.setTarget(owner);
    }
    // The flag sets the condition toggle and the tenant record together, so no test here has one
    // without the other.
    if (people.tenant) {
        file.toggles = QStringList{u"condition.701"_s};
        Tenant tenant;
        tenant.name = u"نرگس احمدی"_s;
        tenant.phone = u"09350001122"_s;
        tenant.rent = 25000000;
        tenant.mortgage = 1500000000;
        tenant.dueDate = people.dueDate;
        file.tenant.setTarget(tenant);
    }
    if (people.guard) {
        Contact guard;
        guard.fullName = u"علی نگهبان"_s;
        guard.mobile = u"09187776655"_s;
        file.guard.setTarget(guard);
    }
    if (people.visit) {
        Visit visit;
        // Adds up to 6, the value the visit hours dialog must report unchanged.
        visit.days = 2 + 4;
        visit.morningFrom = u"09:00"_s;
        visit.morningTo = u"11:00"_s;
        file.visit.setTarget(visit);
    }
    return FileViewModel(std::move(file));
}

class FilePeopleSheetTest : public FilePartsTest {
protected:
    AccessRights rightsOf(const User &user) { return AccessRights(user, repo<UserRepository>()); }
    // Without a user the sheet opens with the rights of the agency's owner. The returned view
    // belongs to the route, so it must not be used after the route is deleted.
    FilePeopleSheetView *open(const People &people, const User *user = nullptr)
    {
        route = showFilePeopleSheet(fileWith(people), rightsOf(user ? *user : owner), &window);
        // A failed wait ends settle() alone; the test itself goes on and has the failure recorded.
        settle(route);
        return route->view();
    }
    static QStringList numbers(const FilePeopleSheetView *view)
    {
        QStringList out;
        for (const PeopleNumberCell *cell : view->numberCells())
            out.append(cell->number());
        return out;
    }
    // Turns null by itself once the route is destroyed. Calling open() again overwrites it, and
    // the handle to a sheet still showing would be lost.
    QPointer<FilePeopleSheetRoute> route;
};

TEST_F(FilePeopleSheetTest, WithoutTheRightOnlyTheRefusalShows)
{
    // Runs with a bare file and with a full one, so the refusal is shown to depend on the right
    // and not on what the file holds.
    for (const People &people : {People{}, People{.tenant = true, .guard = true, .visit = true}}) {
        SCOPED_TRACE(people.tenant);
        FilePeopleSheetView *view = open(people, &agent);
        EXPECT_FALSE(view->sheet().canSeeContacts);
        ASSERT_TRUE(view->refusalText());
        EXPECT_EQ(view->refusalText()->text(), FilePeopleSheet::kRefusalText.toString());
        EXPECT_FALSE(view->nameText());
        EXPECT_FALSE(view->tabBar());
        EXPECT_FALSE(view->visitButton());
        EXPECT_TRUE(view->numberCells().isEmpty());
        // The sheet's data must be empty too: it is not enough that the view hides the name and
        // the amounts.
        EXPECT_TRUE(view->sheet().name.isEmpty());
        EXPECT_TRUE(view->sheet().mortgage.isEmpty());
        delete route;
    }
}

TEST_F(FilePeopleSheetTest, TheTabsFollowTenantAndGuard)
{
    struct Case {
        bool tenant;
        bool guard;
        QList<int> tabs;
    };
    // The numbers name persons, not positions: with a guard and no tenant the list is 0, 2. An
    // owner alone gives an empty list rather than {0}, and then there is no tab bar.
    const Case cases[] = {{false, false, {}}, {false, true, {0, 2}}, {true, false, {0, 1}}, {true, true, {0, 1, 2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.tenant) + std::to_string(c.guard));
        FilePeopleSheetView *view = open({.tenant = c.tenant, .guard = c.guard});
        EXPECT_EQ(view->sheet().tabs(), c.tabs);
        if (c.tabs.isEmpty()) {
            EXPECT_FALSE(view->tabBar());
        } else {
            ASSERT_TRUE(view->tabBar());
            QList<int> shown;
            for (const auto &tab : view->tabBar()->tabs())
                shown.append(tab.person);
            EXPECT_EQ(shown, c.tabs);
        }
        delete route;
    }
}

TEST_F(FilePeopleSheetTest, TheFirstTabNamesTheApplicantOfARequest)
{
    const std::pair<qint64, const char *> cases[] = {{1, "مالک"},    {4, "مالک"},    {5, "متقاضی"}, {9, "مالک"},
                                                      {12, "مالک"},  {13, "متقاضی"}, {16, "متقاضی"}};
    for (const auto &[trade, label] : cases) {
        SCOPED_TRACE(trade);
        // The guard is there to bring up a tab bar, since a file with just an owner has none to
        // read a label from.
        FilePeopleSheetView *view = open({.guard = true, .trade = trade});
        ASSERT_TRUE(view->tabBar());
        EXPECT_EQ(view->tabBar()->tabs().first().label, QString::fromUtf8(label));
        delete route;
    }
}

TEST_F(FilePeopleSheetTest, EachPersonShowsTheirNumbers)
{
    FilePeopleSheetView *view = open({.tenant = true, .guard = true});
    EXPECT_EQ(view->nameText()->text(), u"مهدی رضایی"_s);
    // The order matters: both mobiles come before both landlines.
    EXPECT_EQ(numbers(view), QStringList({u"09121112233"_s, u"09124445566"_s, u"02188776655"_s, u"02122334455"_s}));

    view->tabBar()->choose(FilePeopleSheet::tenant);
    EXPECT_EQ(view->nameText()->text(), u"نرگس احمدی"_s);
    EXPECT_EQ(numbers(view), QStringList({u"09350001122"_s}));
    // Labels and values alternate, so the amounts sit at indexes 1 and 3 and the date at 5.
    EXPECT_EQ(view->tenantTexts(), QStringList({u"مبلغ رهن"_s, u"1,500,000,000"_s, u"مبلغ اجاره"_s, u"25,000,000"_s,
                                                u"تاریخ تخلیه"_s, formatJalaliDate(kDueDate)}));
    // The expected date above comes from the same function, so an empty result on both sides would
    // pass unnoticed without this check.
    EXPECT_FALSE(formatJalaliDate(kDueDate).isEmpty());

    view->tabBar()->choose(FilePeopleSheet::guard);
    EXPECT_EQ(view->nameText()->text(), u"علی نگهبان"_s);
    EXPECT_EQ(numbers(view), QStringList({u"09187776655"_s}));
    EXPECT_TRUE(view->tenantTexts().isEmpty());

    view->tabBar()->choose(FilePeopleSheet::owner);
    EXPECT_EQ(numbers(view).size(), 4);
}

TEST_F(FilePeopleSheetTest, ATenantWithoutAVacateDateShowsNone)
{
    FilePeopleSheetView *view = open({.tenant = true, .dueDate = 0});
    view->tabBar()->choose(FilePeopleSheet::tenant);
    EXPECT_EQ(view->sheet().vacateDate, QString());
    // Index 5 is the value after the date label.
    EXPECT_EQ(view->tenantTexts().value(5), QString());
}

TEST_F(FilePeopleSheetTest, WithoutACustomerTheCellsAreEmptyAndStillCopy)
{
    FilePeopleSheetView *view = open({.customer = false});
    EXPECT_EQ(view->nameText()->text(), QString());
    EXPECT_EQ(numbers(view), QStringList({{}, {}, {}, {}}));
    // Puts a known text on the clipboard first, so that copying an empty number is seen to replace
    // it.
    QGuiApplication::clipboard()->setText(u"پیشین"_s);
    QTest::mouseClick(view->numberCells().at(2), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    const auto toasts = window.findChildren<ToastEntry *>();
    ASSERT_EQ(toasts.size(), 1);
    // The text starts with a space because the number before it is empty.
    EXPECT_EQ(toasts[0]->toast().text, u" کپی شد."_s);
}

TEST_F(FilePeopleSheetTest, ANumberCopiesWithTheToast)
{
    FilePeopleSheetView *view = open({.guard = true});
    view->tabBar()->choose(FilePeopleSheet::guard);
    QTest::mouseClick(view->numberCells().at(0), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"09187776655"_s);
    EXPECT_EQ(window.findChildren<ToastEntry *>().size(), 1);
}

TEST_F(FilePeopleSheetTest, VisitHoursOnlyOnTheFirstTabAndOnlyWithARecord)
{
    FilePeopleSheetView *without = open({.tenant = true});
    EXPECT_FALSE(without->visitButton());
    delete route;

    FilePeopleSheetView *view = open({.tenant = true, .visit = true});
    ASSERT_TRUE(view->visitButton());
    view->tabBar()->choose(FilePeopleSheet::tenant);
    EXPECT_FALSE(view->visitButton());
    view->tabBar()->choose(FilePeopleSheet::owner);
    ASSERT_TRUE(view->visitButton());

    // The dialog opens above the sheet, so it is found as the topmost route and has to settle
    // before its parts are clicked.
    QTest::mouseClick(view->visitButton(), Qt::LeftButton);
    auto *dialog = qobject_cast<AppDialog *>(topRoute());
    ASSERT_TRUE(dialog);
    settle(dialog);
    auto *editor = dialog->findChild<VisitHoursEditorView *>();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->submitButton());
    EXPECT_EQ(editor->hours().days, 6);
    EXPECT_EQ(editor->morningBox()->text(), u"از 09:00 تا 11:00"_s);
    // The editor is read-only here: it has no submit button, and a click on a day leaves the sum
    // at 6.
    QTest::mouseClick(editor->dayChips().at(0), Qt::LeftButton);
    EXPECT_EQ(editor->hours().days, 6);
}

TEST_F(FilePeopleSheetTest, ItsSizeAndTabMoveOverTime)
{
    FilePeopleSheetView *view = open({.tenant = true, .guard = true});
    EXPECT_LE(view->width(), FilePeopleSheetView::kMaxWidth);
    const int before = view->height();
    view->tabBar()->choose(FilePeopleSheet::guard);
    // Right after the choice nothing has moved yet; both the height and the indicator change only
    // as the clock advances.
    EXPECT_EQ(view->height(), before);
    EXPECT_EQ(view->tabBar()->indicatorPosition(), 0);
    // The extra 16 ms carry the clock past the end of the slide, so the indicator rests on 2, the
    // guard.
    clock.advance(PeopleTabBar::kSlideMs + 16);
    EXPECT_EQ(view->tabBar()->indicatorPosition(), 2);
    clock.advance(FilePeopleSheetView::kResizeMs);
    // The guard has one number against the owner's four, so the sheet ends up lower.
    EXPECT_LT(view->height(), before);
    EXPECT_EQ(view->height(), view->sizeHint().height());
}

TEST_F(FilePeopleSheetTest, Pictures)
{
    inBothAppearances([&] {
        FilePeopleSheetView *view = open({.tenant = true, .guard = true, .visit = true});
        save(&window, u"people_owner"_s);
        view->tabBar()->choose(FilePeopleSheet::tenant);
        clock.advance(FilePeopleSheetView::kResizeMs + 32);
        save(&window, u"people_tenant"_s);
        // Clears the window before the refused sheet opens. The delete at the end does the same
        // for the dark pass, which reuses this window.
        delete route;
        open({.tenant = true}, &agent);
        save(&window, u"people_refused"_s);
        delete route;
    });
}

} // namespace

/*
 * Checks the menu of a file in four steps: which entries it gets, what they are called, where it
 * stands and what choosing one does. Entries are built from the conditions of the list, the file
 * and the rights of the user, without a widget. The geometry is worked out from the number of
 * entries, the window and the item. The popup then shows the entries over an item, hands the
 * chosen key to a callback and closes. The last test goes through openFileMenu, which decides
 * between menu, question and nothing.
 */
#include "FileActionsFixture.h"

#include "common/icons/AppIcon.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "files/actions/FileItemPopup.h"
#include "files/actions/FileMenuEntries.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QVBoxLayout>

namespace dv::test {

using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the order of the entries, so comparing the lists also checks the order in the menu.
QStringList keysOf(const std::vector<FileMenuEntry> &entries)
{
    QStringList keys;
    for (const auto &entry : entries)
        keys.append(entry.key);
    return keys;
}

// The pointer leads into the given vector and holds only as long as that vector lives and isn't
// changed. It is null when no entry has the key.
const FileMenuEntry *entryOf(const std::vector<FileMenuEntry> &entries, const QString &key)
{
    for (const auto &entry : entries) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

} // namespace

class FileMenuTest : public FileActionsTest {
protected:
    // agentBare and agentOwnFile are the same user; what differs is the file, which the case
    // assigns to him. nobody stands for missing rights.
    enum class Who { owner, viceManager, agentBare, agentWithRights, agentOwnFile, nobody };

    User userFor(Who who)
    {
        switch (who) {
        case Who::owner:
            return owner;
        case Who::viceManager:
            return viceManager;
        case Who::agentBare:
            return agent;
        case Who::agentWithRights:
            // Edit and remove are bits joined into one number. This agent has both, while the
            // plain agent has neither.
            return makeUser("a-nima", "نیما رحیمی", UserType::agent, &owner, AgentType::agent,
                            qint64(AgentAccess::edit) | qint64(AgentAccess::remove));
        case Who::agentOwnFile:
            return agent;
        case Who::nobody:
            return User{};
        }
        return {};
    }

    // A file laid on the window, as the list draws one.
    QWidget *itemAt(QRect box)
    {
        // A child of the window, which owns it; its geometry is in the window's coordinates, the
        // ones the menu is placed in.
        auto *item = new QWidget(&window);
        item->setGeometry(box);
        item->setAutoFillBackground(true);
        QPalette palette = item->palette();
        palette.setColor(QPalette::Window, QColor(0xE3F2FD));
        item->setPalette(palette);
        auto *column = new QVBoxLayout(item);
        column->addWidget(new AppText(u"آپارتمان ۱۲۰ متری - سعادت آباد"_s, {}, item));
        item->show();
        return item;
    }
};

TEST_F(FileMenuTest, EntriesFollowTheRoleTheListAndTheFile)
{
    // One list, file and user with the keys expected from top to bottom. An empty change leaves
    // the file as addFile makes it, and empty keys mean that the menu has no entries.
    struct Case {
        const char *name;
        Who who;
        FileMenuConditions list;
        qint64 trade;
        std::function<void(File &)> change;
        std::vector<const char *> keys;
    };
    const FileMenuConditions binder{.isBinderList = true};
    const FileMenuConditions filtered{};
    const FileMenuConditions binModeBinder{.isBinderList = true, .binMode = true};
    const FileMenuConditions channelList{.channelList = true};
    const FileMenuConditions matchList{.matchList = true};
    const FileMenuConditions archiveDates{.canSetArchiveDate = true};
    const auto inBin = [](File &f) { f.recycleBin = true; };
    // Reading cases against each other gives the rules. The agent with rights gains edit, delete,
    // archive and hashtag over the plain one. On his own file he has them without those rights,
    // and the public link too. A live file has "select" in a binder list, a bin file only in bin
    // mode. Without the delete right "deleteForever" is missing, though restore stays.
    const std::vector<Case> cases = {
        {"owner, live offer in a binder", Who::owner, binder, 1, {},
         {"select", "copy", "pin", "edit", "delete", "archive", "hashtag", "match", "send", "file_log", "share_to_public"}},
        {"vice-manager: no send", Who::viceManager, binder, 1, {},
         {"select", "copy", "pin", "edit", "delete", "archive", "hashtag", "match", "file_log", "share_to_public"}},
        {"agent without rights", Who::agentBare, binder, 1, {}, {"select", "copy", "pin", "match"}},
        {"agent with the edit and delete rights", Who::agentWithRights, binder, 1, {},
         {"select", "copy", "pin", "edit", "delete", "archive", "hashtag", "match"}},
        {"agent on his own file", Who::agentOwnFile, filtered, 2,
         [this](File &f) { f.agent.setTargetId(agent.id); },
         {"copy", "pin", "edit", "delete", "archive", "hashtag", "match", "share_to_public"}},
        {"bin file outside bin mode", Who::owner, binder, 1, inBin, {"deleteForever", "restore", "file_log"}},
        {"bin file in bin mode", Who::owner, binModeBinder, 1, inBin,
         {"select", "deleteForever", "restore", "deleteEmpty", "file_log"}},
        {"bin file, agent without the delete right: no delete for ever", Who::agentBare, binModeBinder, 1, inBin,
         {"select", "restore", "deleteEmpty"}},
        {"bin file in a channel list: no history", Who::owner, channelList, 1, inBin, {"deleteForever", "restore"}},
        {"archived file with archive dates", Who::owner, archiveDates, 10, {},
         {"copy", "pin", "edit", "delete", "archive", "archive_date", "hashtag", "file_log"}},
        {"channel list, published file", Who::owner, channelList, 2,
         [](File &f) { f.adStatus = AdStatus::published; },
         {"pin", "edit", "archive", "remove_public_ad", "file_preview"}},
        {"request in a match list", Who::owner, matchList, 6, {},
         {"copy", "pin", "edit", "delete", "archive", "hashtag", "send", "file_log"}},
        {"draft offer", Who::owner, binder, 3, [](File &f) { f.draft = true; },
         {"select", "copy", "pin", "edit", "delete", "archive", "hashtag", "match", "send", "file_log", "share_to_public"}},
        {"another account's file", Who::owner, binder, 1,
         [this](File &f) {
             // The other account is made while the file is being built, so its id exists when the
             // file is given to it. Even the owner gets no entries for such a file.
             const User other = makeUser("u-other", "املاک دیگر", UserType::user);
             f.user.setTargetId(other.id);
         },
         {}},
        {"nobody signed in", Who::nobody, binder, 1, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const File file = addFile(c.trade, 1, c.change);
        const User user = userFor(c.who);
        // Nobody signed in is passed as no rights at all, not as the rights of an empty user.
        const auto rights = c.who == Who::nobody ? std::optional<AccessRights>() : rightsOf(user);
        const auto entries = buildMenuEntries(c.list, FileViewModel(file), rights);
        QStringList expected;
        for (const char *key : c.keys)
            expected.append(QString::fromUtf8(key));
        EXPECT_EQ(keysOf(entries), expected);
        // Looks the icon up by name as well, since a misspelt name would pass the comparison of
        // keys.
        for (const auto &entry : entries)
            EXPECT_FALSE(AppIcon::mdi(entry.icon).isNull()) << entry.icon.toStdString();
    }
}

TEST_F(FileMenuTest, TitlesAndIconsFollowTheFilesState)
{
    const auto rights = rightsOf(owner);
    const FileMenuConditions binder{.isBinderList = true};
    const auto offer = buildMenuEntries(binder, FileViewModel(addFile(1, 1)), rights);
    EXPECT_EQ(entryOf(offer, u"match"_s)->title, u"متقاضیان مرتبط"_s);
    EXPECT_EQ(entryOf(offer, u"match"_s)->icon, u"accountBox"_s);
    EXPECT_EQ(entryOf(offer, u"pin"_s)->title, u"سنجاق"_s);
    EXPECT_EQ(entryOf(offer, u"archive"_s)->icon, u"archiveArrowDown"_s);
    EXPECT_EQ(entryOf(offer, u"share_to_public"_s)->title, u"لینک عمومی"_s);

    // An offer (trade 1) looks for applicants, a request (trade 5) for files, so the same key has
    // another title and icon.
    const auto request = buildMenuEntries(binder, FileViewModel(addFile(5, 1)), rights);
    EXPECT_EQ(entryOf(request, u"match"_s)->title, u"فایل های مرتبط"_s);
    EXPECT_EQ(entryOf(request, u"match"_s)->icon, u"attachment"_s);

    // The pin list holds user ids. The owner's is in it, so the entry now offers to take the pin
    // off.
    const auto pinned = buildMenuEntries(binder, FileViewModel(addFile(1, 1, [](File &f) {
        f.pin = QStringList{u"u-aftab"_s};
    })), rights);
    EXPECT_EQ(entryOf(pinned, u"pin"_s)->title, u"برداشتن سنجاق"_s);
    EXPECT_EQ(entryOf(pinned, u"pin"_s)->icon, u"pinOff"_s);

    // With trade 9 the file is archived already, and the same "archive" key moves it back.
    const auto archived = buildMenuEntries(binder, FileViewModel(addFile(9, 1)), rights);
    EXPECT_EQ(entryOf(archived, u"archive"_s)->title, u"انتقال به دراونل اصلی"_s);
    EXPECT_EQ(entryOf(archived, u"archive"_s)->icon, u"archiveArrowUp"_s);

    const auto bin = buildMenuEntries({.binMode = true}, FileViewModel(addFile(1, 1, [](File &f) {
        f.recycleBin = true;
    })), rights);
    EXPECT_EQ(entryOf(bin, u"deleteEmpty"_s)->title, u"خالی کردن سطل "_s);
    EXPECT_EQ(entryOf(bin, u"restore"_s)->icon, u"deleteRestore"_s);

    const auto status = matchStatusEntries();
    EXPECT_EQ(keysOf(status), (QStringList{u"view"_s, u"notSuitable"_s, u"visited"_s, u"partPaid"_s}));
}

TEST_F(FileMenuTest, MenuGeometryKeepsTheMenuInTheWindow)
{
    struct Case {
        const char *name;
        int entries;
        QSizeF window;
        QRectF item;
        double height;
        double left;
        double top;
    };
    // An entry counts 49.5 and the menu is 180 wide. It stands 2 from the item (500 - 182 = 318,
    // or 400 + 2 = 402) and starts 3 below the item's top. Ten entries end at 103 + 495 = 598 and
    // fit in 600. Six at an item from 400 to 550 don't, so they end on its bottom: 550 - 297 =
    // 253. Twelve would need 594 and are held to 600 - 65 = 535.
    const std::vector<Case> cases = {
        {"ten entries fit", 10, {1000, 600}, {500, 100, 300, 120}, 495, 318, 103},
        {"twelve entries: the window's height less 65", 12, {1000, 600}, {500, 100, 300, 120}, 535, 318, 50},
        {"no room on the left: right of the item", 4, {1000, 600}, {100, 100, 300, 120}, 198, 402, 103},
        {"far right: left of the item", 4, {2000, 600}, {1900, 100, 80, 120}, 198, 1718, 103},
        {"no room either side: 5 from the right edge", 4, {500, 600}, {100, 100, 300, 120}, 198, 315, 103},
        {"wider than the window: 5 from the left", 4, {300, 600}, {100, 100, 300, 120}, 198, 5, 103},
        {"near the top: the bottom rule, at least 50", 4, {1000, 600}, {500, 30, 300, 120}, 198, 318, 50},
        {"near the bottom: bottom on the item's bottom", 6, {1000, 600}, {500, 400, 300, 150}, 297, 318, 253},
        {"below the window: 5 above its bottom", 6, {1000, 600}, {500, 500, 300, 150}, 297, 318, 298},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto g = FileMenuGeometry::of(c.entries, c.window, c.item);
        EXPECT_DOUBLE_EQ(g.menuHeight, c.height);
        EXPECT_DOUBLE_EQ(g.left, c.left);
        EXPECT_DOUBLE_EQ(g.top, c.top);
    }
    // The row of labels lies above the menu: it starts 45 above the menu's top of 103 and is 40
    // high, which leaves a gap of 5. This is why the top never goes below 50.
    EXPECT_EQ(FileMenuGeometry::of(4, {1000, 600}, {500, 100, 300, 120}).labelRow(), QRectF(318, 58, 180, 40));
}

TEST_F(FileMenuTest, ChoosingAnEntryOrADotClosesAndHandsOnItsKey)
{
    window.resize(1000, 700);
    QWidget *item = itemAt({500, 150, 300, 120});
    FileItemPopup popup(item);
    QStringList chosen;
    const auto entries = buildMenuEntries({.isBinderList = true}, FileViewModel(addFile(1, 1)), rightsOf(owner));
    inBothAppearances([&] {
        popup.open(item, entries, 3, [&](const QString &key) { chosen.append(key); });
        ASSERT_TRUE(popup.isOpen());
        // Goes past the fade and both scale steps, so the picture shows the menu at rest.
        clock.advance(FileItemPopup::kFadeMs + 2 * FileItemPopup::kScaleStepMs + 32);
        EXPECT_DOUBLE_EQ(popup.opacity(), 1.0);
        save(&window, u"file_menu"_s);
        popup.choose(0);
        // The clock isn't moved in between: a choice closes the popup at once, without fading.
        EXPECT_FALSE(popup.isOpen());
    });
    // One "select" for each appearance, since the block above ran twice.
    EXPECT_EQ(chosen, (QStringList{u"select"_s, u"select"_s}));

    // A tap on a row and on a dot: the dots read 1 to 6 from the left.
    popup.open(item, entries, 3, [&](const QString &key) { chosen.append(key); });
    clock.advance(FileItemPopup::kFadeMs + 2 * FileItemPopup::kScaleStepMs + 32);
    QWidget *overlay = popup.overlay();
    ASSERT_NE(overlay, nullptr);
    QWidget *dot = overlay->findChild<QWidget *>(u"label_5"_s);
    ASSERT_NE(dot, nullptr);
    // The dots keep the order from left to right although the texts run from right to left.
    EXPECT_LT(overlay->findChild<QWidget *>(u"label_1"_s)->x(), dot->x());
    QTest::mouseClick(static_cast<QAbstractButton *>(dot), Qt::LeftButton);
    EXPECT_EQ(chosen.last(), u"label_5"_s);
    EXPECT_FALSE(popup.isOpen());

    // The menu without a label row (the match-status menu).
    popup.open(item, matchStatusEntries(), -1, [&](const QString &key) { chosen.append(key); });
    clock.advance(FileItemPopup::kFadeMs + 2 * FileItemPopup::kScaleStepMs + 32);
    // The -1 passed as the label leaves out the row of dots altogether.
    EXPECT_EQ(popup.overlay()->findChild<QWidget *>(u"label_1"_s), nullptr);
    QWidget *menu = popup.overlay()->findChild<QWidget *>(u"fileMenu"_s);
    ASSERT_NE(menu, nullptr);
    // The popup uses the geometry tested above: 500 - 182 = 318, 150 + 3 = 153, and four entries
    // of 49.5 make 198.
    EXPECT_EQ(menu->geometry(), QRect(318, 153, 180, 198));
    QAbstractButton *visited = buttonNamed(menu, u"بازدید شد"_s);
    ASSERT_NE(visited, nullptr);
    QTest::mouseClick(visited, Qt::LeftButton);
    EXPECT_EQ(chosen.last(), u"visited"_s);
}

TEST_F(FileMenuTest, ALongTitleGoesOnInASecondLineInsteadOfBeingCut)
{
    window.resize(1000, 700);
    QWidget *item = itemAt({500, 150, 300, 120});
    FileItemPopup popup(item);
    // An archived file's menu holds "انتقال به دراونل اصلی", wider than the menu's 130 for text.
    const auto entries = buildMenuEntries({.isBinderList = true}, FileViewModel(addFile(9, 1)), rightsOf(owner));
    popup.open(item, entries, 3, [](const QString &) {});
    clock.advance(FileItemPopup::kFadeMs + 2 * FileItemPopup::kScaleStepMs + 32);
    QWidget *menu = popup.overlay()->findChild<QWidget *>(u"fileMenu"_s);
    ASSERT_NE(menu, nullptr);
    const QFontMetricsF metrics(appFont(kAppTextSize));
    // The row keeps 60 of the menu's width for what isn't text, and the same width decides here
    // whether a title has to wrap.
    const double textWidth = FileMenuGeometry::kMenuWidth - 60;
    // Guards the loop: if the font made all titles fit, the branch for long ones would never run
    // and the test would prove nothing.
    bool sawLong = false;
    for (const FileMenuEntry &entry : entries) {
        SCOPED_TRACE(entry.title.toStdString());
        QAbstractButton *row = buttonNamed(menu, entry.title);
        ASSERT_NE(row, nullptr);
        // Measures the title wrapped to that width; the height of 1000 is only room enough for any
        // number of lines. The row needs 24 more than the text.
        const double wrapped = metrics.boundingRect(QRectF(0, 0, textWidth, 1000), Qt::TextWordWrap, entry.title).height();
        if (metrics.horizontalAdvance(entry.title) > textWidth) {
            EXPECT_GE(row->height(), wrapped + 24) << "the whole title has room";
            sawLong = true;
            EXPECT_GT(row->height(), 49);
        } else {
            EXPECT_EQ(row->height(), 49) << "a short title keeps one line";
        }
    }
    EXPECT_TRUE(sawLong);
    popup.choose(0);
}

TEST_F(FileMenuTest, ATapOutsideFadesThePopupOutAndTheNextOpeningFadesIn)
{
    window.resize(1000, 700);
    QWidget *item = itemAt({500, 150, 300, 120});
    FileItemPopup popup(item);
    QStringList chosen;
    const auto entries = matchStatusEntries();
    popup.open(item, entries, 0, [&](const QString &key) { chosen.append(key); });
    clock.advance(FileItemPopup::kFadeMs + 32);
    // A press inside the label bar, between its dots, keeps the popup open.
    QWidget *bar = popup.overlay()->findChild<QWidget *>(u"label_1"_s)->parentWidget();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(2, 2));
    // A full fade time passes, so a fade started by that press would show in the opacity.
    clock.advance(FileItemPopup::kFadeMs);
    EXPECT_DOUBLE_EQ(popup.opacity(), 1.0);
    // A point near the window's lower left corner, clear of both the menu and the item.
    QTest::mouseClick(popup.overlay(), Qt::LeftButton, {}, QPoint(20, 650));
    clock.advance(FileItemPopup::kFadeMs / 2);
    // Halfway through the fade the popup still counts as open; it closes when the fade has ended,
    // and no key is handed on.
    EXPECT_TRUE(popup.isOpen());
    EXPECT_LT(popup.opacity(), 1.0);
    clock.advance(FileItemPopup::kFadeMs);
    EXPECT_FALSE(popup.isOpen());
    EXPECT_TRUE(chosen.isEmpty());
    // Faded out: the next opening fades in again.
    popup.open(item, entries, 0, [&](const QString &key) { chosen.append(key); });
    EXPECT_LT(popup.opacity(), 0.5);
    clock.advance(FileItemPopup::kFadeMs + 32);
    // Index 1 of the status entries is "notSuitable", the only key this test may collect.
    popup.choose(1);
    // Closed by a choice: the next opening stands at full opacity at once.
    popup.open(item, entries, 0, [&](const QString &key) { chosen.append(key); });
    EXPECT_DOUBLE_EQ(popup.opacity(), 1.0);
    EXPECT_EQ(chosen, QStringList{u"notSuitable"_s});
}

TEST_F(FileMenuTest, ARightClickOnADraftAsksToDeleteItForEver)
{
    signIn(owner);
    QWidget *item = itemAt({500, 150, 300, 120});
    FileItemPopup popup(item);
    // The first file is a draft. The second has user id 0, which means no user, and a server id to
    // recognise it by in the event.
    auto state = listOf(owner, {FileViewModel(addFile(1, 1, [](File &f) { f.draft = true; })),
                                FileViewModel(addFile(1, 1, [](File &f) {
                                    f.user.setTargetId(0);
                                    f.serverId = u"f-2"_s;
                                }))});
    // For a draft the question comes in place of the menu, so the popup stays closed.
    openFileMenu(popup, item, state, 0, services());
    EXPECT_FALSE(popup.isOpen());
    auto *question = sheet();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->sheet().message, u"بعد از حذف فایل قادر به بازگردانی آن نخواهید بود!"_s);
    press(question, 0);
    // The first button confirms, and the deletion goes out as its own event, not as a general file
    // action.
    ASSERT_EQ(recorder.sent<DeleteFileEvent>().size(), 1u);
    EXPECT_TRUE(recorder.sent<FileActionEvent>().empty());

    // A file without a user counts as the signed-in user's: its menu opens, and a
    // choice runs the dispatcher.
    openFileMenu(popup, item, state, 1, services());
    ASSERT_TRUE(popup.isOpen());
    popup.choose(0);
    ASSERT_EQ(recorder.sent<SelectFileEvent>().size(), 1u);
    // The event carries both the place in the list and the server id, so the test can tell that
    // the second file was meant.
    EXPECT_EQ(recorder.sent<SelectFileEvent>()[0].index, 1);
    EXPECT_EQ(recorder.sent<SelectFileEvent>()[0].fileId, u"f-2"_s);

    // Another account's file opens nothing.
    state.files.push_back(FileViewModel(addFile(1, 1, [this](File &f) {
        f.user.setTargetId(makeUser("u-other", "املاک دیگر", UserType::user).id);
    })));
    openFileMenu(popup, item, state, 2, services());
    EXPECT_FALSE(popup.isOpen());
    // Neither a menu nor a question: the sheet from the draft is gone as well, so no route may be
    // left on top.
    EXPECT_EQ(topRoute(), nullptr);
}

} // namespace dv::test

/*
 * Checks the label and hashtag parts of the file form, from the widgets down to the stored rows.
 * Widget tests click real buttons, then read both the widget and the events that a RecordingForm
 * collected. The card tests add a local server and an ApiSession, so a new hashtag travels from
 * the picker through HashtagService to the server and back into the repository, the form and the
 * card's chips. Animations follow the fixture's clock, which a test moves by hand, while server
 * replies are awaited in real time. The last tests use no widgets and check how a file's hashtag
 * names and ids are rewritten.
 */
#include "FilePartsFixture.h"
#include "LocalServer.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "common/controls/Indicators.h"
#include "files/form/FileHashtagsCard.h"
#include "files/form/FileLabelRow.h"
#include "files/form/HashtagMultiPicker.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/FileRepository.h"
#include "repositories/HashtagRepository.h"
#include "server/ApiSession.h"
#include "server/RealtimeChannel.h"
#include "services/files/FileService.h"
#include "services/files/LabelColor.h"
#include "services/hashtags/HashtagService.h"

#include <boost/json/serialize.hpp>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

TEST(LabelColor, EachLabelHasItsColour)
{
    // Values outside 1 to 6 get the colour of label 3, so 0, 7 and -1 all expect #1565C0.
    const std::pair<qint64, const char *> cases[] = {{1, "#AD1457"}, {2, "#6A1B9A"}, {3, "#1565C0"}, {4, "#2E7D32"},
                                                      {5, "#F9A825"}, {6, "#EF6C00"}, {0, "#1565C0"}, {7, "#1565C0"},
                                                      {-1, "#1565C0"}};
    for (const auto &[value, colour] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(hex(labelColor(value)), QString::fromLatin1(colour));
        // The expected strings hold only red, green and blue, so opacity needs its own check.
        EXPECT_EQ(labelColor(value).alpha(), 255);
    }
}

class FileLabelRowTest : public FilePartsTest {
protected:
    // Returns the values of all selected dots in row order. A list rather than a single value
    // makes a test fail when two dots are ticked at once.
    static QList<int> ticked(const FileLabelRow &row)
    {
        QList<int> out;
        for (const ColorDotButton *dot : row.dots()) {
            if (dot->options().selected)
                out.append(dot->options().value);
        }
        return out;
    }
    RecordingForm form;
};

TEST_F(FileLabelRowTest, ANewFileHasNoDotUntilOneIsTapped)
{
    FileLabelRow row(std::nullopt, form, &window);
    row.resize(500, FileLabelRow::kHeight);
    row.show();
    EXPECT_EQ(row.height(), FileLabelRow::kHeight);
    // Stops the test here if a dot is missing, because the clicks below index up to 5.
    ASSERT_EQ(row.dots().size(), 6);
    EXPECT_TRUE(ticked(row).isEmpty());
    // Orange at the start edge, which is the right in a right-to-left page.
    EXPECT_EQ(row.dots().first()->options().value, 6);
    // A larger x for the first dot proves the row is mirrored.
    EXPECT_GT(row.dots().first()->x(), row.dots().last()->x());
    EXPECT_EQ(row.dots().first()->fillDiameter(), FileLabelRow::kDotDiameter);

    // The values run downwards from 6, so index 2 is label 4 and index 5 is label 1.
    QTest::mouseClick(row.dots().at(2), Qt::LeftButton);
    EXPECT_EQ(ticked(row), QList<int>{4});
    EXPECT_EQ(row.chosen(), 4);
    // A second tap on the ticked dot does not clear it and still sends its label, so the three
    // taps send 4, 4 and 1.
    QTest::mouseClick(row.dots().at(2), Qt::LeftButton);
    QTest::mouseClick(row.dots().at(5), Qt::LeftButton);
    EXPECT_EQ(ticked(row), QList<int>{1});
    const auto sent = form.sent<FileFormLabelChosen>();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].label, 4);
    EXPECT_EQ(sent[1].label, 4);
    EXPECT_EQ(sent[2].label, 1);
}

TEST_F(FileLabelRowTest, AnEditedFileOpensWithItsLabel)
{
    FileLabelRow green(4, form, &window);
    EXPECT_EQ(ticked(green), QList<int>{4});
    // Label 0 ticks no dot, although labelColor(0) does return a colour.
    FileLabelRow none(0, form, &window);
    EXPECT_TRUE(ticked(none).isEmpty());
    // Opening with a label is not a choice, so neither row may send an event.
    EXPECT_TRUE(form.events.empty());
}

// Builds a hashtag without storing it. An empty serverId is replaced by one made from the id, so
// id 3 gives "h-3".
Hashtag hashtagOf(qint64 id, std::optional<QString> title, QString serverId = {})
{
    Hashtag hashtag;
    hashtag.id = id;
    hashtag.title = std::move(title);
    hashtag.serverId = serverId.isEmpty() ? u"h-"_s + QString::number(id) : serverId;
    return hashtag;
}

// A hashtag without a title is listed as "-", which keeps it visible in a comparison and distinct
// from an empty title.
QStringList titlesOf(const std::vector<Hashtag> &hashtags)
{
    QStringList out;
    for (const Hashtag &h : hashtags)
        out.append(h.title.value_or(u"-"_s));
    return out;
}

TEST(HashtagMultiPicker, TheSearchReadsPersianDigitsAndIgnoresCase)
{
    HashtagMultiPicker picker;
    picker.all = {hashtagOf(1, u"فوری"_s), hashtagOf(2, u"Villa ۱۲"_s), hashtagOf(3, u"villa 12"_s),
                  hashtagOf(4, u"پارکینگ 3"_s), hashtagOf(5, std::nullopt)};
    struct Case {
        const char *typed;
        QStringList shown;
    };
    // Typed Persian and Arabic digits are read as Latin ones, while the titles keep their digits
    // as stored. So "VILLA ۱۲" is searched as "villa 12" and finds the third hashtag but not the
    // second, whose title has Persian digits. Empty text shows every hashtag that has a title,
    // which leaves out the fifth.
    const Case cases[] = {
        {"VILLA ۱۲", {u"villa 12"_s}},
        {"۳", {u"پارکینگ 3"_s}},
        {"٣", {u"پارکینگ 3"_s}},
        {"vil", {u"Villa ۱۲"_s, u"villa 12"_s}},
        {"", {u"فوری"_s, u"Villa ۱۲"_s, u"villa 12"_s, u"پارکینگ 3"_s}},
        {"باغ", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        picker.filter(QString::fromUtf8(c.typed));
        EXPECT_EQ(titlesOf(picker.shown), c.shown);
    }
    // The last search left no rows shown, so these two calls also prove that selecting does not
    // depend on the current filter.
    picker.toggleSelection(picker.all[0], true);
    picker.toggleSelection(picker.all[3], true);
    // Shares only the id with the first hashtag. It still counts as selected, and deselecting it
    // removes the first one, so neither title nor server id decides what is the same hashtag.
    Hashtag sameId = hashtagOf(1, u"دیگر"_s, u"h-other"_s);
    EXPECT_TRUE(picker.isSelected(sameId));
    picker.toggleSelection(sameId, false);
    EXPECT_EQ(titlesOf(picker.selected), QStringList{u"پارکینگ 3"_s});
}

// Reports a joined channel without making a connection, so the session can be built without a live
// one.
class JoinedChannel : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

// The agency's form against the local server: its owner signed in, two hashtags.
class FileHashtagsCardTest : public FilePartsTest {
protected:
    void SetUp() override
    {
        FilePartsTest::SetUp();
        // Installed through a static call and therefore shared beyond this fixture, which is why
        // TearDown uninstalls it. It is in place before the owner gets tokens and signs in.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        QString error;
        // The server has to run before its baseUrl() is handed to the session below.
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        owner.accessToken = text("tok-1");
        owner.refreshToken = text("ref-1");
        signIn(owner);
        // The seeded account carries the same token pair as the signed-in owner, so the server can
        // match the owner's requests to an account.
        ASSERT_TRUE(server.seed(json::parse(R"({"accounts":[{"_id":"u-aftab","access_token":"tok-1","refresh_token":"ref-1"}]})")));
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        // Collects what the session would show to the user. Tests expect this list to be empty
        // after a success and to hold the server's text after a failure.
        session->client().onMessage = [this](const QString &message) { messages.append(message); };
        hashtags = std::make_unique<HashtagService>(*session, hub(), FileService::signedInUserTokens(hub()));
        for (const char *title : {"فوری", "نوساز"}) {
            Hashtag hashtag;
            // The size is read before the push, so the two hashtags become "h-1" and "h-2".
            hashtag.serverId = u"h-"_s + QString::number(form.hashtags.size() + 1);
            hashtag.title = text(title);
            repo<HashtagRepository>()->put(hashtag);
            form.hashtags.push_back(hashtag);
        }
        // The owner may add hashtags. Tests for other roles replace these rights before they build
        // a card.
        form.rights = AccessRights(owner, repo<UserRepository>());
    }
    void TearDown() override
    {
        // Users go before what they use: the card refers to the service, the service to the
        // session, and the session talks to the server.
        card.reset();
        hashtags.reset();
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        FilePartsTest::TearDown();
    }
    // The same RecordingForm fills both form parameters, so the card's state and the events it
    // sends are read from one object. A further call destroys the previous card, and references to
    // that one must not be used afterwards.
    FileHashtagsCard &makeCard()
    {
        card = std::make_unique<FileHashtagsCard>(form, form, *hashtags, &window);
        card->setFixedWidth(520);
        card->show();
        return *card;
    }
    // Needs a card from makeCard(). Returns null when the top route is not a dialog, and otherwise
    // settles the dialog before looking for its body. It also sets the dialog member, which the
    // tests use to follow the closing.
    HashtagPickerBody *openPicker()
    {
        card->openPicker();
        dialog = qobject_cast<AppDialog *>(topRoute());
        if (!dialog)
            return nullptr;
        settle(dialog);
        return dialog->findChild<HashtagPickerBody *>();
    }
    static QStringList chipTitles(const FileHashtagsCard &c)
    {
        QStringList out;
        for (const HashtagChip *chip : c.chips())
            out.append(chip->hashtag().title.value_or(QString()));
        return out;
    }
    // The hashtag calls the server received, as "METHOD path body".
    QStringList hashtagCalls()
    {
        // Requests to other paths are skipped, so a test can compare the whole list and thereby
        // prove that no second hashtag call was made.
        QStringList out;
        for (const json::value &entry : server.requests()) {
            const json::object &request = entry.as_object();
            if (request.at("path").as_string().starts_with("hashtag"))
                out.append(QString::fromStdString(std::string(request.at("method").as_string()) + " "
                                                  + std::string(request.at("path").as_string()) + " "
                                                  + json::serialize(request.at("body"))));
        }
        return out;
    }

    LocalServer server;
    JoinedChannel channel;
    std::unique_ptr<ApiSession> session;
    std::unique_ptr<HashtagService> hashtags;
    RecordingForm form;
    std::unique_ptr<FileHashtagsCard> card;
    // Becomes null when the dialog is destroyed, so a test can ask whether it still exists without
    // touching a dead object.
    QPointer<AppDialog> dialog;
    QStringList messages;
};

TEST_F(FileHashtagsCardTest, AnAddedHashtagIsStoredAndChosen)
{
    // One hashtag is chosen beforehand to show that the added one joins the choice instead of
    // replacing it.
    form.selected = {form.hashtags[0]};
    makeCard();
    EXPECT_EQ(card->height(), FileHashtagsCard::kFullHeight);
    HashtagPickerBody *body = openPicker();
    ASSERT_TRUE(body);
    EXPECT_EQ(dialog->options().title, u"انتخاب برچسب"_s);
    ASSERT_TRUE(body->addButton());
    EXPECT_EQ(body->rows().size(), 2);

    typeInto(body->searchField(), u"نو"_s);
    EXPECT_EQ(body->rows().size(), 1);
    // The first click only switches the picker to add mode; the second one, further down, sends
    // the title.
    QTest::mouseClick(body->addButton(), Qt::LeftButton);
    EXPECT_TRUE(body->cancelButton()->isShown());
    EXPECT_EQ(body->searchField()->placeholderText(), u"نام برچسب"_s);
    // Goes 16 ms past the growing time, so the width is read after the animation has ended.
    clock.advance(PickerCancelButton::kGrowMs + 16);
    EXPECT_EQ(body->cancelButton()->buttonWidth(), PickerCancelButton::kSide);
    // In add mode typing proposes the title and no longer filters.
    typeInto(body->searchField(), u"ساز لوکس"_s);
    // The typed text joined the "نو" left from the search and made "نوساز لوکس". Neither stored
    // title contains that, so a filter still at work would leave no row.
    EXPECT_EQ(body->rows().size(), 1);

    QTest::mouseClick(body->addButton(), Qt::LeftButton);
    // While the request is under way the spinner takes the place of the submit button.
    EXPECT_TRUE(body->spinner()->isVisibleTo(body));
    EXPECT_FALSE(body->submitButton()->isVisibleTo(body));
    // The event depends on the server's reply, which arrives in real time, so moving the test
    // clock would not bring it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.sent<FileFormHashtagsChosen>().empty(); }, 20000));
    EXPECT_TRUE(gone(dialog, clock));

    EXPECT_EQ(hashtagCalls(), QStringList{u"POST hashtag {\"title\":\"نوساز لوکس\"}"_s});
    // "hashtag-1" is the id given by the local server; the seeded rows use "h-" ids.
    const auto stored = repo<HashtagRepository>()->findByServerId(u"hashtag-1"_s);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, u"نوساز لوکس"_s);
    EXPECT_EQ(stored->user.targetId(), owner.id);
    const auto chosen = form.sent<FileFormHashtagsChosen>();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(titlesOf(chosen[0].hashtags), QStringList({u"فوری"_s, u"نوساز لوکس"_s}));
    // The form's list of available hashtags grows too, not only the choice.
    EXPECT_EQ(titlesOf(form.hashtags), QStringList({u"فوری"_s, u"نوساز"_s, u"نوساز لوکس"_s}));
    EXPECT_EQ(chipTitles(*card), QStringList({u"فوری"_s, u"نوساز لوکس"_s}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FileHashtagsCardTest, AFailedAddLeavesThePickerOpenWithTheText)
{
    makeCard();
    EXPECT_EQ(card->height(), FileHashtagsCard::kEmptyHeight);
    // Set before the picker sends anything, so the add request is the one that gets the 400 reply.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"hashtag","status":400,"message":"عنوان تکراری است"})")));
    HashtagPickerBody *body = openPicker();
    ASSERT_TRUE(body);
    QTest::mouseClick(body->addButton(), Qt::LeftButton);
    typeInto(body->searchField(), u"فوری"_s);
    QTest::mouseClick(body->addButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 20000));
    // The reply makes the cancel button shrink, and its width is 0 only once that animation has
    // run out.
    clock.advance(PickerCancelButton::kGrowMs + 16);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isClosing());
    EXPECT_EQ(messages, QStringList{u"عنوان تکراری است"_s});
    // The typed title survives the failure, although the picker has gone back from add mode to
    // search mode.
    EXPECT_EQ(body->searchField()->text(), u"فوری"_s);
    EXPECT_FALSE(body->cancelButton()->isShown());
    EXPECT_EQ(body->cancelButton()->buttonWidth(), 0);
    EXPECT_FALSE(body->spinner()->isVisibleTo(body));
    EXPECT_TRUE(body->submitButton()->isVisibleTo(body));
    EXPECT_EQ(body->searchField()->placeholderText(), u"جستجو"_s);
    EXPECT_TRUE(form.events.empty());
    // Only the two hashtags from SetUp remain, so the refused title was not stored.
    EXPECT_EQ(repo<HashtagRepository>()->getAll<Hashtag>().size(), 2u);
}

TEST_F(FileHashtagsCardTest, NoAddControlsWithoutTheManagersRight)
{
    for (User *user : {&agent, &secretary}) {
        form.rights = AccessRights(*user, repo<UserRepository>());
        makeCard();
        HashtagPickerBody *body = openPicker();
        ASSERT_TRUE(body);
        EXPECT_FALSE(body->addButton());
        EXPECT_FALSE(body->cancelButton());
        // Rules out any icon button in the body, not just the two that have accessors.
        EXPECT_TRUE(body->findChildren<AppIconButton *>().isEmpty());
        dialog->back();
        // The closing must finish before the next round, because openPicker() takes whatever
        // dialog is on top.
        ASSERT_TRUE(gone(dialog, clock));
    }
    // A form without any rights is treated like a role that may not add.
    form.rights.reset();
    makeCard();
    HashtagPickerBody *body = openPicker();
    EXPECT_FALSE(body->addButton());
    dialog->back();
    ASSERT_TRUE(gone(dialog, clock));
    form.rights = AccessRights(viceManager, repo<UserRepository>());
    makeCard();
    EXPECT_TRUE(openPicker()->addButton());
}

TEST_F(FileHashtagsCardTest, AnEmptyChoiceLeavesTheFormAsItWas)
{
    form.selected = {form.hashtags[1]};
    makeCard();
    HashtagPickerBody *body = openPicker();
    ASSERT_EQ(body->rows().size(), 2);
    EXPECT_TRUE(body->rows().at(1)->value());
    // The row starts ticked because its hashtag is selected, so this click unticks it and leaves
    // nothing chosen.
    QTest::mouseClick(body->rows().at(1), Qt::LeftButton);
    QTest::mouseClick(body->submitButton(), Qt::LeftButton);
    EXPECT_TRUE(gone(dialog, clock));
    // Submitting nothing closes the dialog and empties the card's chips but sends no event. The
    // form's own selection is untouched, which is why refresh() brings the chip back.
    EXPECT_TRUE(form.events.empty());
    EXPECT_TRUE(card->chips().isEmpty());
    card->refresh();
    EXPECT_EQ(chipTitles(*card), QStringList{u"نوساز"_s});

    body = openPicker();
    QTest::mouseClick(body->rows().at(0), Qt::LeftButton);
    QTest::mouseClick(body->submitButton(), Qt::LeftButton);
    const auto chosen = form.sent<FileFormHashtagsChosen>();
    ASSERT_EQ(chosen.size(), 1u);
    // The earlier choice stays first and the newly ticked hashtag follows, although its row stands
    // above.
    EXPECT_EQ(titlesOf(chosen[0].hashtags), QStringList({u"نوساز"_s, u"فوری"_s}));
    EXPECT_EQ(chipTitles(*card), QStringList({u"نوساز"_s, u"فوری"_s}));
}

TEST_F(FileHashtagsCardTest, AChipsButtonRemovesItsHashtag)
{
    form.selected = {form.hashtags[0], form.hashtags[1]};
    makeCard();
    ASSERT_EQ(card->chips().size(), 2);
    QTest::mouseClick(card->chips().at(1)->removeButton(), Qt::LeftButton);
    // Moves the clock one step before the chips are read again; the next click fetches its chip
    // anew from the card.
    clock.advance(16);
    const auto removed = form.sent<FileFormHashtagRemoved>();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].hashtag.serverId, u"h-2"_s);
    EXPECT_EQ(chipTitles(*card), QStringList{u"فوری"_s});
    QTest::mouseClick(card->chips().at(0)->removeButton(), Qt::LeftButton);
    clock.advance(16);
    EXPECT_TRUE(card->chips().isEmpty());
    // Removing the last chip brings the card back to its empty height.
    EXPECT_EQ(card->height(), FileHashtagsCard::kEmptyHeight);
}

TEST_F(FileHashtagsCardTest, Pictures)
{
    for (const char *title : {"سند تک برگ", "بازسازی شده", "ویو ابدی", "زیر قیمت", "مشتری جدی", "نورگیر"}) {
        // The list already holds two hashtags, so the server ids run from "p-2" to "p-7".
        Hashtag hashtag = hashtagOf(0, text(title), u"p-"_s + QString::number(form.hashtags.size()));
        repo<HashtagRepository>()->put(hashtag);
        form.hashtags.push_back(hashtag);
    }
    form.selected = form.hashtags;
    inBothAppearances([&] {
        makeCard();
        save(card.get(), u"hashtags_card"_s);
        HashtagPickerBody *body = openPicker();
        QTest::mouseClick(body->addButton(), Qt::LeftButton);
        // Lets the cancel button reach full width, so the picture does not catch it half grown.
        clock.advance(PickerCancelButton::kGrowMs + 16);
        save(&window, u"hashtag_picker"_s);
        dialog->back();
        ASSERT_TRUE(gone(dialog, clock));
        FileLabelRow row(3, form, &window);
        row.setFixedWidth(520);
        row.show();
        save(&row, u"label_row"_s);
    });
}

// The store side of a hashtag's new title or removal, in the files that carry it.
class HashtagStoreTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
        for (const auto &[id, title] : {std::pair{"h-1", "ویلا"}, std::pair{"h-2", "باغ ویلا"}}) {
            Hashtag hashtag;
            hashtag.serverId = text(id);
            hashtag.title = text(title);
            repo<HashtagRepository>()->put(hashtag);
        }
        addFile(1, 50, [](File &f) {
            f.serverId = text("f-both");
            // "h-1" is listed twice on purpose, to show that a removal takes out one occurrence
            // and not both.
            f.hashtags = QStringList{text("h-2"), text("h-1"), text("h-1")};
            // Every title is followed by the separator, the last one included. "ویلا" is also the
            // end of "باغ ویلا", so replacing plain text would damage the other entry.
            f.hashtagNames = text("باغ ویلا#,#,#,#ویلا#,#,#,#");
        });
        addFile(1, 50, [](File &f) {
            f.serverId = text("f-garden");
            f.hashtags = QStringList{text("h-2")};
            f.hashtagNames = text("باغ ویلا#,#,#,#");
        });
    }
    // Reads the file from the repository on each call, so it shows the stored state. The server id
    // must belong to a file added in SetUp.
    std::pair<QString, QStringList> of(const char *file)
    {
        const auto stored = repo<FileRepository>()->findByServerId(text(file));
        return {stored->hashtagNames.value_or(QString()), stored->hashtags.value_or(QStringList())};
    }
};

TEST_F(HashtagStoreTest, ANewTitleReplacesWholeEntriesOnly)
{
    const Hashtag renamed = repo<HashtagRepository>()->upsertFromJson(parseObject(R"({"_id":"h-1","title":"کلنگی"})"));
    EXPECT_EQ(renamed.title, text("کلنگی"));
    // Only the entry that is exactly "ویلا" changes; "باغ ویلا" keeps its ending even though the
    // same separator follows it.
    EXPECT_EQ(of("f-both").first, text("باغ ویلا#,#,#,#کلنگی#,#,#,#"));
    EXPECT_EQ(of("f-garden").first, text("باغ ویلا#,#,#,#"));
    EXPECT_EQ(repo<HashtagRepository>()->findByServerId(text("h-1"))->title, text("کلنگی"));
    // Unchanged texts stay equal when the title is the same.
    repo<HashtagRepository>()->upsertFromJson(parseObject(R"({"_id":"h-1","title":"کلنگی"})"));
    EXPECT_EQ(of("f-both").first, text("باغ ویلا#,#,#,#کلنگی#,#,#,#"));
    // Both upserts found the row by its server id, so no third hashtag appeared.
    EXPECT_EQ(repo<HashtagRepository>()->getAll<Hashtag>().size(), 2u);
}

TEST_F(HashtagStoreTest, RemovalTakesTheEntryTheFirstIdAndTheHashtag)
{
    // No hashtag has the id "h-9", so this call must change neither files nor hashtags.
    repo<FileRepository>()->renameHashtagInFiles(text("h-9"), QString(), true);
    EXPECT_EQ(of("f-both").second.size(), 3);
    EXPECT_EQ(repo<HashtagRepository>()->getAll<Hashtag>().size(), 2u);

    repo<FileRepository>()->renameHashtagInFiles(text("h-1"), QString(), true);
    // The name entry is gone, and the ids went from h-2, h-1, h-1 to h-2, h-1.
    EXPECT_EQ(of("f-both"), std::make_pair(text("باغ ویلا#,#,#,#"), QStringList{text("h-2"), text("h-1")}));
    EXPECT_EQ(of("f-garden"), std::make_pair(text("باغ ویلا#,#,#,#"), QStringList{text("h-2")}));
    // The same call on the file repository also deletes the hashtag's own row.
    EXPECT_FALSE(repo<HashtagRepository>()->findByServerId(text("h-1")));
    EXPECT_TRUE(repo<HashtagRepository>()->findByServerId(text("h-2")));
}

} // namespace

/*
 * Drives the appearance settings page through its own widgets and checks what reaches the store,
 * the page, the application-wide settings and an open file grid. The fixture signs a user in and
 * writes the first-run settings; a test then opens the page on its route and works its sliders,
 * cards and switches. Results are read back after the settings cache has been dropped, so a change
 * made only to a cached object does not pass for a saved one. Tests that need another starting
 * state save it before they open the page, because the page shows what it finds when it is built.
 */
#include "SettingsFixture.h"

#include "common/controls/CheckControls.h"
#include "common/controls/CheckRows.h"
#include "common/dialogs/ExitConfirmation.h"
#include "common/assets/AssetImage.h"
#include "common/desktop/AppGlobals.h"
#include "common/routing/AppRestartScope.h"
#include "common/text/AppText.h"
#include "services/files/FileListState.h"
#include "files/listpage/FileTableView.h"
#include "platform/AppPreferences.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsColumn.h"
#include "settings/appearance/AppearanceSettingsPage.h"
#include "settings/appearance/FileCardPreview.h"
#include "store/SettingsStore.h"
#include "store/entities/FileItemTemplate.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QScrollBar>

namespace dv {
namespace {

// Leaves a signed-in user and the first-run settings behind. The literal starting values in the
// tests (font size 14, radius 10, shade #e3f2fd) refer to that state.
class AppearanceTest : public test::SettingsTest {
protected:
    void SetUp() override
    {
        // Creates the session and the root, which the calls below dereference, so it has to run
        // first.
        SettingsTest::SetUp();
        signIn(UserType::user);
        // The store's first-run settings, with their blue card look.
        SettingsStore(session->store()).writeDefaults();
        // The base set-up filled the global settings before the defaults were written, so they are
        // read and handed over again.
        AppGlobals::setAppSettings(SettingsRepository(*session).settings());
    }
    // Null when the page now shown is of another type; the transition has ended by the time this
    // returns.
    AppearanceSettingsPage *openAppearance() { return openPage<AppearanceSettingsPage>(QStringLiteral("settings_design")); }
    // The settings and the card look as the store holds them (not the cached objects).
    std::shared_ptr<Settings> stored()
    {
        // Has to come before the read: with the cache in place the result could be the very object
        // the page has been changing.
        SettingsStore::forgetCache();
        auto settings = SettingsStore(session->store()).cachedOrFirst();
        // The shared pointer taken above keeps the result alive, whatever the reload does to the
        // cache.
        SettingsStore(session->store()).reload();
        return settings;
    }
    // Null when there are no settings or when they link to no card look. Each call reads the store
    // anew, so a test that checks several fields of one state takes a single result and reads them
    // all from it.
    std::shared_ptr<FileItemTemplate> storedLook()
    {
        const auto settings = stored();
        return settings ? settings->fileItemTemplate.target() : nullptr;
    }
    void setFileColor(bool on)
    {
        // Changes a copy, so the object the repository handed out is not altered by the assignment
        // below and the new value arrives through saveSettings().
        auto settings = std::make_shared<Settings>(*SettingsRepository(*session).settings());
        settings->fileColor = on;
        SettingsRepository(*session).saveSettings(settings);
    }
    // Finds a card by its lightest shade. The comparison is exact, so the shade has to be written
    // in lower case as the palettes have it; an unknown one gives null.
    PaletteCard *paletteCard(AppearanceSettingsPage &page, const QString &shade50)
    {
        for (PaletteCard *card : page.paletteCards()) {
            if (card->key() == shade50)
                return card;
        }
        return nullptr;
    }
    // Looks through the routes open above the root and returns the first exit question, or null
    // when none is open. The tests use the null to show that an answer has closed it.
    ExitConfirmation *question() const
    {
        for (ModalRoute *route : ModalRoute::openRoutes(root.get())) {
            if (auto *found = qobject_cast<ExitConfirmation *>(route))
                return found;
        }
        return nullptr;
    }
};

// One slider sets two sizes: at 16 the title is stored as 16 and the value as 18. Only the even
// sizes have a name, so the label is empty at 13, 15 and 17.
TEST_F(AppearanceTest, TheFontSliderStoresTheSizeAndTheValueTwoAbove)
{
    AppearanceSettingsPage *page = openAppearance();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->fontSlider()->value(), 14);
    EXPECT_EQ(page->fontLabel()->text(), u"متوسط");
    struct Case {
        int size;
        const char16_t *label;
    };
    // The slider already stands at 14, so 14 comes last, where it is a real move down from 18 and
    // not a set to the value it has.
    const Case cases[] = {{13, u""}, {12, u"کوچک"}, {15, u""}, {16, u"بزرگ"}, {17, u""}, {18, u"خیلی بزرگ"}, {14, u"متوسط"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        page->fontSlider()->setValue(c.size);
        const auto look = storedLook();
        ASSERT_TRUE(look);
        EXPECT_EQ(look->titleTextSize, c.size);
        EXPECT_EQ(look->valueTextSize, c.size + 2);
        EXPECT_EQ(page->fontLabel()->text(), QString::fromUtf16(c.label));
    }
}

// The stored radius is the position times 2.5, with halves rounded up: position 1 gives 2.5 and
// stores 3, position 5 gives 12.5 and stores 13. Rounding halves to the even number would store 2
// and 12 instead.
TEST_F(AppearanceTest, TheRadiusSliderMovesInStepsOfTwoAndAHalfRoundedAwayFromZero)
{
    AppearanceSettingsPage *page = openAppearance();
    // The first-run radius of 10 lies at position 4, since 4 x 2.5 = 10.
    EXPECT_EQ(page->radiusSlider()->value(), 4);
    EXPECT_EQ(page->radiusLabel()->text(), u"10");
    // The slider's positions 0 to 8 stand for 0, 2.5, 5, ... 20.
    const int stored[] = {0, 3, 5, 8, 10, 13, 15, 18, 20};
    // Starts with 3 because the slider already stands at 4; position 4 is tried later, coming from
    // 2, so it is a real move as well.
    for (int position : {3, 0, 1, 2, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(position);
        page->radiusSlider()->setValue(position);
        ASSERT_TRUE(storedLook());
        EXPECT_EQ(storedLook()->cornerRadius, stored[position]);
        EXPECT_EQ(page->radiusLabel()->text(), QString::number(stored[position]));
        // The rounded radius has to lead back to the step it came from: 13 / 2.5 is 5.2, which
        // belongs to step 5, and 18 / 2.5 is 7.2, which belongs to step 7.
        EXPECT_EQ(page->radiusSlider()->value(), position) << "the stored radius shows at its own step";
    }
    // Both sliders run left to right in the right-to-left page.
    EXPECT_EQ(page->radiusSlider()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(page->fontSlider()->layoutDirection(), Qt::LeftToRight);
}

// Follows the file colour switch from on to off and on again. While it is on a tap on a palette is
// ignored, while it is off the tap is stored, and turning it on again keeps the palette chosen in
// between.
TEST_F(AppearanceTest, APaletteIsChosenOnlyWhileTheCardsDoNotFollowTheirLabels)
{
    AppearanceSettingsPage *page = openAppearance();
    ASSERT_EQ(page->paletteCards().size(), 9);
    PaletteCard *blue = paletteCard(*page, QStringLiteral("#e3f2fd"));
    PaletteCard *red = paletteCard(*page, QStringLiteral("#ffebee"));
    ASSERT_TRUE(blue && red);
    EXPECT_EQ(page->paletteCards().first(), blue) << "the first palette stands at the left";
    // The page reads right to left, so the order of the list does not prove the order on the
    // screen; the positions are compared in the page's own coordinates.
    EXPECT_LT(blue->mapTo(page, QPoint()).x(), red->mapTo(page, QPoint()).x());
    EXPECT_TRUE(blue->isChosen());

    // First run: the cards take their labels' colours, and the palettes take no taps.
    ASSERT_TRUE(stored()->fileColor);
    EXPECT_TRUE(page->fileColorSwitch()->value());
    QTest::mouseClick(red, Qt::LeftButton);
    EXPECT_EQ(storedLook()->shade50, u"#e3f2fd");
    EXPECT_TRUE(blue->isChosen());

    QTest::mouseClick(page->fileColorSwitch()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(stored()->fileColor);
    EXPECT_EQ(storedLook()->shade50, u"#e3f2fd") << "the switch keeps the shades";
    QTest::mouseClick(red, Qt::LeftButton);
    // A tap writes the whole palette and not just the shade that identifies it, so the darker
    // shades and both text colours are checked on the same record.
    const auto look = storedLook();
    EXPECT_EQ(look->shade50, u"#ffebee");
    EXPECT_EQ(look->shade500, u"#f44336");
    EXPECT_EQ(look->shade900, u"#b71c1c");
    EXPECT_EQ(look->textColor, u"#000000");
    EXPECT_EQ(look->titleColor, u"#626365");
    EXPECT_TRUE(red->isChosen());
    EXPECT_FALSE(blue->isChosen());
    // The preview takes the template's colour, as a file card does without labels.
    EXPECT_EQ(test::hex(page->preview()->background()), u"#FFEBEE");

    // With the switch on again the red shades stay in the store; what changes is where the preview
    // takes its colour from.
    QTest::mouseClick(page->fileColorSwitch()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(stored()->fileColor);
    EXPECT_EQ(storedLook()->shade50, u"#ffebee");
    EXPECT_EQ(page->preview()->background(), accentColorForCode(0)) << "with labels, the card of label 0";
}

// A vertical wheel turn over the strip has to move the page, although the strip is the widget that
// receives it; a sideways turn moves the strip itself.
TEST_F(AppearanceTest, AWheelTurnOverThePalettesScrollsThePage)
{
    // A lower window makes the column overflow. Without a scroll range its bar would stay at 0
    // whatever the wheel did, which is why both ranges are asserted below.
    root->resize(1000, 500);
    AppearanceSettingsPage *page = openAppearance();
    auto *strip = page->findChild<QScrollArea *>(QStringLiteral("paletteStrip"));
    auto *column = page->findChild<SettingsColumn *>();
    ASSERT_TRUE(strip && column);
    ASSERT_GT(strip->horizontalScrollBar()->maximum(), 0) << "the palettes are wider than the card";
    ASSERT_GT(column->verticalScrollBar()->maximum(), 0);
    // Sends one wheel event to the middle of the strip's viewport and advances the clock before
    // the bars are read. The turn is given as an angle, in eighths of a degree, so 120 is one
    // notch of a common wheel; the pixel distance is left empty.
    const auto turn = [&](QPoint delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(strip->viewport()->width() / 2.0, strip->viewport()->height() / 2.0);
        QWheelEvent wheel(at, strip->viewport()->mapToGlobal(at), QPoint(), delta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(strip->viewport(), &wheel);
        clock.advance(400);
    };
    turn(QPoint(0, -120), Qt::NoModifier);
    EXPECT_GT(column->verticalScrollBar()->value(), 0);
    EXPECT_EQ(strip->horizontalScrollBar()->value(), 0);
    turn(QPoint(-120, 0), Qt::NoModifier);
    EXPECT_GT(strip->horizontalScrollBar()->value(), 0);
}

TEST_F(AppearanceTest, AShadeOfNoPaletteShowsNoneChosen)
{
    // Only the 50 shade is changed and the others stay those of the first-run look, so a mismatch
    // in this one shade has to be enough for no card to count as chosen.
    auto look = SettingsRepository(*session).settings()->fileItemTemplate.target();
    look->shade50 = QStringLiteral("#123456");
    SettingsRepository(*session).setFileItemTemplate(look);
    AppearanceSettingsPage *page = openAppearance();
    for (PaletteCard *card : page->paletteCards())
        EXPECT_FALSE(card->isChosen()) << card->key().toStdString();
}

// Goes from column to row and back, so the preview has to return as well as disappear, and the
// stored isRow has to follow both ways.
TEST_F(AppearanceTest, TheOrientationShowsThePreviewOnlyForColumnCards)
{
    AppearanceSettingsPage *page = openAppearance();
    EXPECT_TRUE(page->columnChoice()->isChosen());
    EXPECT_FALSE(page->rowChoice()->isChosen());
    EXPECT_TRUE(page->preview()->isVisible());

    QTest::mouseClick(page->rowChoice(), Qt::LeftButton);
    EXPECT_TRUE(storedLook()->isRow);
    EXPECT_TRUE(page->rowChoice()->isChosen());
    EXPECT_FALSE(page->preview()->isVisible());

    QTest::mouseClick(page->columnChoice(), Qt::LeftButton);
    EXPECT_FALSE(storedLook()->isRow);
    EXPECT_TRUE(page->preview()->isVisible());
}

TEST_F(AppearanceTest, TheSwitchesStoreTheirSettings)
{
    AppearanceSettingsPage *page = openAppearance();
    EXPECT_TRUE(page->doorSwitch()->value());
    EXPECT_TRUE(page->oldFilesSwitch()->value());
    // Both switches are turned before the store is read, so the second save must also carry the
    // change made by the first.
    QTest::mouseClick(page->doorSwitch()->toggle(), Qt::LeftButton);
    QTest::mouseClick(page->oldFilesSwitch()->toggle(), Qt::LeftButton);
    const auto settings = stored();
    EXPECT_FALSE(settings->openStartingDoor);
    EXPECT_FALSE(settings->oldFiles);
    EXPECT_FALSE(page->doorSwitch()->value());
    EXPECT_FALSE(page->oldFilesSwitch()->value());
    // The stored record reached the screens.
    EXPECT_FALSE(AppGlobals::appSettings()->oldFiles);
}

// Codes 4, 55 and -1 match no stored field. Each still has to announce a change, while the stored
// fields and the multi-window mode stay as they were.
TEST_F(AppearanceTest, OptionCodesWithoutAFieldStoreNothingButStillPublish)
{
    AppearanceSettingsPage *page = openAppearance();
    AppearanceSettingsBloc &bloc = page->bloc();
    // Counts the bloc's announcements from here on, so it has to be attached before the first
    // event is added.
    QSignalSpy published(&bloc, &BlocBase::changed);
    const auto before = stored();
    for (int code : {4, 55, -1}) {
        bloc.add(DesignOptionChanged{false, code});
        // Settling after each event lets every code finish on its own before the next one is
        // added.
        test::TestClock::settle();
    }
    EXPECT_EQ(published.count(), 3);
    const auto after = stored();
    EXPECT_EQ(after->openStartingDoor, before->openStartingDoor);
    EXPECT_EQ(after->oldFiles, before->oldFiles);
    EXPECT_EQ(after->fileColor, before->fileColor);
    EXPECT_EQ(AppGlobals::multiWindowMode(), false);

    // Marquee and voice command have no control here but are stored by their codes.
    bloc.add(DesignOptionChanged{false, 1});
    bloc.add(DesignOptionChanged{true, 2});
    bloc.add(DesignOptionChanged{true, 101});
    test::TestClock::settle();
    // Code 1 ends in the card look, while codes 2 and 101 end in the settings record, so the two
    // are read back separately.
    EXPECT_FALSE(storedLook()->marquee);
    EXPECT_TRUE(stored()->voiceCommand);
    EXPECT_TRUE(stored()->largeFileItems);
}

// Settings that link to no card look are a valid state: the page opens with fallback positions and
// drops whatever is changed on it, without an announcement or a write.
TEST_F(AppearanceTest, WithoutACardLookEveryChangeIsIgnored)
{
    auto settings = std::make_shared<Settings>(*SettingsRepository(*session).settings());
    settings->fileItemTemplate.clear();
    SettingsRepository(*session).saveSettings(settings);
    AppearanceSettingsPage *page = openAppearance();
    // The sliders fall back to the first-run positions, 14 and 4. The empty radius label and the
    // two unchosen orientations show that these are not values of a stored look.
    EXPECT_EQ(page->fontSlider()->value(), 14);
    EXPECT_EQ(page->fontLabel()->text(), u"متوسط");
    EXPECT_EQ(page->radiusSlider()->value(), 4);
    EXPECT_EQ(page->radiusLabel()->text(), QString());
    EXPECT_FALSE(page->columnChoice()->isChosen());
    EXPECT_FALSE(page->rowChoice()->isChosen());
    EXPECT_FALSE(page->preview()->isVisible());

    QSignalSpy published(&page->bloc(), &BlocBase::changed);
    // Counted before the changes, because an ignored change must not create a new look record
    // either.
    const qint64 looks = session->store().store().box<FileItemTemplate>().count();
    page->fontSlider()->setValue(16);
    page->radiusSlider()->setValue(8);
    QTest::mouseClick(page->rowChoice(), Qt::LeftButton);
    // Sent to the bloc directly: the first-run settings colour the cards by label, and in that
    // state a palette takes no taps, so a click would prove nothing.
    page->bloc().add(TemplatePaletteChosen{accentPalettes()[1]});
    page->bloc().add(DesignOptionChanged{false, 0});
    test::TestClock::settle();
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(session->store().store().box<FileItemTemplate>().count(), looks);
    EXPECT_FALSE(stored()->fileItemTemplate.hasTarget());
    // The option sent with code 0 was false. This field belongs to the settings and not to the
    // look, and it still has to be true.
    EXPECT_TRUE(stored()->openStartingDoor);
}

// The theme is set once before the page is built and once while it is open, so both the first
// drawing and the later change are covered. page->paletteCard() is the card around all palettes,
// not the fixture's lookup of a single one.
TEST_F(AppearanceTest, TheDarkThemeHidesThePalettesAndDrawsThePreviewDark)
{
    test::useAppearance(true);
    AppearanceSettingsPage *page = openAppearance();
    EXPECT_FALSE(page->paletteCard()->isVisible());
    EXPECT_TRUE(page->preview()->look().dark);
    EXPECT_EQ(page->preview()->background(), QColor(0x22, 0x2e, 0x3a));
    test::useAppearance(false);
    EXPECT_TRUE(page->paletteCard()->isVisible());
    EXPECT_FALSE(page->preview()->look().dark);
}

// The code's ribbon is the label picture of the appearance shown, read again when it changes.
TEST_F(AppearanceTest, ThePreviewsRibbonFollowsTheAppearance)
{
    // Holds two ribbons of one plain colour each, so a single pixel tells which was drawn. The
    // directory is deleted with this object, which therefore has to live as long as the page reads
    // from it.
    QTemporaryDir assets;
    ASSERT_TRUE(QDir(assets.path()).mkpath(QStringLiteral("image/label")));
    const QColor day(0xff, 0x00, 0x00);
    const QColor night(0x00, 0xff, 0x00);
    for (const auto &[suffix, color] : {std::pair{"_day", day}, std::pair{"_night", night}}) {
        // Saved below at quality 100, at which Qt writes WebP without loss; the exact colour
        // comparisons depend on that.
        QImage ribbon(150, 40, QImage::Format_RGB32);
        ribbon.fill(color);
        ASSERT_TRUE(ribbon.save(assets.filePath(QStringLiteral("image/label/img_file_label_blue") + QLatin1String(suffix)
                                                + QStringLiteral(".webp")),
                                "WEBP", 100));
    }
    // The assets directory is global, so the old one is kept and put back at the end. The new one
    // is set before the page opens, so that the first ribbon already comes from it.
    const QString before = AppGlobals::assetsDirectory();
    AppGlobals::setAssetsDirectory(assets.path());
    AppearanceSettingsPage *page = openAppearance();
    // Beside the code, at the ribbon's start (the right in this reading order).
    const auto ribbonColor = [&]() -> QColor {
        // Asset pictures load in the background; grabbing the preview before the count is back at
        // 0 could catch it without its ribbon.
        EXPECT_TRUE(QTest::qWaitFor([] { return assetImagesLoading() == 0; }, 10000));
        const QImage drawn = page->preview()->grab().toImage();
        // Counted from the right edge, where the ribbon starts: kWidth - 1 is the last column, and
        // the sample lies 62 columns to its left in row 10.
        return drawn.pixelColor(FileCardPreview::kWidth - 1 - 10 - 52, 10);
    };
    EXPECT_EQ(ribbonColor(), day);
    test::useAppearance(true);
    EXPECT_EQ(ribbonColor(), night);
    test::useAppearance(false);
    EXPECT_EQ(ribbonColor(), day);
    AppGlobals::setAssetsDirectory(before);
}

// Answers the same question first with no and then with yes. The refusal comes first because
// accepting rebuilds the interface that holds the page.
TEST_F(AppearanceTest, TheMultiWindowSwitchAsksAndOnlyYesRebuildsTheInterface)
{
    AppearanceSettingsPage *page = openAppearance();
    AppRestartScope *scope = AppRestartScope::current();
    ASSERT_NE(scope, nullptr);
    // Serves as the measure of a rebuild: the key has to be the same after no and a different one
    // after yes.
    const quint64 key = scope->restartKey();
    EXPECT_FALSE(page->multiWindowSwitch()->value());

    QTest::mouseClick(page->multiWindowSwitch()->toggle(), Qt::LeftButton);
    clock.advance(400);
    ExitConfirmation *ask = question();
    ASSERT_NE(ask, nullptr);
    QTest::mouseClick(ask->noButton(), Qt::LeftButton);
    clock.advance(400);
    EXPECT_EQ(question(), nullptr);
    EXPECT_FALSE(AppGlobals::multiWindowMode());
    // The preference has to be absent, not merely false: refusing writes nothing at all.
    EXPECT_FALSE(AppPreferences().readBool(QStringLiteral("multiWindowMode")).has_value());
    EXPECT_FALSE(page->multiWindowSwitch()->value());
    EXPECT_EQ(scope->restartKey(), key);

    QTest::mouseClick(page->multiWindowSwitch()->toggle(), Qt::LeftButton);
    clock.advance(400);
    ask = question();
    ASSERT_NE(ask, nullptr);
    // The pages below the root are built anew after this, so the old page and question are not
    // touched again; the checks use the globals, the scope and the session.
    QTest::mouseClick(ask->yesButton(), Qt::LeftButton);
    clock.advance(400);
    EXPECT_TRUE(AppGlobals::multiWindowMode());
    EXPECT_EQ(AppPreferences().readBool(QStringLiteral("multiWindowMode")), true);
    EXPECT_NE(scope->restartKey(), key) << "everything below the root is built anew";
    EXPECT_EQ(scope->sessionManager(), session.get()) << "with the same session";
    EXPECT_TRUE(session->store().currentUser());
}

// The question can outlive the page that asked it. A yes given after that page is gone must
// neither store the mode nor rebuild the interface.
TEST_F(AppearanceTest, AnAnswerAfterThePageClosedChangesNothing)
{
    AppearanceSettingsPage *page = openAppearance();
    const quint64 key = AppRestartScope::current()->restartKey();
    QTest::mouseClick(page->multiWindowSwitch()->toggle(), Qt::LeftButton);
    clock.advance(400);
    ExitConfirmation *ask = question();
    ASSERT_NE(ask, nullptr);
    // Leaves the page while its question is open; the click below goes to the same question
    // object.
    router()->goBack();
    clock.advance(400);
    QTest::mouseClick(ask->yesButton(), Qt::LeftButton);
    clock.advance(400);
    EXPECT_FALSE(AppGlobals::multiWindowMode());
    EXPECT_FALSE(AppPreferences().readBool(QStringLiteral("multiWindowMode")).has_value());
    EXPECT_EQ(AppRestartScope::current()->restartKey(), key);
}

// A saved card look reaches an open file grid without a reload: the cards in view are
// painted in it at the next frame.
TEST_F(AppearanceTest, AnOpenFileGridPaintsItsCardsInTheSavedLook)
{
    // With label colours on, the cards would not show the look's own shade and the palettes would
    // take no taps.
    setFileColor(false);
    auto state = std::make_shared<FileListState>();
    state->status = FileListStatus::normal;
    state->pageType = FileListPageType::search;
    state->scrollController = std::make_shared<ScrollHandle>();
    for (int i = 0; i < 4; ++i) {
        File file;
        file.serverId = QStringLiteral("f-") + QString::number(i);
        file.autoCode = 100 + i;
        file.tradeType = 1;
        file.propertyType = 50;
        state->files.emplace_back(std::move(file));
    }
    // A window of its own, outside the root. It gets its state once and is not told of the later
    // changes by the test.
    FileTableView grid;
    grid.resize(1000, 700);
    grid.show();
    grid.setState(state);
    // Grabs the viewport afresh on each call, so the colour is that of a new painting and not of
    // an earlier frame.
    const auto backgroundOf = [&grid] {
        const QRectF card = grid.itemRect(0);
        const QImage frame = grid.viewport()->grab().toImage();
        // A spot of the details part that holds no text.
        return test::hex(frame.pixelColor(QPoint(int(card.left()) + 20, int(card.top() + card.height() / 2))));
    };
    EXPECT_EQ(backgroundOf(), u"#E3F2FD");

    AppearanceSettingsPage *page = openAppearance();
    QTest::mouseClick(paletteCard(*page, QStringLiteral("#ffebee")), Qt::LeftButton);
    EXPECT_EQ(backgroundOf(), u"#FFEBEE");
    page->radiusSlider()->setValue(0);
    EXPECT_EQ(backgroundOf(), u"#FFEBEE") << "a square corner is painted too";
}

} // namespace
} // namespace dv

#include "FakeAudioRecorder.h"
#include "FileNotesFixture.h"
#include "ScreenPictures.h"
#include "StandInPictures.h"

#include "common/desktop/AppGlobals.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageHeaderBar.h"
#include "common/media/LottieView.h"
#include "common/theme/ColorCodes.h"
#include "common/text/AppText.h"
#include "messages/filenotes/FileNotesPage.h"
#include "messages/thread/ChatListView.h"
#include "messages/thread/MessageComposer.h"
#include "messages/thread/MessageThread.h"

#include <QtCore/QTemporaryDir>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class FileNotesPageTest : public FileNotesTest {
protected:
    void SetUp() override
    {
        FileNotesTest::SetUp();
        // The thread's wallpaper in both appearances, where the downloaded assets stand.
        for (const bool night : {false, true}) {
            const QString path = assets.path() + u"/image/wallpaper/img_wall_19"_s + (night ? u"_night"_s : QString()) + u".webp"_s;
            QDir().mkpath(QFileInfo(path).absolutePath());
            ASSERT_TRUE(standInChatWall(night).save(path, "WEBP", 90));
        }
        AppGlobals::setAssetsDirectory(assets.path());
    }
    void TearDown() override
    {
        delete page;
        AppGlobals::setAssetsDirectory({});
        FileNotesTest::TearDown();
    }

    FileNotesPage &openPage(qint64 fileId, int width)
    {
        delete page;
        window.resize(width, 760);
        page = new FileNotesPage(services(), argumentsOf(fileId), &recorder, &window);
        page->setGeometry(0, 0, width, 760);
        page->show();
        EXPECT_TRUE(idle([&] { return page->bloc().state().status == FileNoteStatus::normal; }));
        clock.advance(50);
        return *page;
    }

    QTemporaryDir assets;
    FakeAudioRecorder recorder;
    QPointer<FileNotesPage> page;
};

} // namespace

// A window of exactly 1000 pixels shows the thread alone; one pixel more puts the file's
// card at the right of it, a third of the width, with the code on its strip.
TEST_F(FileNotesPageTest, TheFileCardStandsBesideAThreadWiderThan1000)
{
    for (const int width : {1000, 1001}) {
        SCOPED_TRACE(width);
        FileNotesPage &shown = openPage(file.id, width);
        const bool wide = width > 1000;
        EXPECT_EQ(shown.isWide(), wide);
        EXPECT_EQ(shown.header()->isVisible(), wide);
        const QRect area = shown.thread()->parentWidget()->geometry();
        if (wide) {
            const QRect card = shown.header()->geometry();
            EXPECT_GT(card.left(), area.right()) << "the card at the start side, the right";
            EXPECT_NEAR(area.width(), width * 6 / 9, 2);
            EXPECT_EQ(shown.header()->code(), FileViewModel(file).autoCode());
            EXPECT_EQ(shown.header()->body()->geometry().top(), FileNotesHeader::kBodyTop);
        } else {
            EXPECT_EQ(area.width(), width);
        }
        EXPECT_EQ(shown.frame()->headerBar()->titleText()->text(),
                  FileNotesPage::kTitle.toString() + u' ' + FileViewModel(file).autoCode());
        EXPECT_EQ(shown.thread()->list()->messages().size(), 3u);
        EXPECT_FALSE(shown.emptyAnimation()->isVisible());
    }
}

// The header colour: a fixed dark tone at night; by day the label's tint, or the card
// design's lightest shade when files do not take their label's colour.
TEST_F(FileNotesPageTest, TheStripTakesTheHeaderColour)
{
    File red = file;
    red.label = 1;
    const FileViewModel view(red);
    DetailsLook day;
    day.dark = false;
    day.fileColor = true;
    EXPECT_EQ(fileNotesHeaderColor(view, day), accentColorForCode(1));
    day.fileColor = false;
    EXPECT_EQ(fileNotesHeaderColor(view, day), QColor(0xE3, 0xF2, 0xFD));
    day.shade50 = u"#fff3e0"_s;
    EXPECT_EQ(fileNotesHeaderColor(view, day), QColor(0xFF, 0xF3, 0xE0));
    DetailsLook night;
    night.dark = true;
    EXPECT_EQ(fileNotesHeaderColor(view, night), fileNotesHeaderColor(std::nullopt, night));
}

// A file without notes shows the empty-chat animation over the thread until its first
// note; the palette rises to 70 pixels over the bottom and sinks out of sight again.
TEST_F(FileNotesPageTest, AnEmptyThreadAndThePalette)
{
    FileNotesPage &shown = openPage(otherFile.id, 900);
    EXPECT_TRUE(shown.emptyAnimation()->isVisible());
    EXPECT_EQ(shown.emptyAnimation()->size(), QSize(200, 200));
    shown.bloc().add(SendNoteText{u"اولین"_s});
    ASSERT_TRUE(idle([&] { return shown.bloc().state().messages->size() == 1; }));
    clock.advance(20);
    EXPECT_FALSE(shown.emptyAnimation()->isVisible());

    QWidget *area = shown.thread()->parentWidget();
    shown.bloc().add(ToggleThreadPalette{true});
    clock.advance(FileNotesPage::kPaletteMs + 50);
    EXPECT_TRUE(shown.palette()->isVisible());
    EXPECT_EQ(shown.palette()->geometry().bottom() + 1, area->height() - FileNotesPage::kPaletteShownGap);
    const QRect swatch = shown.palette()->swatchRect(3);
    EXPECT_EQ(swatch.width(), ThreadPaletteRow::kSwatch);
    EXPECT_NEAR(swatch.center().x(), area->width() * (ThreadPaletteRow::kCount - 1 - 3 + 0.5) / ThreadPaletteRow::kCount, 1)
        << "the first colour at the right";
    QTest::mouseClick(shown.palette(), Qt::LeftButton, {}, swatch.center());
    ASSERT_TRUE(idle([&] { return shown.bloc().state().threadColor == 3; }));
    EXPECT_EQ(settings->chatColor, 3);
    EXPECT_EQ(shown.wallpaper()->colorCode(), 3);
    shown.bloc().add(ToggleThreadPalette{false});
    clock.advance(FileNotesPage::kPaletteMs + 50);
    EXPECT_FALSE(shown.palette()->isVisible());
}

// The page at 1000 and 1001 pixels, light and dark.
TEST_F(FileNotesPageTest, Pictures)
{
    inBothAppearances([&] {
        for (const int width : {1000, 1001}) {
            FileNotesPage &shown = openPage(file.id, width);
            ASSERT_TRUE(waitForAssetPictures());
            clock.advance(50);
            EXPECT_FALSE(shown.wallpaper()->tintedTile().isNull()) << "the wallpaper is drawn";
            save(&window, u"file_note_"_s + QString::number(width));
        }
    });
}

/*
 * Runs the form's section of pictures and videos against a form that only records what it is told.
 * make() puts a list of media on the form and builds the section from it; the tests then click
 * delete buttons, finish or retry uploads and move the clock. The results are read from two sides:
 * the tiles and the media list, and the recorded events about the cover, the busy state and a
 * refresh. Cases that share one form clear its events first, because they gather over the whole
 * test.
 */
#include "FilePartsFixture.h"
#include "TestPictures.h"

#include "common/dialogs/Sheets.h"
#include "common/media/MediaTile.h"
#include "common/text/AppText.h"
#include "files/form/FileMediaSection.h"

#include <QtGui/QContextMenuEvent>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// One medium: "i" a picture, "v" a video; an address when url is set.
MediaItemRef medium(bool image, const char *url = nullptr, bool uploading = false)
{
    auto item = std::make_shared<MediaItem>();
    item->isImage = image;
    // Without an address the optional stays unset, which is how a medium not uploaded yet is told
    // from one that is.
    if (url)
        item->url = QString::fromUtf8(url);
    item->uploading = uploading;
    // The removal tests work by clicking the tile's delete button, so the medium has to allow it.
    item->deletable = true;
    item->bytes = encoded(quadrants(64, 64), "png");
    return item;
}

class FileMediaSectionTest : public FilePartsTest {
protected:
    void SetUp() override
    {
        FilePartsTest::SetUp();
        // setCover() writes through form.edited, so a file must be there before any test calls it.
        form.edited = FileViewModel(File{});
    }
    // Changes only the file. A section already built shows the new cover after refresh().
    void setCover(const char *url) { form.edited->file().cover = QString::fromUtf8(url); }
    // The form's list is filled before the section is built on it. The form is passed twice and
    // the null takes the place of the upload service, so an upload that starts fails at once. The
    // 600 less 20 on both sides gives the width of 560.
    FileMediaSection &make(std::vector<MediaItemRef> media)
    {
        form.mediaList = std::move(media);
        section = std::make_unique<FileMediaSection>(form, form, nullptr, 600, 20, &window);
        section->setFixedWidth(600 - 2 * 20);
        section->show();
        return *section;
    }
    // The index counts images only. It is the same as the index in form.mediaList just when no
    // video stands before the image.
    void removeImage(int at)
    {
        QTest::mouseClick(section->imageTiles().at(at)->deleteButton(), Qt::LeftButton);
        clock.advance(16);
    }
    // Gives the addresses in the order they were sent. An event with an empty address stays in the
    // list as "", which is not the same as no event.
    QStringList covers() const
    {
        QStringList out;
        for (const auto &e : form.sent<FileFormCoverChosen>())
            out.append(e.url);
        return out;
    }
    std::vector<bool> busyChanges() const
    {
        std::vector<bool> out;
        for (const auto &e : form.sent<FileFormBusyChanged>())
            out.push_back(e.busy);
        return out;
    }

    RecordingForm form;
    std::unique_ptr<FileMediaSection> section;
};

TEST_F(FileMediaSectionTest, DeletingTheCoverChoosesTheNext)
{
    struct Case {
        const char *name;
        std::vector<const char *> urls; // of the images, null for one not uploaded yet
        const char *cover;
        int removed;
        QStringList chosen;
    };
    // Removing the cover passes it to the image before it, or to the new first image if the first
    // one went: with a, b, c and cover c, removing index 2 chooses b. If that neighbour is missing
    // or has no address, the choice is "". Removing another image sends nothing.
    const Case cases[] = {
        {"the only image", {"a"}, "a", 0, {u""_s}},
        {"the first of two", {"a", "b"}, "a", 0, {u"b"_s}},
        {"a later one", {"a", "b", "c"}, "c", 2, {u"b"_s}},
        {"the one before has no address", {nullptr, "b"}, "b", 1, {u""_s}},
        {"not the cover", {"a", "b"}, "a", 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form.events.clear();
        setCover(c.cover);
        std::vector<MediaItemRef> media;
        for (const char *url : c.urls)
            media.push_back(medium(true, url));
        make(media);
        // Holding the shared pointer keeps the removed item alive, so comparing pointers below
        // can't meet a new item at the same address.
        const MediaItemRef gone = form.mediaList.at(c.removed);
        removeImage(c.removed);
        EXPECT_EQ(covers(), c.chosen);
        EXPECT_EQ(section->images().size(), c.urls.size() - 1);
        EXPECT_EQ(section->imageTiles().size(), qsizetype(c.urls.size() - 1));
        EXPECT_EQ(std::count(form.mediaList.begin(), form.mediaList.end(), gone), 0);
    }
}

TEST_F(FileMediaSectionTest, OnlyAnUploadedIdleImageOffersTheCoverChoice)
{
    setCover("a");
    // The fourth image has the cover's address but is still uploading, so it gets no cover mark.
    // The video comes last, which keeps image indexes and list indexes equal.
    make({medium(true, "a"), medium(true, "b"), medium(true, nullptr, true), medium(true, "a", true), medium(false, "v")});
    EXPECT_TRUE(section->imageTiles().at(0)->options().cover);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(section->imageTiles().at(i)->options().cover) << i;
    EXPECT_FALSE(section->videoTiles().at(0)->options().cover);
    // Index 0 is the cover already, 2 has no address and 3 is uploading; only 1 can be chosen.
    const bool offers[] = {false, true, false, false};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(section->offersCoverChoice(i), offers[i]) << i;
        if (!offers[i]) {
            EXPECT_FALSE(section->askForCover(i)) << i;
        }
    }

    QWidget *secondTile = section->imageTiles().at(1);
    // The context menu event is sent straight to the tile and handled before sendEvent returns, so
    // the sheet is the top route on the next line.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(10, 10), secondTile->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(secondTile, &rightClick);
    auto *sheet = qobject_cast<MessageSheetRoute *>(topRoute());
    ASSERT_TRUE(sheet);
    settle(sheet);
    EXPECT_EQ(sheet->sheet().title, u"انتخاب عکس کاور"_s);
    EXPECT_EQ(sheet->sheet().message, u"آیا میخواهید این عکس به عنوان کاور انتخاب شود؟"_s);
    ASSERT_EQ(sheet->buttons().size(), 2);
    EXPECT_EQ(sheet->sheet().secondLabel, u"منصـــرف شدم"_s);
    // Taken before the click, because the sheet is deleted when it closes and the plain pointer
    // would then dangle.
    QPointer<ModalRoute> shown = sheet;
    QTest::mouseClick(sheet->buttons().at(0), Qt::LeftButton);
    ASSERT_TRUE(gone(shown, clock));
    EXPECT_EQ(covers(), QStringList{u"b"_s});

    // The recording form doesn't act on the chosen cover. The test sets it on the file itself and
    // asks the section to read it again.
    setCover("b");
    section->refresh();
    EXPECT_FALSE(section->imageTiles().at(0)->options().cover);
    EXPECT_TRUE(section->imageTiles().at(1)->options().cover);
}

TEST_F(FileMediaSectionTest, WhatARemovalTellsTheForm)
{
    struct Case {
        const char *name;
        std::vector<MediaItemRef> media;
        bool image;
        int removed;
        std::vector<bool> busy;
        size_t refreshes;
    };
    // An idle medium asks for a refresh only when it was the last one in the list. An uploading
    // one sends busy = false when no other upload is left, and then no refresh, even if the list
    // is now empty, as in the last case.
    const Case cases[] = {
        {"the last idle image", {medium(true, "a")}, true, 0, {}, 1},
        {"the last idle video", {medium(false, "v")}, false, 0, {}, 1},
        {"one idle of two", {medium(true, "a"), medium(false, "v")}, true, 0, {}, 0},
        {"the last uploading", {medium(true, nullptr, true), medium(false, "v")}, true, 0, {false}, 0},
        {"one uploading of two", {medium(false, nullptr, true), medium(false, nullptr, true)}, false, 1, {}, 0},
        {"the only uploading video", {medium(false, nullptr, true)}, false, 0, {false}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form.events.clear();
        make(c.media);
        // The index counts within the chosen kind: "one uploading of two" removes the second
        // video.
        MediaTile *tile = (c.image ? section->imageTiles() : section->videoTiles()).at(c.removed);
        QTest::mouseClick(tile->deleteButton(), Qt::LeftButton);
        clock.advance(16);
        EXPECT_EQ(busyChanges(), c.busy);
        EXPECT_EQ(form.sent<FileFormRefresh>().size(), c.refreshes);
        EXPECT_EQ(form.mediaList.size(), c.media.size() - 1);
    }
}

TEST_F(FileMediaSectionTest, ARetriedUploadLeavesTheFormBusyWhileAnotherRuns)
{
    make({medium(true, nullptr, true), medium(false, nullptr, true)});
    // The callbacks are called by hand in place of a real upload: an address means success,
    // nullopt failure. Both end the upload, but only the one that leaves nothing uploading tells
    // the form it is idle.
    const MediaUploadResult imageDone = section->imageTiles().at(0)->options().onUploaded;
    const MediaUploadResult videoDone = section->videoTiles().at(0)->options().onUploaded;
    ASSERT_TRUE(imageDone && videoDone);
    imageDone(u"https://media.example/a.jpg"_s);
    EXPECT_EQ(form.mediaList[0]->url, u"https://media.example/a.jpg"_s);
    EXPECT_FALSE(form.mediaList[0]->uploading);
    EXPECT_TRUE(busyChanges().empty());
    videoDone(std::nullopt);
    EXPECT_FALSE(form.mediaList[1]->url);
    EXPECT_EQ(busyChanges(), std::vector<bool>{false});
}

TEST_F(FileMediaSectionTest, ARetryTellsTheFormItIsBusy)
{
    make({medium(true, nullptr)});
    MediaTile *tile = section->imageTiles().at(0);
    // Retrying starts from a failed upload, so the tile is put in that state first.
    tile->setUploadState(MediaItem::kFailed);
    tile->retry();
    // Without an upload service the retry fails at once and the form is idle again.
    EXPECT_EQ(busyChanges(), std::vector<bool>({true, false}));
    EXPECT_EQ(tile->item()->uploadState, MediaItem::kFailed);
}

TEST_F(FileMediaSectionTest, PendingUploadsStartAfterTheDelayOnlyWhileBusy)
{
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy);
        form.events.clear();
        // Set before make(), so the section is built with the form already in this state.
        form.busy = busy;
        make({medium(true, nullptr), medium(false, nullptr), medium(true, "sent")});
        // The two steps enclose the delay: nothing has started at 190 ms, and at 222 ms it has.
        // With no upload service, kFailed is the proof that an upload was started; the medium with
        // an address stays at kPicked.
        clock.advance(190);
        EXPECT_EQ(form.mediaList[0]->uploadState, MediaItem::kPicked);
        clock.advance(32);
        EXPECT_EQ(form.mediaList[0]->uploadState, busy ? MediaItem::kFailed : MediaItem::kPicked);
        EXPECT_EQ(form.mediaList[1]->uploadState, busy ? MediaItem::kFailed : MediaItem::kPicked);
        EXPECT_EQ(form.mediaList[2]->uploadState, MediaItem::kPicked);
        // Each ended upload that leaves nothing uploading says so; none says busy.
        const std::vector<bool> changes = busyChanges();
        EXPECT_EQ(changes.empty(), !busy);
        EXPECT_EQ(std::count(changes.begin(), changes.end(), true), 0);
    }
}

TEST_F(FileMediaSectionTest, FourColumnsFromTheStartEdge)
{
    make({medium(true, "1"), medium(true, "2"), medium(true, "3"), medium(true, "4"), medium(true, "5")});
    clock.advance(16);
    const auto &tiles = section->imageTiles();
    // Three gaps of 10 lie between four tiles, so a side is (600 - 40 - 30) / 4 = 132.5.
    EXPECT_DOUBLE_EQ(section->tileSide(), (600 - 2 * 20 - 3 * 10) / 4.0);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(tiles[i]->y(), tiles[0]->y());
        // The start edge is the right one: each tile of a row lies to the left of the one before,
        // and the fifth begins a new row under the first.
        EXPECT_LT(tiles[i]->x(), tiles[i - 1]->x());
    }
    EXPECT_GT(tiles[4]->y(), tiles[0]->y());
    EXPECT_EQ(tiles[4]->x(), tiles[0]->x());
    EXPECT_TRUE(section->imagesTitle()->isVisibleTo(section.get()));
    EXPECT_FALSE(section->videosTitle()->isVisibleTo(section.get()));
}

TEST_F(FileMediaSectionTest, OnlyVideosShowNoPictureTitleNorCover)
{
    // The first video has the cover's address, and still no video tile may carry the cover mark.
    setCover("v");
    make({medium(false, "v"), medium(false, "w")});
    EXPECT_FALSE(section->imagesTitle()->isVisibleTo(section.get()));
    EXPECT_TRUE(section->videosTitle()->isVisibleTo(section.get()));
    for (const MediaTile *tile : section->videoTiles())
        EXPECT_FALSE(tile->options().cover);
}

TEST_F(FileMediaSectionTest, Pictures)
{
    inBothAppearances([&] {
        setCover("b");
        // The sent pictures would load from the server; the others show their own bytes.
        make({medium(true, "a"), medium(true, "b"), medium(true), medium(true), medium(true, nullptr, true),
              medium(false, "v"), medium(false, "w")});
        // Only the width was fixed by make(); the height has to follow the rows before the section
        // is saved.
        section->adjustSize();
        clock.advance(400);
        save(section.get(), u"media_section"_s);
    });
}

} // namespace

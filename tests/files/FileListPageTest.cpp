/*
 * Tests of the file list page: its grid and table views, item painting, header, sort dialog, tab
 * strip and the plain functions that decide what is shown. Small builders chain together: fileOf
 * makes one view model, manyFiles a run of them, and listOf wraps them in the FileListState that a
 * view takes through setState or an item through its constructor. Results are read back from
 * getters, from signal spies and from pixels rendered into a QImage. Where timing matters a
 * TestClock is moved by hand, so waits and animations end at exact points without sleeping. The
 * appearance is shared by the whole process, so tests that go dark set it back to light before
 * they end.
 */
#include "KitTestEnvironment.h"
#include "RepositoryFixture.h"
#include "TestClock.h"

#include "common/desktop/AppGlobals.h"
#include "common/icons/AppIcon.h"
#include "common/theme/MaterialSwatch.h"
#include "files/listpage/FileListHeader.h"
#include "files/listpage/FileTableView.h"
#include "widgets/filecard/ItemPaintCache.h"
#include "widgets/filecard/ListPageRules.h"
#include "files/listpage/PropertyTypeTabBar.h"
#include "services/files/LabelColor.h"
#include "store/entities/Contact.h"
#include "store/entities/FileNote.h"
#include "store/entities/User.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The code number comes from the id after its first two characters, so "f-11" gets autoCode 11; an
// id whose rest is no number gets 0. The change callback runs last, so it may overwrite anything
// set here, and it works on the file before it is moved into the view model.
FileViewModel fileOf(qint64 trade, qint64 type, const QString &id, const std::function<void(File &)> &change = {})
{
    File file;
    file.tradeType = trade;
    file.propertyType = type;
    file.serverId = id;
    file.autoCode = id.mid(2).toLongLong();
    if (change)
        change(file);
    return FileViewModel(std::move(file));
}

// Ids run from f-from to f-(from + count - 1), so two lists overlap or differ by their start:
// manyFiles(200) ends at f-199, manyFiles(200, 1) at f-200. The tests of content changes rely on
// that last id.
std::vector<FileViewModel> manyFiles(int count, int from = 0)
{
    std::vector<FileViewModel> files;
    for (int i = from; i < from + count; ++i)
        files.push_back(fileOf(1, 50, u"f-"_s + QString::number(i)));
    return files;
}

// A new state on each call, so a test can change one list without touching another already handed
// to a view. Fields not set here, such as hasMore and animateOnChange, keep the defaults of
// FileListState, and tests that depend on them set them on the result.
std::shared_ptr<FileListState> listOf(FileListPageType kind, std::vector<FileViewModel> files = {})
{
    auto state = std::make_shared<FileListState>();
    state->status = FileListStatus::normal;
    state->pageType = kind;
    state->files = std::move(files);
    state->scrollController = std::make_shared<ScrollHandle>();
    return state;
}

QStringList titlesOf(const std::vector<SortField> &fields)
{
    QStringList titles;
    for (const auto &field : fields)
        titles << field.label;
    return titles;
}

// Either argument may be empty, as the columns are looked up by optional trade and type. Titles
// keep the column order, which lets the tests below check a column by its position.
QStringList columnTitles(std::optional<qint64> trade, std::optional<qint64> type)
{
    QStringList titles;
    for (const auto &column : tableColumns(trade, type))
        titles << column.title;
    return titles;
}

} // namespace

// ---- the grid

TEST(FileGridTest, ColumnsFollowTheWidthAndANarrowViewStillGetsOne)
{
    // The expected counts fit one column for each full 200 pixels, held between 1 and 8: 1599
    // gives 7, 199 would give 0 but gets 1, and 3000 would give 15 but stops at 8.
    const struct {
        double width;
        int columns;
    } cases[] = {{1700, 8}, {1599, 7}, {800, 4}, {199, 1}, {40, 1}, {3000, 8}};
    for (const auto &c : cases) {
        FileTableView view;
        view.resize(int(c.width), 600);
        view.show();
        view.setState(listOf(FileListPageType::filtered, manyFiles(3)));
        EXPECT_EQ(view.metrics().columnCount, c.columns) << c.width;
    }
}

TEST(FileGridTest, RowsOnlyInBinderAndSearchListsWithTheRowTemplate)
{
    // The template flag is true for these kinds, so only the kind can be what refuses the rows.
    // The checks after the loop turn it round: a binder list with the flag off also stays with
    // cards.
    for (auto kind : {FileListPageType::filtered, FileListPageType::channel, FileListPageType::match,
                      FileListPageType::unknown})
        EXPECT_FALSE(drawsRows(kind, true));
    EXPECT_TRUE(drawsRows(FileListPageType::dravonel, true));
    EXPECT_TRUE(drawsRows(FileListPageType::search, true));
    EXPECT_FALSE(drawsRows(FileListPageType::dravonel, false));
    // 1700 pixels would make 8 columns of cards; asked for rows, the same width gives a single
    // column of items 64 high.
    const FileGridMetrics rows = FileGridMetrics::of(1700, true);
    EXPECT_EQ(rows.columnCount, 1);
    EXPECT_EQ(rows.itemHeight, 64);
}

TEST(FileGridTest, TableColumnsByTradeAndType)
{
    // Compares the whole list, so a column added, dropped or moved fails here. The last column has
    // an empty title, which is why the expected list ends in a null string.
    EXPECT_EQ(columnTitles(2, 50), QStringList({u"کد فایل"_s, u"تاریخ"_s, u"مالک"_s, u"متراژ"_s, u"طبقه"_s, u"اتاق"_s,
                                                u"رهن"_s, u"اجاره"_s, u"آدرس"_s, u"ثبت کننده"_s, u"سایر جزئیات"_s,
                                                QString()}));
    // Requests name the applicant in the third column, where the rental above has the owner. The
    // untitled fourth column is still present in the list, so later columns keep their positions.
    const QStringList partnership = columnTitles(7, 53);
    EXPECT_FALSE(partnership.contains(u"متراژ"_s));
    EXPECT_EQ(partnership[2], u"متقاضی"_s);
    EXPECT_EQ(partnership[3], QString()) << "first amount of a partnership request has no title";
    EXPECT_TRUE(columnTitles(15, 53).contains(u"متراژ"_s));
    EXPECT_FALSE(columnTitles(15, 53).contains(u"مالک"_s));
    const QStringList shops = columnTitles(1, 55);
    EXPECT_FALSE(shops.contains(u"طبقه"_s));
    EXPECT_FALSE(shops.contains(u"اتاق"_s));
    EXPECT_TRUE(columnTitles(5, 50).contains(u"اتاق"_s));
    EXPECT_FALSE(columnTitles(5, 50).contains(u"طبقه"_s)) << "no floor column for requests";
    // Position 6 is the first of the two amounts. The rental above calls it the deposit, and trade
    // 3 gives the same place another title.
    EXPECT_EQ(columnTitles(3, 50)[6], u"بلاعوض"_s);
}

// At 1000 by 800 the grid has 5 columns of cards 372 high; the scroll positions in these tests are
// worked out from those two numbers. The clock is declared before the view, so it exists when the
// view is built and outlives it.
class FileGridScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(1000, 800);
        view.show();
    }
    TestClock clock;
    FileTableView view;
};

TEST_F(FileGridScrollTest, ABinderListSavesAfterHalfAnItemAndAtTheTop)
{
    view.setState(listOf(FileListPageType::dravonel, manyFiles(60)));
    // The spy starts after setState, so a signal sent while the list is being opened is not
    // counted.
    QSignalSpy saved(&view, &FileTableView::scrollSaved);
    // Half of a 372 high card is 186. A move to 100 stays below it and saves nothing, while 200 is
    // beyond it and is saved with the exact offset. Coming back to 0 is saved as well, so a binder
    // reopens at its top.
    view.verticalScrollBar()->setValue(100);
    EXPECT_EQ(saved.count(), 0);
    view.verticalScrollBar()->setValue(200);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.last().at(0).toDouble(), 200);
    view.verticalScrollBar()->setValue(0);
    ASSERT_EQ(saved.count(), 2);
    EXPECT_EQ(saved.last().at(0).toDouble(), 0);
}

TEST_F(FileGridScrollTest, OtherListsSaveNothing)
{
    view.setState(listOf(FileListPageType::filtered, manyFiles(60)));
    QSignalSpy saved(&view, &FileTableView::scrollSaved);
    // 400 is more than half a card and 0 is the top, so both moves would be saved in a binder
    // list; here the page type alone must hold them back.
    view.verticalScrollBar()->setValue(400);
    view.verticalScrollBar()->setValue(0);
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(FileGridScrollTest, TheScrollUpButtonAndTheNextPage)
{
    auto state = listOf(FileListPageType::filtered, manyFiles(60));
    // hasMore is switched off so that reaching the very end below can show that no further page is
    // asked for.
    state->hasMore = false;
    view.setState(state);
    QSignalSpy top(&view, &FileTableView::scrollTopToggled);
    QSignalSpy next(&view, &FileTableView::nextPageRequested);
    // The limit is strict: 300 sends nothing and 301 sends true. A change from greater to
    // greater-or-equal in the view would fail at the first of the two.
    view.verticalScrollBar()->setValue(300);
    EXPECT_EQ(top.count(), 0) << "exactly 300 sends nothing";
    view.verticalScrollBar()->setValue(301);
    ASSERT_EQ(top.count(), 1);
    EXPECT_TRUE(top.last().at(0).toBool());
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_EQ(next.count(), 0) << "no next page without hasMore";

    auto more = listOf(FileListPageType::filtered, manyFiles(60));
    // The state already says that the button is shown, so scrolling back to 10 has something to
    // hide and must send false. Without this flag the state and the position would already agree.
    more->showScrollTop = true;
    view.setState(more);
    // Ten pixels short of the end is near enough to ask for the next page. At least one request is
    // expected rather than exactly one, since one scroll may lead to more than one.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() - 10);
    EXPECT_GE(next.count(), 1);
    view.verticalScrollBar()->setValue(10);
    EXPECT_FALSE(top.last().at(0).toBool());
}

// Guards the cost of long lists: the number of item objects must depend on the height of the view
// and not on the 10000 files.
TEST_F(FileGridScrollTest, OnlyTheFilesInViewAreBuilt)
{
    view.setState(listOf(FileListPageType::filtered, manyFiles(10000)));
    const size_t first = view.builtItems().size();
    EXPECT_GT(first, 0u);
    // From offset 0, 800 pixels reach into three rows of 372, which is 15 cards. A view that
    // starts inside a row can touch a fourth, and 4 rows of 5 make the limit of 20.
    EXPECT_LE(first, 20u) << "5 columns by at most 3 rows at 800 high";
    // Exactly 100 rows down, with 5 cards a row, the first card built must be number 100 * 5 =
    // 500. Items of rows above the view must be gone from the front of builtItems.
    view.verticalScrollBar()->setValue(372 * 100);
    EXPECT_LE(view.builtItems().size(), 20u);
    EXPECT_EQ(view.builtItems().front()->index(), 500);
}

// The content key tells one content from the next, and a new key starts the transition. The steps
// build on each other: each state is compared with the one set just before it, so their order
// matters.
TEST_F(FileGridScrollTest, TheContentSwapsOnlyForAChangedReload)
{
    auto first = listOf(FileListPageType::filtered, manyFiles(100));
    view.setState(first);
    const int key = view.contentKey();
    EXPECT_EQ(key, FileTableView::kDefaultContentKey);

    auto nextPage = listOf(FileListPageType::filtered, manyFiles(200));
    // A longer list also ends in another file, so by count and last file it would look like a
    // reload. This flag marks it as a continuation, and the items are taken over with the key
    // unchanged.
    nextPage->animateOnChange = false;
    view.setState(nextPage);
    EXPECT_EQ(view.contentKey(), key) << "a next page appends without the transition";
    EXPECT_EQ(view.items().size(), 200u);

    // This list leaves animateOnChange at its default but has the same 200 files ending in f-199,
    // so it counts as unchanged and nothing moves.
    auto sameEnd = listOf(FileListPageType::filtered, manyFiles(200));
    view.setState(sameEnd);
    EXPECT_EQ(view.contentKey(), key) << "same count and last file";

    // Still 200 files, but the last is now f-200 instead of f-199. That difference alone raises
    // the key by one and starts the swap.
    auto sorted = listOf(FileListPageType::filtered, manyFiles(200, 1));
    view.setState(sorted);
    EXPECT_EQ(view.contentKey(), key + 1) << "a sort that changes the last file";
    EXPECT_TRUE(view.isSwapping());
    // The swap runs on the test clock, so advancing by its full length ends it at once.
    clock.advance(FileTableView::kSwapMs);
    EXPECT_FALSE(view.isSwapping());

    auto tab = listOf(FileListPageType::match, manyFiles(3));
    // With files and a key passed in, the view shows those instead of the state's own: one item
    // although the state holds three, and key 2 as given instead of one counted up.
    view.setState(tab, manyFiles(1), 2);
    EXPECT_EQ(view.contentKey(), 2) << "the match tabs give their own key";
    EXPECT_EQ(view.items().size(), 1u);
}

// The grid lays its background only where its items leave gaps: an item that claims a
// pixel must cover it whatever lay beneath, and together they must leave no pixel unpainted.
TEST_F(FileGridScrollTest, EveryPixelOfTheViewIsPaintedAtAnyScroll)
{
    view.setState(listOf(FileListPageType::filtered, manyFiles(40)));
    // The top, half a card, one pixel short of a whole card, and a place inside the third row
    // (1000 is 2 * 372 + 256). Cards are cut differently at the edge of the view each time, which
    // is where a gap would open.
    for (int offset : {0, 186, 371, 1000}) {
        view.verticalScrollBar()->setValue(offset);
        QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        // Magenta marks what nobody painted: after the render, a pixel that still holds exactly
        // this colour was left out by both the background and the items.
        frame.fill(Qt::magenta);
        view.viewport()->render(&frame);
        int unpainted = 0;
        for (int y = 0; y < frame.height(); ++y) {
            // The format stores 32 bits a pixel, so a scan line can be read as QRgb. Opaque
            // magenta has the same value premultiplied or not, which makes the plain comparison
            // below valid.
            const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x)
                unpainted += line[x] == QColor(Qt::magenta).rgba() ? 1 : 0;
        }
        EXPECT_EQ(unpainted, 0) << "at offset " << offset;
    }
}

// A scroll moves the frame drawn last and paints only the strip that came into view: the
// picture after any run of steps, and after a change of the content, is the one a view
// opened at that place draws.
TEST_F(FileGridScrollTest, AScrolledViewLooksAsOneOpenedAtItsPlace)
{
    const auto state = listOf(FileListPageType::filtered, manyFiles(60));
    view.setState(state);
    // Renders the viewport into an image of its own. The magenta ground makes an unpainted strip
    // differ from a painted one instead of passing as white or transparent.
    const auto frame = [](FileTableView &grid) {
        QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        grid.viewport()->render(&image);
        return image;
    };
    // Drawn once before the first step so that the view has an earlier frame to move. Without it
    // the first step would be painted in full and prove nothing about reuse.
    frame(view);
    // The reference picture: a second view of the same size, set to the same scroll value before
    // it is first rendered here, so it has no frame from another place to carry over.
    const auto fresh = [&](const std::shared_ptr<FileListState> &shown) {
        FileTableView other;
        other.resize(view.size());
        other.show();
        other.setState(shown);
        other.verticalScrollBar()->setValue(view.verticalScrollBar()->value());
        return frame(other);
    };
    struct Step {
        const char *name;
        int by;
    };
    // From 0 the offsets become 120, 240, 241, 120, 420, 1320 and 820. The jump of 900 is more
    // than the 800 high view, so nothing of the old frame can be used again, and the negative
    // steps bring in the strip at the top instead of the bottom.
    const Step steps[] = {
        {"a wheel step down", 120}, {"another", 120}, {"a pixel", 1}, {"back up", -121},
        {"less than a card", 300}, {"a screen and more", 900}, {"up across cards", -500},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + step.by);
        EXPECT_EQ(frame(view), fresh(state));
    }
    // A new list at the same place: nothing of the old frame stays.
    auto changed = listOf(FileListPageType::filtered, manyFiles(60, 1000));
    // Passing the key that the view already has changes the files without a transition, so the
    // frame can be compared at once. The ids start at 1000, so each card shows another code than
    // before and a stale pixel would show up.
    view.setState(changed, changed->files, view.contentKey());
    EXPECT_EQ(frame(view), fresh(changed));
    // One more step after the change checks that the frame being moved is now the new list's.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 120);
    EXPECT_EQ(frame(view), fresh(changed));
}

TEST(FileItemOpaqueAreaTest, AnItemCoversWhatItCallsOpaqueOverAnyBackground)
{
    // One way an item can look: card or row, appearance, selection, deletion and whether the
    // look's file colour is on. claimsSome says whether the item must name an opaque area at all.
    struct Case {
        const char *name;
        bool row;
        bool dark;
        bool selected;
        bool deleted;
        bool fileColor;
        bool claimsSome;
    };
    const Case cases[] = {
        {"a light card", false, false, false, false, true, true},
        {"a light card in the template's shades", false, false, false, false, false, true},
        {"a dark card, its header see-through", false, true, false, false, true, true},
        {"a selected card", false, false, true, false, true, true},
        {"a deleted card", false, false, false, true, true, true},
        {"a light row", true, false, false, false, true, true},
        {"a dark selected row", true, true, true, false, true, true},
        {"a deleted row", true, false, false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto state = listOf(FileListPageType::filtered);
        // Each case gets its own context, since the look inside it is changed here and an item
        // reads its colours from there.
        auto context = std::make_shared<ItemContext>();
        context->look = ItemLook::current();
        context->look.dark = c.dark;
        context->look.fileColor = c.fileColor;
        // A label is set so that the file has a colour of its own to use where the look's
        // fileColor is on; with it off, the same file must be drawn in the other shades.
        FileViewModel file = fileOf(1, 50, u"f-7"_s, [&](File &f) {
            f.label = 3;
            f.recycleBin = c.deleted;
        });
        file.setSelected(c.selected);
        std::unique_ptr<FileListItem> item;
        if (c.row)
            item = std::make_unique<FileTableRow>(state, file, 0, context);
        else
            item = std::make_unique<FileCardItem>(state, file, 0, context);
        // At a fractional place, as the grid's columns fall.
        const QRectF rect(10.4, 20, c.row ? 980.3 : 233.3, c.row ? 64 : 372);
        // Paints the item over a ground of one colour. The image is 1000 by 400 while the item
        // ends at 990.7 at most across and 392 down, so pixels of its area can be read without
        // leaving the image.
        const auto over = [&](const QColor &beneath) {
            QImage image(1000, 400, QImage::Format_ARGB32_Premultiplied);
            image.fill(beneath);
            QPainter painter(&image);
            item->paint(painter, rect);
            return image;
        };
        // Black and magenta differ by the full range in red and blue, so where the item is even
        // partly see-through the two pictures differ, and where it covers they are equal.
        const QImage onBlack = over(Qt::black);
        const QImage onMagenta = over(Qt::magenta);
        const QRegion opaque = item->opaqueArea(rect);
        // Needed beside the pixel check: an item that claimed nothing would pass that check with
        // no pixel looked at, and the grid would have to lay its background under the whole item.
        EXPECT_EQ(!opaque.isEmpty(), c.claimsSome);
        int differing = 0;
        // A region is walked as its separate rectangles, so see-through gaps between them are not
        // tested. The bottom and right of a QRect are inside it, hence the loops run up to and
        // including them.
        for (const QRect &part : opaque) {
            for (int y = part.top(); y <= part.bottom(); ++y)
                for (int x = part.left(); x <= part.right(); ++x)
                    differing += onBlack.pixel(x, y) != onMagenta.pixel(x, y) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(FileItemOpaqueAreaTest, ARowGivenAnotherFileDrawsTheNewFilesTexts)
{
    auto state = listOf(FileListPageType::filtered);
    auto context = std::make_shared<ItemContext>();
    context->look = ItemLook::current();
    FileTableRow row(state, fileOf(1, 50, u"f-11"_s), 0, context);
    // Reading the texts before the change makes the row work them out for its first file, so that
    // setContent has old ones to replace. The lookup matches a whole entry of the list and not a
    // part of one.
    ASSERT_TRUE(row.drawnTexts().contains(u"11"_s));
    row.setContent(state, fileOf(1, 50, u"f-22"_s), 0, context);
    EXPECT_TRUE(row.drawnTexts().contains(u"22"_s));
    EXPECT_FALSE(row.drawnTexts().contains(u"11"_s));
}

// ---- what the items keep between frames

namespace {

// The box around the pixels drawn, empty when none.
QRect inked(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha of 40 or less is taken as the soft edge of a glyph and left out, so faint
            // smoothing does not widen the box. Uniting with the empty starting box gives the
            // pixel itself, so the first hit sets the box.
            if (qAlpha(image.pixel(x, y)) > 40)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Draws on a transparent image so that inked can find the glyphs by their alpha alone. Direction
// and alignment are right to left as for the Persian texts, and the size of 16 matches the one the
// tests measure with.
QImage drawnText(const QString &text, const QRectF &box, int lines = 1)
{
    QImage image(700, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setLayoutDirection(Qt::RightToLeft);
    drawItemText(painter, box, text, 16, Qt::black, false, Qt::AlignRight | Qt::AlignVCenter, lines);
    return image;
}

} // namespace

// The laid-out texts are kept by text and font; the cut to a box must follow each box,
// or a text first drawn in a narrow box stays cut in a wide one.
TEST(ItemPaintCacheTest, EachBoxGetsItsOwnCutOfAKeptText)
{
    const QString text = u"تهران، خیابان ولیعصر، کوچه بهار، پلاک دوازده"_s;
    const double natural = ItemPaintCache::textWidth(text, 16, false);
    // Stops the test early when the text measures too little, since the shares of its width used
    // below would then say nothing.
    ASSERT_GT(natural, 200);
    // The order matters: narrow, less narrow, wide, narrow again, wide again. The text and font
    // stay the same, so a cut kept from one box would show in the next, either as a cut text in a
    // wide box or an overflowing one in a narrow box.
    const struct {
        double width;
        bool whole;
    } cases[] = {{natural * 0.4, false}, {natural * 0.7, false}, {natural + 30, true}, {natural * 0.4, false},
                 {natural + 60, true}};
    for (const auto &c : cases) {
        const QRectF box(20, 20, c.width, 40);
        const QRect drawn = inked(drawnText(text, box));
        ASSERT_FALSE(drawn.isEmpty()) << c.width;
        // One pixel of slack on each side allows for smoothed edges; ink beyond that has run out
        // of its box.
        EXPECT_TRUE(box.toAlignedRect().adjusted(-1, -1, 1, 1).contains(drawn)) << c.width;
        // The ink is somewhat narrower than the measured width, which includes the space around
        // the glyphs, so nine tenths of it counts as the whole text.
        if (c.whole)
            EXPECT_GT(drawn.width(), natural * 0.9) << c.width;
        else // cut with an ellipsis: it fills most of its box, and no more
            EXPECT_TRUE(drawn.width() > c.width * 0.75 && drawn.width() <= c.width + 1) << c.width << " " << drawn.width();
    }
}

// The width of 0.6 of the text is too little for one line in both drawings, so only the height
// decides: 100 has room for the second line, 24 does not, although two lines are allowed in both.
TEST(ItemPaintCacheTest, TwoLinesOnlyWhereTwoLinesFit)
{
    const QString text = u"تهران، خیابان ولیعصر، کوچه بهار، پلاک دوازده، طبقه سوم"_s;
    const double natural = ItemPaintCache::textWidth(text, 16, false);
    const QRect high = inked(drawnText(text, QRectF(20, 10, natural * 0.6, 100), 2));
    const QRect low = inked(drawnText(text, QRectF(20, 10, natural * 0.6, 24), 2));
    EXPECT_GT(high.height(), low.height() * 1.5) << "wrapped where two lines fit";
    EXPECT_LE(low.height(), 26) << "one cut line where they do not";
}

// Icons and badges are kept as pictures by colour as well as by shape.
TEST(ItemPaintCacheTest, AnIconKeptInOneColourIsDrawnAnewInAnother)
{
    // Red comes back after blue, so the third round also checks that the picture kept for red was
    // not replaced or tinted by the blue one.
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::red)}) {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ItemPaintCache::drawIcon(painter, AppIcon::mdi(u"pin"_s), QRectF(0, 0, 40, 40), 30, colour);
        // The painter is ended before the image is read, so that its drawing is complete and it no
        // longer holds the image.
        painter.end();
        qint64 red = 0;
        qint64 blue = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                red += qRed(image.pixel(x, y));
                blue += qBlue(image.pixel(x, y));
            }
        }
        // A pixel adds at most 255 to a sum, so passing 50 * 255 takes more than 50 pixels of ink.
        // The other channel must be exactly 0, so even a trace of the other colour fails.
        EXPECT_GT(colour == Qt::red ? red : blue, 50 * 255) << colour.name().toStdString();
        EXPECT_EQ(colour == Qt::red ? blue : red, 0) << colour.name().toStdString();
    }
}

// A long list scrolled through must not keep every cover it passed.
TEST(ItemPicturesTest, KeepsNoMoreThanItsBudgetAndLoadsALetGoPictureAgain)
{
    QTemporaryDir folder;
    const QSize box(400, 400); // 625 KiB a picture: the budget holds about 26
    // 400 * 400 pixels of 4 bytes are 640000 bytes, or 625 KiB. Fourteen pictures more than the
    // budget has room for make sure that some must be let go, whatever the budget is set to.
    const int count = ItemPictures::kBudgetKiB / 625 + 14;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QImage photo(500, 500, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 7 % 360, 200, 200));
        paths << folder.filePath(u"p"_s + QString::number(i) + u".png"_s);
        ASSERT_TRUE(photo.save(paths.back()));
    }
    ItemPictures pictures;
    // The spy is in place before the first request, so no load can finish uncounted.
    QSignalSpy loaded(&pictures, &ItemPictures::loaded);
    // The first request for a path returns a null picture and starts its load; the caller learns
    // of the result from the loaded signal and has to ask again.
    for (const QString &path : paths)
        EXPECT_TRUE(pictures.picture(path, box).isNull()) << "loads off the interface thread";
    // Waiting runs the event loop, which lets the signals arrive, and gives up after 20 seconds.
    // The budget is checked only after this, when each picture has been loaded once and the older
    // ones had to make room.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() >= count; }, 20000)) << loaded.count();
    EXPECT_LE(pictures.keptBytes(), qint64(ItemPictures::kBudgetKiB) * 1024);
    int kept = 0;
    // This loop counts and also asks: a null answer means the picture was let go and starts its
    // load again. With 40 pictures of which 26 were kept, 14 more signals would follow, and the
    // wait at the end expects 54 in all.
    for (const QString &path : paths)
        kept += pictures.picture(path, box).isNull() ? 0 : 1;
    // The two bounds belong together: something must be kept or the cache is of no use, and
    // something must be gone or the budget was never reached.
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, count);
    // The ones let go were asked for again just now and come back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.count() >= count + (count - kept); }, 20000)) << loaded.count();
}

// ---- header

TEST(FileListHeaderRules, TheBarOfEachState)
{
    // Selection wins over an open search or label bar, and with nothing open the app bar is shown.
    const struct {
        bool search, label, selection;
        HeaderBar bar;
    } cases[] = {
        {false, false, false, HeaderBar::app},   {true, false, false, HeaderBar::search},
        {false, true, false, HeaderBar::label},  {true, false, true, HeaderBar::selection},
        {false, true, true, HeaderBar::selection}, {false, false, true, HeaderBar::selection},
    };
    for (const auto &c : cases) {
        FileListState state;
        state.searchBarOpen = c.search;
        state.labelBarOpen = c.label;
        state.selectionMode = c.selection;
        EXPECT_EQ(shownHeaderBar(state), c.bar) << c.search << c.label << c.selection;
    }
}

// As in the grid's fixture, the clock is declared first so that it is there before the header and
// is destroyed after it.
class FileListHeaderTest : public ::testing::Test {
protected:
    std::shared_ptr<FileListState> withLabelBar(bool open)
    {
        auto state = listOf(FileListPageType::dravonel);
        state->labelBarOpen = open;
        return state;
    }
    TestClock clock;
    FileListHeader header{nullptr};
};

TEST_F(FileListHeaderTest, TheLabelDotsStay300MsAfterTheBarHides)
{
    header.resize(1000, 60);
    header.show();
    header.setState(withLabelBar(true));
    EXPECT_EQ(header.shownBar(), HeaderBar::label);
    EXPECT_TRUE(header.labelBar()->showsDots());
    // The chosen bar changes at once, but the old one is still sliding away. Its dots have to stay
    // for that time, or the bar would empty itself while still in sight.
    header.setState(withLabelBar(false));
    EXPECT_EQ(header.shownBar(), HeaderBar::app);
    // 16 ms short of the wait the dots must still be there, and the next 16 ms take them away,
    // which pins the moment to within one step of 16 ms.
    clock.advance(FileListHeader::kDotsKeptMs - 16);
    EXPECT_TRUE(header.labelBar()->showsDots());
    clock.advance(16);
    EXPECT_FALSE(header.labelBar()->showsDots());
    // After the slide has had its full time the app bar rests at offset 0 and the label bar 200
    // below the edge, out of view.
    clock.advance(FileListHeader::kSlideMs);
    EXPECT_EQ(header.bottomOffsetOf(HeaderBar::app), 0);
    EXPECT_EQ(header.bottomOffsetOf(HeaderBar::label), -200);
}

TEST_F(FileListHeaderTest, ReopeningWithinTheWaitKeepsTheDots)
{
    header.setState(withLabelBar(true));
    header.setState(withLabelBar(false));
    // 200 ms falls inside the wait. Opening again must cancel the pending removal of the dots, and
    // the 400 ms that follow go past the time at which it would have happened.
    clock.advance(200);
    header.setState(withLabelBar(true));
    clock.advance(400);
    EXPECT_TRUE(header.labelBar()->showsDots());
}

TEST_F(FileListHeaderTest, SelectionModeShowsOnlyTheSelectionBarAndLeavingItBringsBackTheChosenBar)
{
    // The label bar stays marked as open while selecting, so both bars have a claim here; when the
    // selection ends, the unchanged flag brings the label bar back without anyone opening it
    // again.
    auto selecting = withLabelBar(true);
    selecting->selectionMode = true;
    header.setState(selecting);
    EXPECT_EQ(header.shownBar(), HeaderBar::selection);
    header.setState(withLabelBar(true));
    EXPECT_EQ(header.shownBar(), HeaderBar::label);
}

TEST(FileListAppBarTest, ThePinButtonIsRedInPinMode)
{
    FileListAppBar bar(nullptr);
    auto state = listOf(FileListPageType::dravonel);
    state->status = FileListStatus::pinMode;
    bar.setState(state);
    // Each entry pairs a button with whether it is drawn as active. The button before the pin
    // serves as a check that the mode lights the pin button and not its neighbour.
    const auto buttons = bar.shownButtons();
    ASSERT_EQ(buttons.size(), 4u) << "no agents and no rights: no private-files or bin button";
    EXPECT_EQ(buttons[1].first, FileListAppBar::Button::pin);
    EXPECT_TRUE(buttons[1].second);
    EXPECT_FALSE(buttons[0].second);
}

TEST(SortDialogTest, FieldsByTradeAndType)
{
    // For this pair of trade and type the fields have neither a building area nor a room count.
    // The comparison covers order as well, since the dialog lists the fields as they come.
    EXPECT_EQ(titlesOf(sortFields(2, 53)), QStringList({u"پیشفرض"_s, u"کد فایل"_s, u"متراژ زمین"_s, u"مبلغ رهن"_s,
                                                        u"مبلغ اجاره"_s, u"تاریخ ثبت"_s}));
    const QStringList apartmentSale{u"پیشفرض"_s, u"کد فایل"_s, u"متراژ بنا"_s, u"متراژ زمین"_s, u"تعداد اتاق"_s,
                                    u"قیمت هر متر"_s, u"مبلغ کل"_s, u"تاریخ ثبت"_s};
    EXPECT_EQ(titlesOf(sortFields(1, 50)), apartmentSale);
    // With neither trade nor type chosen the fields fall back to those of trade 1 and type 50, so
    // the dialog is never without choices.
    EXPECT_EQ(titlesOf(sortFields(std::nullopt, std::nullopt)), apartmentSale);
}

// The dialog works on copies of the field and order and hands them out only on save, through the
// callback. A state without an order field must give an empty field and not the first of the list.
TEST(SortDialogTest, NoFieldSelectedWithoutAnOrderFieldAndSavingSendsTheWorkingValues)
{
    FileListState state;
    state.orderType = u"desc"_s;
    QStringList sent;
    auto *dialog = new SortDialog(state, [&](const QString &field, const QString &order) { sent << field << order; });
    EXPECT_EQ(dialog->workingField(), QString());
    dialog->save();
    EXPECT_EQ(sent, QStringList({QString(), u"desc"_s}));
    dialog->chooseField(u"code.auto"_s);
    dialog->chooseOrder(u"asc"_s);
    dialog->save();
    // Saving leaves the dialog usable, so it is changed and saved a second time. Each save adds a
    // field and an order to sent, and skipping two entries leaves the second pair.
    EXPECT_EQ(sent.mid(2), QStringList({u"code.auto"_s, u"asc"_s}));
    delete dialog;
}

TEST(CountBadgeButtonTest, TheBadgeGrowsWithTheDigits)
{
    // No count and a count of zero both give width 0, which is how the button below ends up with
    // an empty badge rectangle. Above that the width goes by the number of digits: 18, 20 and 30.
    EXPECT_EQ(badgeWidthFor(std::nullopt), 0);
    EXPECT_EQ(badgeWidthFor(0), 0);
    EXPECT_EQ(badgeWidthFor(5), 18);
    EXPECT_EQ(badgeWidthFor(12), 20);
    EXPECT_EQ(badgeWidthFor(125), 30);
    CountBadgeButton button(new QWidget);
    button.resize(60, 60);
    button.setCount(125);
    EXPECT_EQ(button.badgeRect().width(), 30);
    button.setCount(0);
    EXPECT_TRUE(button.badgeRect().isEmpty());
}

// ---- page rules

TEST(FileListPageRules, SearchChips)
{
    FileListState state;
    state.tradeType = 1;
    state.propertyType = 50;
    // Three kinds of criteria: a fixed one that came with the list, a label with a value, and a
    // label without one. The last must still get a chip.
    auto fixed = FilterCriterion::make(u"price.price_1"_s, u"1"_s);
    fixed.isDefault = true;
    fixed.title = u"قیمت"_s;
    auto label = FilterCriterion::make(u"label"_s, u"4"_s);
    auto blank = FilterCriterion::make(u"label"_s, std::nullopt);
    state.filters = {fixed, label, blank};
    const auto chips = criterionChips(state);
    // Two chips come first for the trade and the property type, then one for each of the three
    // filters. Only the last two can be removed, as the fixed criterion is marked as default.
    ASSERT_EQ(chips.size(), 5u);
    EXPECT_EQ(std::count_if(chips.begin(), chips.end(), [](const auto &c) { return c.removable; }), 2);
    EXPECT_FALSE(chips[0].removable);
    EXPECT_FALSE(chips[2].removable);
    // Removing a chip uses this index on state.filters, so it must leave out the two leading
    // chips: chip 4 stands for filter 2. Using the chip's own position would run past the end of
    // the filters.
    EXPECT_EQ(chips[4].filterIndex, 2) << "the index in filters, not the chip's";
    EXPECT_EQ(hex(*chips[3].labelColor), hex(labelColor(4)));
    // A label criterion without a value takes the colour of label 3.
    EXPECT_EQ(hex(*chips[4].labelColor), hex(labelColor(3)));
}

TEST(FileListPageRules, TradeChooserValues)
{
    QStringList titles;
    for (int i = 1; i <= 8; ++i)
        titles << u"نوع "_s + QString::number(i);
    const QStringList entries = tradeChooserEntries(FileListPageType::filtered, titles);
    // One entry for everything, eight trades and eight archived trades make 17. The archived half
    // starts at entry 9, so the first archived trade sits at 8 + 1.
    ASSERT_EQ(entries.size(), 17);
    EXPECT_EQ(entries[0], u"همه"_s);
    EXPECT_EQ(entries[9], u"بایگانی نوع 1"_s);
    // The first entry means no trade filter and is given as -1. From there the position is the
    // trade itself, so choice 9, the archive of the first trade, becomes trade 9.
    EXPECT_EQ(tradeOfChoice(FileListPageType::filtered, 0), -1);
    EXPECT_EQ(tradeOfChoice(FileListPageType::filtered, 9), 9);
    const QStringList channel = tradeChooserEntries(FileListPageType::channel, {});
    // A channel has its own entries even though no titles are passed in, and a position there is
    // not the trade number by rule. The entry is therefore found by its text and must map to trade
    // 2.
    EXPECT_EQ(tradeOfChoice(FileListPageType::channel, int(channel.indexOf(u"اجاره"_s))), 2);
}

TEST(FileListPageRules, EmptyPicturesPerMode)
{
    const QString folder = AppGlobals::assetsDirectory();
    FileListState state;
    // Set from the start to show that the bin and pin modes ignore it. It is used only in the
    // normal mode, and once cleared the general picture takes its place.
    state.emptyImage = u"/pictures/empty.webp"_s;
    state.status = FileListStatus::binMode;
    EXPECT_EQ(emptyListPicture(state), folder + u"/image/placeholder/bin_empty.webp"_s);
    state.status = FileListStatus::pinMode;
    EXPECT_EQ(emptyListPicture(state), folder + u"/image/placeholder/pin_empty.webp"_s);
    state.status = FileListStatus::normal;
    EXPECT_EQ(emptyListPicture(state), u"/pictures/empty.webp"_s);
    state.emptyImage.clear();
    EXPECT_EQ(emptyListPicture(state), folder + u"/image/placeholder/dravonel_empty.webp"_s);
}

// At night a downloaded picture gives way to its night twin; a file of the opener's
// own outside the pictures, or an animation, stays as it is.
TEST(FileListPageRules, EmptyPicturesFollowTheNight)
{
    const QString pictures = AppGlobals::assetsDirectory() + u"/image/placeholder/"_s;
    struct Case {
        FileListStatus status;
        QString emptyImage;
        QString day;
        QString night;
    };
    // The case given a night picture expects that same name by day and by night: it is neither
    // turned back into a day picture nor given the ending twice.
    const Case cases[] = {
        {FileListStatus::binMode, {}, pictures + u"bin_empty.webp"_s, pictures + u"bin_empty_night.webp"_s},
        {FileListStatus::pinMode, {}, pictures + u"pin_empty.webp"_s, pictures + u"pin_empty_night.webp"_s},
        {FileListStatus::normal, {}, pictures + u"dravonel_empty.webp"_s, pictures + u"dravonel_empty_night.webp"_s},
        {FileListStatus::normal, pictures + u"draft_empty.webp"_s, pictures + u"draft_empty.webp"_s,
         pictures + u"draft_empty_night.webp"_s},
        {FileListStatus::normal, pictures + u"search_empty_night.webp"_s, pictures + u"search_empty_night.webp"_s,
         pictures + u"search_empty_night.webp"_s},
        {FileListStatus::normal, u"/pictures/empty.webp"_s, u"/pictures/empty.webp"_s, u"/pictures/empty.webp"_s},
        {FileListStatus::normal, AppGlobals::assetsDirectory() + u"/lottie/anim_guitar.json"_s,
         AppGlobals::assetsDirectory() + u"/lottie/anim_guitar.json"_s,
         AppGlobals::assetsDirectory() + u"/lottie/anim_guitar.json"_s},
    };
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.emptyImage.toStdString() + (dark ? " at night" : " by day"));
            FileListState state;
            state.status = c.status;
            state.emptyImage = c.emptyImage;
            EXPECT_EQ(emptyListPicture(state), dark ? c.night : c.day);
        }
    }
    // Sets the shared appearance back to light, since the loop ends in the dark one and later
    // tests would otherwise draw with night colours.
    useAppearance(false);
}

TEST(FileListPageRules, MatchTabCounts)
{
    std::vector<FileViewModel> files = manyFiles(5);
    // The first file keeps no status at all. It counts in tab 0 together with the unknown one,
    // which gives 2 there, then 1 not suitable, 2 visited and 0 in the last tab.
    files[1].setMatchStatus(MatchTagType::unknown);
    files[2].setMatchStatus(MatchTagType::notSuitable);
    files[3].setMatchStatus(MatchTagType::visited);
    files[4].setMatchStatus(MatchTagType::visited);
    EXPECT_EQ(matchTabCounts(files), (std::vector<qint64>{2, 1, 2, 0}));
    EXPECT_TRUE(fitsMatchTab(files[0], 7)) << "an index outside 0 to 3 shows tab 0";
    EXPECT_FALSE(fitsMatchTab(files[2], 7));
}

TEST(FileListPageRules, EachMatchTabTakesItsStatuses)
{
    // Rows: no status, unknown, not suitable, visited, part paid; columns: tabs -1 to 4.
    const std::optional<MatchTagType> statuses[] = {std::nullopt, MatchTagType::unknown, MatchTagType::notSuitable,
                                                    MatchTagType::visited, MatchTagType::partPaid};
    // A character for each tab from -1 to 4. In "110001" the ones stand for tabs -1, 0 and 4: both
    // tabs out of range act as tab 0. A status belongs to one real tab, so the middle four
    // characters hold a single 1.
    const char *fits[] = {"110001", "110001", "001000", "000100", "000010"};
    for (std::size_t i = 0; i < std::size(statuses); ++i) {
        FileViewModel file;
        file.setMatchStatus(statuses[i]);
        QString row;
        for (qint64 tab = -1; tab <= 4; ++tab)
            row += fitsMatchTab(file, tab) ? u'1' : u'0';
        EXPECT_EQ(row, QString::fromLatin1(fits[i])) << i;
    }
}

TEST(FileListPageRules, TapsPerMode)
{
    FileListState state;
    EXPECT_EQ(tapOf(state), ItemTap::openFile);
    EXPECT_TRUE(opensContextMenu(state));
    state.selectionMode = true;
    EXPECT_EQ(tapOf(state), ItemTap::toggleSelection);
    EXPECT_FALSE(opensContextMenu(state));
    // Selection mode is still on at this point, so the answer also shows the order of the rules: a
    // match file decides the tap before the selection does.
    state.matchFile = fileOf(1, 50, u"f-1"_s);
    EXPECT_EQ(tapOf(state), ItemTap::matchMenu) << "a match list never opens directly";
    EXPECT_FALSE(opensContextMenu(state));
    FileListState chat;
    chat.status = FileListStatus::chatMode;
    EXPECT_FALSE(opensContextMenu(chat));
}

TEST(FileListPageRules, DetailsArguments)
{
    FileListState bin;
    bin.status = FileListStatus::binMode;
    bin.pageType = FileListPageType::dravonel;
    bin.labelCode = 3;
    bin.title = u"کلاسور"_s;
    bin.filters = {FilterCriterion::make(u"trade_ref"_s, u"1"_s)};
    // The database id 42 differs from the code 7 taken from "f-7", so a query filled from the
    // wrong one of the two would be noticed.
    FileViewModel file = fileOf(1, 50, u"f-7"_s, [](File &f) { f.id = 42; });
    // The details page must step through the same files as the list, so the query repeats the
    // list's conditions: its own filter stays first, then the deleted status, then the label code
    // as text.
    FileListQuery query = detailsQueryFor(bin, file);
    ASSERT_EQ(query.filters.size(), 3u);
    EXPECT_EQ(query.filters[1].key, u"status.delete"_s);
    EXPECT_EQ(query.filters[1].value.value1, u"true"_s);
    EXPECT_EQ(query.filters[2].key, u"label"_s);
    EXPECT_EQ(query.filters[2].value.value1, u"3"_s);
    EXPECT_EQ(query.currentId, 42);
    // No binder colour is set, and the query carries that as the word null and not as an empty
    // string. The second state below has colour 4 and sends it as text.
    EXPECT_EQ(query.dravonelColor, u"null"_s);
    EXPECT_EQ(query.dravonelName, u"کلاسور"_s);
    EXPECT_EQ(query.pageType, FileListPageType::dravonel);

    FileListState mine;
    mine.status = FileListStatus::isPrivateMode;
    mine.privateAgentId = 9;
    mine.binderColor = 4;
    query = detailsQueryFor(mine, file);
    // Private mode adds two conditions to an empty filter list: the private status and the agent
    // whose files are shown.
    ASSERT_EQ(query.filters.size(), 2u);
    EXPECT_EQ(query.filters[0].key, u"status.is_private"_s);
    EXPECT_EQ(query.filters[1].key, u"agent_id"_s);
    EXPECT_EQ(query.filters[1].value.value1, u"9"_s);
    EXPECT_EQ(query.dravonelColor, u"4"_s);

    FileListState match;
    match.matchFile = fileOf(5, 50, u"m-1"_s);
    match.matchTab = 2;
    match.filters = {FilterCriterion::make(u"district_array"_s, u"d1"_s)};
    query = detailsQueryFor(match, file);
    EXPECT_EQ(query.matchTag, 2);
    EXPECT_EQ(query.matchFileId, u"m-1"_s);
    // In a match list the district criterion goes out under another key than the one the list
    // holds, so the key is translated while the query is built.
    EXPECT_EQ(query.filters[0].key, u"district_match"_s);

    FileListState chat;
    chat.status = FileListStatus::chatMode;
    query = detailsQueryFor(chat, file);
    // From a chat only the one file is opened. Its id goes into fileId, currentId stays at -1
    // because there is no list to find a place in, and the page type is unknown.
    EXPECT_EQ(query.fileId, 42);
    EXPECT_EQ(query.currentId, -1);
    EXPECT_EQ(query.pageType, FileListPageType::unknown);
}

// Trade 8 is the last that counts matches; 9 and 16 are the ends of the archived range that the
// trade chooser builds. A file that already has a count is not counted again, even when that count
// is 0.
TEST(FileListPageRules, WhoCountsMatches)
{
    FileListState list;
    EXPECT_TRUE(countsMatches(list, fileOf(8, 50, u"f-1"_s)));
    EXPECT_FALSE(countsMatches(list, fileOf(9, 50, u"f-1"_s)));
    EXPECT_FALSE(countsMatches(list, fileOf(16, 50, u"f-1"_s)));
    EXPECT_FALSE(countsMatches(list, fileOf(1, 50, u"f-1"_s, [](File &f) { f.matchCount = 0; })));
    FileListState match;
    match.pageType = FileListPageType::match;
    EXPECT_FALSE(countsMatches(match, fileOf(1, 50, u"f-1"_s)));
    FileListState bin;
    bin.status = FileListStatus::binMode;
    EXPECT_FALSE(countsMatches(bin, fileOf(1, 50, u"f-1"_s)));
}

TEST(FileItemMatchCountTest, CountsAfterTheWaitOnlyWhileTheItemLives)
{
    TestClock clock;
    int counted = 0;
    auto context = std::make_shared<ItemContext>();
    // The callback stands in for the real count and writes its result into the file it is given.
    // That must be the item's own file, as the test reads the 3 back from the item.
    context->countMatches = [&](File &file) {
        ++counted;
        file.matchCount = 3;
    };
    auto state = listOf(FileListPageType::filtered);
    {
        FileCardItem item(state, fileOf(1, 50, u"f-1"_s), 0, context);
        // The wait starts when the item is built. 16 ms before its end nothing may be counted, so
        // items that only pass by during a fast scroll cost no count.
        clock.advance(FileListItem::kMatchCountDelayMs - 16);
        EXPECT_EQ(counted, 0);
        clock.advance(16);
        EXPECT_EQ(counted, 1);
        EXPECT_EQ(item.file().file().matchCount, 3);
    }
    {
        auto gone = std::make_unique<FileCardItem>(state, fileOf(1, 50, u"f-2"_s), 0, context);
        clock.advance(500);
        // Destroying the item has to cancel its pending count. A timer that fired later would
        // raise the counter and reach into an item that no longer exists.
        gone.reset(); // scrolled out of view
        clock.advance(FileListItem::kMatchCountDelayMs);
        EXPECT_EQ(counted, 1);
    }
}

TEST(FileBadgesTest, TheCardsBadgesInOrder)
{
    FileListState state;
    FileViewModel file = fileOf(1, 50, u"f-1"_s, [](File &f) {
        f.isPrivate = true;
        f.adStatus = AdStatus::published;
        f.toggles = QStringList{u"condition.720"_s, u"joints.250"_s};
        f.matchCount = 2;
    });
    QStringList icons;
    // Turns the badges into one line of text so that order and gaps can be compared together. A
    // gap becomes a bar and the age a word, as neither is told by an icon name.
    for (const auto &badge : fileBadges(state, file, false, 0))
        icons << (badge.kind == FileBadge::Kind::gap ? u"|"_s : badge.kind == FileBadge::Kind::age ? u"age"_s : badge.icon);
    EXPECT_EQ(icons.join(u' '), u"| age | clipboardAccount | accountHardHat | fileLock | televisionClassic | elevatorPassenger"_s);
    FileListState match;
    match.pageType = FileListPageType::match;
    // The same file now has both a match count and a match status. The kind of page decides which
    // is shown: the status in a match list, the count elsewhere.
    file.setMatchStatus(MatchTagType::visited);
    icons.clear();
    for (const auto &badge : fileBadges(match, file, false, 0))
        icons << badge.icon;
    EXPECT_TRUE(icons.contains(u"eye"_s));
    EXPECT_FALSE(icons.contains(u"clipboardAccount"_s)) << "no match count in a match list";
    EXPECT_FALSE(fileBadges(state, file, false, 0).empty());
    icons.clear();
    for (const auto &badge : fileBadges(state, file, false, 0))
        icons << badge.icon;
    EXPECT_FALSE(icons.contains(u"eye"_s)) << "no match status outside a match list";
}

// The limit counts gaps as entries too. Ten entries, which are five badges with a gap before each,
// still fit one line, and the eleventh causes the split.
TEST(FileBadgesTest, TheRowSplitsMoreThanTenEntriesIntoTwoLines)
{
    FileListState state;
    const auto tenEntries = fileOf(1, 50, u"f-1"_s, [](File &f) {
        f.isPrivate = true;
        f.adStatus = AdStatus::published;
        f.toggles = QStringList{u"condition.705"_s, u"joints.250"_s};
    });
    // gap, age, gap, book, gap, private, gap, ad, gap, elevator
    EXPECT_EQ(fileBadges(state, tenEntries, true, 0).size(), 10u);
    EXPECT_EQ(badgeLines(fileBadges(state, tenEntries, true, 0)).size(), 1u);
    const auto eleven = fileOf(1, 50, u"f-1"_s, [](File &f) {
        f.isPrivate = true;
        f.adStatus = AdStatus::published;
        f.toggles = QStringList{u"condition.705"_s, u"condition.707"_s};
    });
    const auto lines = badgeLines(fileBadges(state, eleven, true, 0));
    ASSERT_EQ(lines.size(), 2u);
    // Eleven entries are halved with the odd one going to the second line: 11 / 2 gives 5 for the
    // first and leaves 6.
    EXPECT_EQ(lines[0].size(), 5u);
    EXPECT_EQ(lines[1].size(), 6u);
}

// The number of cells has to follow the columns for the same trade and type, or values would stand
// under the wrong titles.
TEST(FileTableRowRules, CellsOfASaleApartmentAndAPartnershipRequest)
{
    FileListState state;
    EXPECT_EQ(rowCells(state, fileOf(1, 50, u"f-1"_s)).size(), 12u);
    EXPECT_EQ(rowCells(state, fileOf(7, 53, u"f-1"_s)).size(), 9u);
    const auto cells = rowCells(state, fileOf(1, 50, u"f-1"_s));
    EXPECT_EQ(cells[9].text, u"مدیر"_s) << "a file without an agent";
}

TEST(FileTableRowRules, FiguresShrinkToTheirCellWhereWordsAreCut)
{
    auto state = listOf(FileListPageType::dravonel);
    auto context = std::make_shared<ItemContext>();
    context->look.valueTextSize = 22;
    const FileViewModel file = fileOf(1, 50, u"f-1006"_s, [](File &f) {
        f.price1 = 26937000;
        f.price2 = 26937000000;
        auto agent = std::make_shared<User>();
        agent->fullName = u"محمدرضا شجاعی‌فرد"_s;
        f.agent.setTarget(agent);
    });
    const FileTableRow row(state, file, 0, context);
    const auto cells = rowCells(*state, file);
    // Finds a cell by its text instead of its position, which keeps the test independent of the
    // column order and checks the grouping of the digits on the way.
    const auto cellOf = [&](const QString &text) {
        const auto found = std::find_if(cells.begin(), cells.end(), [&](const RowCell &c) { return c.text == text; });
        EXPECT_NE(found, cells.end()) << text.toStdString();
        return *found;
    };
    const RowCell total = cellOf(u"26,937,000,000"_s);
    EXPECT_EQ(total.share, 2) << "the column keeps its share of the row";
    struct Case {
        double cellWidth;
        bool smaller;
    };
    // At 400 the number fits and keeps the size of 22; at 110 and 70 it has to shrink. Both sides
    // are tested because a size that always shrank would fit as well.
    for (const Case &c : {Case{400, false}, Case{110, true}, Case{70, true}}) {
        SCOPED_TRACE(c.cellWidth);
        const double size = row.textSizeIn(total, c.cellWidth);
        EXPECT_EQ(size < 22, c.smaller) << size;
        // 4 pixels of the cell stay free, so at a cell width of 70 the number may measure 66 at
        // most. A figure cut with an ellipsis could be read as a smaller amount.
        EXPECT_LE(ItemPaintCache::textWidth(total.text, size, false), c.cellWidth - 4) << "the whole number shows";
    }
    for (const QString &figure : {u"1006"_s, u"26,937,000"_s})
        EXPECT_TRUE(cellOf(figure).shrinks) << figure.toStdString();
    // A name is words: it keeps its size and is cut with an ellipsis.
    const RowCell agent = cellOf(u"محمدرضا شجاعی‌فرد"_s);
    EXPECT_FALSE(agent.shrinks);
    EXPECT_EQ(row.textSizeIn(agent, 70), 22);
}

TEST(FileTableRowRules, CellColoursAlternateAndSelectedBinRowsAreBlueGrey)
{
    // The expected shades are those of the light appearance, so it is set here and not taken over
    // from whichever test ran before.
    useAppearance(false);
    auto state = listOf(FileListPageType::dravonel);
    state->status = FileListStatus::binMode;
    auto context = std::make_shared<ItemContext>();
    FileViewModel file = fileOf(1, 50, u"f-1"_s);
    file.setSelected(true);
    FileTableRow row(state, file, 0, context);
    const auto colors = row.cellColors();
    // The first and third cells are equal and the second is lighter, which shows that the shade
    // alternates by cell and starts with the darker one.
    EXPECT_EQ(hex(colors[0]), u"#B0BEC5"_s);
    EXPECT_EQ(hex(colors[1]), u"#CFD8DC"_s);
    EXPECT_EQ(hex(colors[2]), u"#B0BEC5"_s);
    ItemLook look;
    look.fileColor = true;
    EXPECT_EQ(hex(rowCellColorEven(look, false, false, 3)), hex(MaterialSwatch::blue.shade(100)));
}

// ---- the withheld name

class FileItemNameTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        // The base sets up the repository first, because makeAgency fills it.
        RepositoryTest::SetUp();
        makeAgency();
    }
    // Carries both a customer name and an address, so the tests can check that the two are
    // withheld together.
    FileViewModel customerFile()
    {
        return fileOf(1, 50, u"f-1"_s, [](File &f) {
            Contact contact;
            contact.fullName = u"کیانوش مرادی"_s;
            f.customer.setTarget(contact);
            f.address = u"خیابان نهم"_s;
        });
    }
};

TEST_F(FileItemNameTest, AWithheldNameIsInNoPictureOrText)
{
    // Signing in comes before the rights are read, as they are taken from the current user at that
    // moment. The state then holds them and the items go by the state.
    signIn(agent);
    auto state = listOf(FileListPageType::dravonel);
    state->accessRights = AccessRights::ofCurrentUser(hub());
    auto context = std::make_shared<ItemContext>();
    context->look = ItemLook::current();
    const FileViewModel file = customerFile();
    EXPECT_EQ(shownCustomerName(file, state->accessRights), kWithheldName.toString());
    FileCardItem card(state, file, 0, context);
    FileTableRow row(state, file, 0, context);
    // Looks at what assistive tools are given as well as at what is painted, since a name hidden
    // only in the drawing could still be read out.
    for (const FileListItem *item : {static_cast<const FileListItem *>(&card), static_cast<const FileListItem *>(&row)}) {
        EXPECT_FALSE(item->accessibleText().contains(u"کیانوش"_s));
        EXPECT_FALSE(item->drawnTexts().join(u' ').contains(u"خیابان نهم"_s)) << "nor the address";
        EXPECT_TRUE(item->drawnTexts().contains(kWithheldName.toString()));
    }
    // The picture of the card and the row equals that of the same file without a name.
    const FileViewModel nameless = fileOf(1, 50, u"f-1"_s);
    // Both pictures of a pair use the same size and white ground, so a difference can only come
    // from the items. The row is stretched to the card's rectangle, which does no harm as both
    // rows are.
    const auto picture = [&](const FileListItem &item) {
        QImage image(300, 372, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        item.paint(painter, QRectF(0, 0, 300, 372));
        return image;
    };
    // The reference file has neither customer nor address. Equal pixels mean that the drawing does
    // not even tell whether there is a name to withhold, nor how long it is.
    EXPECT_EQ(picture(card), picture(FileCardItem(state, nameless, 0, context)));
    EXPECT_EQ(picture(row), picture(FileTableRow(state, nameless, 0, context)));
}

TEST_F(FileItemNameTest, TheManagerSeesTheName)
{
    // The same file and the same function as for the agent, with only the signed-in user changed,
    // so the difference comes from the rights.
    signIn(owner);
    FileListState state;
    state.accessRights = AccessRights::ofCurrentUser(hub());
    EXPECT_EQ(shownCustomerName(customerFile(), state.accessRights), u"کیانوش مرادی"_s);
}

// Choosing another property type shrinks the old bar and grows the new one together over
// 220 ms; the strip keeps its band even with no tab.
TEST(PropertyTypeTabBarTest, TheSelectionBarMovesOver220Ms)
{
    TestClock clock;
    PropertyTypeTabBar bar;
    bar.resize(600, PropertyTypeTabBar::kHeight);
    bar.show();
    auto tabs = [](int selected) {
        std::vector<PropertyTypeTab> list;
        for (int i = 0; i < 3; ++i)
            list.push_back({50 + i, u"نوع"_s, 10 + i, i == selected});
        return list;
    };
    // The first tabs appear with the bar at its full width of 60 and nothing to wait for; only a
    // later change of the selected tab is animated.
    bar.setTabs(tabs(0), std::nullopt);
    EXPECT_EQ(bar.barWidth(0), 60);
    EXPECT_EQ(bar.barWidth(1), 0);

    bar.setTabs(tabs(1), std::nullopt);
    // Halfway, one bar has shrunk and the other has grown to about 30 of 60. The margin of 4
    // allows for the animation moving in steps. The third tab takes no part and must stay at 0.
    clock.advance(PropertyTypeTabBar::kBarMs / 2);
    EXPECT_NEAR(bar.barWidth(0), 30, 4);
    EXPECT_NEAR(bar.barWidth(1), 30, 4);
    EXPECT_EQ(bar.barWidth(2), 0);
    // The 16 ms beyond the end leave room for a last step, so the widths are exact here and need
    // no margin.
    clock.advance(PropertyTypeTabBar::kBarMs / 2 + 16);
    EXPECT_EQ(bar.barWidth(0), 0);
    EXPECT_EQ(bar.barWidth(1), 60);
    EXPECT_EQ(bar.tabRect(0).width(), PropertyTypeTabBar::kTabWidth);

    bar.setTabs({}, std::nullopt);
    EXPECT_EQ(bar.height(), PropertyTypeTabBar::kHeight);
}

// Without a colour of its list the strip takes the header's ground of the appearance, and
// a change of appearance paints it again; a list's own colour stays.
TEST(PropertyTypeTabBarTest, TheGroundFollowsTheAppearance)
{
    struct Case {
        std::optional<QColor> background;
        QColor day;
        QColor night;
    };
    const Case cases[] = {
        {std::nullopt, QColor(0x0d, 0x47, 0xa1), QColor(0x1a, 0x22, 0x2d)},
        {QColor(0xc6, 0x28, 0x28), QColor(0xc6, 0x28, 0x28), QColor(0xc6, 0x28, 0x28)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.day.name().toStdString());
        useAppearance(false);
        // The bar lives through both changes of appearance, so the later checks show that it
        // repaints itself and not merely that a new bar starts with the right colour.
        PropertyTypeTabBar bar;
        bar.setTabs({{50, u"آپارتمان"_s, 3, true}}, c.background);
        EXPECT_EQ(bar.viewport()->palette().color(QPalette::Window), c.day);
        useAppearance(true);
        EXPECT_EQ(bar.viewport()->palette().color(QPalette::Window), c.night);
        // Going back to light checks the return and also leaves the shared appearance as other
        // tests expect it.
        useAppearance(false);
        EXPECT_EQ(bar.viewport()->palette().color(QPalette::Window), c.day);
    }
}

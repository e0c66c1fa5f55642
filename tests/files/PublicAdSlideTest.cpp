#include "PublishFixture.h"

#include "common/controls/Buttons.h"
#include "common/frames/AppBackButton.h"
#include "files/publish/PublicAdEditor.h"
#include "widgets/publish/PublishWidgets.h"

using namespace dv;
using namespace dv::test;

namespace {

class PublicAdSlideTest : public PublishTest {};

} // namespace

// The editor's pages slide over 300 ms on the kit clock: forwards the next page comes in
// from the end edge (the left, right to left) and pushes the old one out; backwards the
// other way round.
TEST_F(PublicAdSlideTest, ThePagesSlideOverThreeHundredMilliseconds)
{
    host->setLayoutDirection(Qt::RightToLeft);
    PublicAdEditor::show(host.get(), view(second), rights(), {}, PublicAdEditor::Ending::save);
    clock.advance(300);
    QPointer<PublicAdEditor> editor = topmost<PublicAdEditor>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(until([&] { return editor->isLoaded(); }));
    SlidingPages *pages = editor->pages();
    ASSERT_TRUE(pages);
    const QRect area = pages->contentsRect();
    EXPECT_FALSE(pages->isSliding());
    EXPECT_FALSE(pages->page(1)->isVisible());

    editor->mainButton()->click();
    ASSERT_EQ(editor->page(), 1);
    EXPECT_TRUE(pages->isSliding());
    clock.advance(150);
    EXPECT_TRUE(pages->page(0)->isVisible());
    EXPECT_TRUE(pages->page(1)->isVisible());
    EXPECT_LT(pages->page(1)->x(), area.x()) << "coming in from the left";
    EXPECT_GT(pages->page(0)->x(), area.x()) << "going out to the right";
    clock.advance(PublicAdEditor::kSlideMs - 150 - 16);
    EXPECT_TRUE(pages->isSliding());
    clock.advance(32);
    EXPECT_FALSE(pages->isSliding());
    EXPECT_EQ(pages->page(1)->geometry(), area);
    EXPECT_FALSE(pages->page(0)->isVisible());

    editor->backButton()->click();
    ASSERT_EQ(editor->page(), 0);
    clock.advance(150);
    EXPECT_GT(pages->page(0)->x(), area.x()) << "back from the right";
    clock.advance(200);
    EXPECT_EQ(pages->page(0)->geometry(), area);
    EXPECT_FALSE(pages->page(1)->isVisible());
}

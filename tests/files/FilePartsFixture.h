#pragma once

#include "RootWindow.h"
#include "KeyTyping.h"
#include "KitTestEnvironment.h"
#include "RepositoryFixture.h"
#include "ScreenPictures.h"
#include "TestClock.h"

#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"
#include "files/form/FileFormCards.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <variant>

namespace dv::test {

// A stand-in for the file form: it holds the state the cards read and keeps every
// event they send, in order.
class RecordingForm : public FileFormSink, public FileFormView {
public:
    void add(FileFormCardEvent event) override { events.push_back(std::move(event)); }
    const std::vector<Hashtag> &selectedHashtags() const override { return selected; }
    std::vector<Hashtag> &allHashtags() override { return hashtags; }
    const std::optional<AccessRights> &access() const override { return rights; }
    FileViewModel *file() override { return edited ? &*edited : nullptr; }
    std::vector<MediaItemRef> &media() override { return mediaList; }
    bool isBusy() const override { return busy; }

    template <class E>
    std::vector<E> sent() const
    {
        std::vector<E> out;
        for (const auto &event : events) {
            if (const auto *e = std::get_if<E>(&event))
                out.push_back(*e);
        }
        return out;
    }

    std::vector<FileFormCardEvent> events;
    std::vector<Hashtag> selected;
    std::vector<Hashtag> hashtags;
    std::optional<AccessRights> rights;
    std::optional<FileViewModel> edited;
    std::vector<MediaItemRef> mediaList;
    bool busy = false;
};

// A window to show the pieces in, on the test clock, with the store of an agency.
class FilePartsTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        // Toasts stand in the window.
        ASSERT_TRUE(test::showAsRootWindow(window, 900, 760));
    }
    void TearDown() override
    {
        test::releaseRootWindow(window);
        useAppearance(false);
        RepositoryTest::TearDown();
    }

    void settle(ModalRoute *route)
    {
        ASSERT_TRUE(clock.advanceUntil([route] { return route->progress() >= 1; }, 3000));
    }
    template <class R>
    static bool gone(QPointer<R> route, TestClock &clock)
    {
        return clock.advanceUntil([route] { return route.isNull(); }, 3000);
    }
    ModalRoute *topRoute() const { return ModalRoute::topmost(&window); }

    // Saves what the widget shows as <name>_light.png or <name>_dark.png into the
    // folder DRAVONEL_SCREENS names, when it names one.
    static void save(QWidget *widget, const QString &name) { dv::test::saveScreen(widget, name); }

    TestClock clock;
    QWidget window;
};


// Runs the body once light and once dark.
template <class F>
void inBothAppearances(F &&body)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        useAppearance(dark);
        body();
    }
    useAppearance(false);
}

} // namespace dv::test

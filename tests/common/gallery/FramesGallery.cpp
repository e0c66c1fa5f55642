/*
 * Draws page frames and window buttons without a running application by supplying a stub navigator
 * and an offline session. Frame parts depend on process-wide state in AppGlobals, the window mode
 * and the root navigator, so that state is set before the widgets are constructed. The helper
 * page() assembles navigator, scaffold and frame, and puts the window mode back to multi-window
 * before it returns.
 */
#include "GalleryRegistry.h"

#include "common/desktop/AppGlobals.h"
#include "common/frames/AppBackButton.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/frames/SessionEvents.h"
#include "common/frames/TabWindowButtons.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PageNavigator.h"
#include "common/state/PageEventRegistry.h"
#include "common/text/AppText.h"

#include <QtWidgets/QVBoxLayout>

using namespace dv;

namespace {

// A navigator with one page below the shown one, so that the back button shows.
class GalleryNavigator : public QWidget, public PageNavigator {
public:
    using QWidget::QWidget;
    // Navigation leads nowhere here: the coroutines finish with an empty or false result, so
    // pressing a button in a sample leaves the page as it is.
    QCoro::Task<QVariant> push(QString) override { co_return QVariant(); }
    bool canGoBack() const override { return true; }
    QCoro::Task<bool> maybeGoBack() override { co_return false; }
    void goBack(const QVariant &) override {}
};

// A session that reports no connection while store work is still going on, so both badges show at
// once.
class OfflineSession : public QObject, public SessionEvents {
public:
    bool isRealtimeConnected() const override { return false; }
    // A long realtime event was being written when the connection dropped.
    bool isStoreWorkUnderWay() const override { return true; }
    PageEventRegistry &pageEvents() override { return m_registry; }

private:
    PageEventRegistry m_registry;
};

QWidget *pageBody(const QString &text)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    AppTextOptions options;
    options.color = PaletteSlot::textSecondary;
    options.align = Qt::AlignCenter;
    column->addWidget(new AppText(text, options));
    return body;
}

// A page as a screen builds it: the scaffold around a frame with its header.
QWidget *page(bool multiWindow, bool offline, const QString &title)
{
    // Must come before any frame part is constructed. The mode is global, so it is reset at the
    // end; a single-window page would otherwise change pages built later in the same process.
    AppGlobals::setMultiWindowMode(multiWindow);
    auto *navigator = new GalleryNavigator;
    auto *layout = new QVBoxLayout(navigator);
    layout->setContentsMargins(0, 0, 0, 0);
    if (offline) {
        // Static because only its address is handed over: it has to outlive every navigator it is
        // provided to, and the page is built several times.
        static OfflineSession session;
        DependencyScope::provide(navigator, &session);
        AppGlobals::setRootNavigator(navigator);
    } else {
        AppGlobals::setRootNavigator(nullptr);
    }
    PageFrame::Options frame;
    frame.header.title = title;
    frame.header.showAction = true;
    frame.header.actionIcon = AppIcon::mdi(QStringLiteral("filter"));
    frame.body = pageBody(QStringLiteral("فایل های من"));
    PageScaffold::Options options;
    options.background = PaletteSlot::fieldBackground;
    options.body = new PageFrame(frame);
    auto *scaffold = new PageScaffold(options, navigator);
    layout->addWidget(scaffold);
    AppGlobals::setMultiWindowMode(true);
    return navigator;
}

} // namespace

DV_GALLERY_PAGE(pageFrames, 1000, 420)
{
    auto *sheet = new gallery::SampleSheet(2);
    // Two columns of 460, the 24 between them and the 16 margins on both sides add up to 976,
    // which fits the page width of 1000.
    auto *single = page(false, true, QStringLiteral("فیلتر"));
    single->setFixedSize(460, 330);
    sheet->add(QStringLiteral("single window, offline and store work badges, action and back"), single);
    // Built after the offline page, whose call made its own navigator the root. This call sets the
    // root back to null, so no pointer to that navigator is left once the sheet is deleted.
    auto *tabbed = page(true, false,
                        QStringLiteral("یک عنوان بسیار طولانی برای صفحه که در دو خط جا نمی شود و باید با سه نقطه کوتاه شود"));
    tabbed->setFixedSize(460, 330);
    sheet->add(QStringLiteral("multi-window: tab buttons, long title, room for the tab bar"), tabbed);
    return sheet;
}

DV_GALLERY_PAGE(backButtons, 600, 200)
{
    auto *sheet = new gallery::SampleSheet(3);
    sheet->add(QStringLiteral("AppBackButton with label"), new AppBackButton(PaletteSlot::accent, true));
    sheet->add(QStringLiteral("AppBackButton"), new AppBackButton);
    // Set here as well, because this page can be drawn alone, without page() having run before.
    AppGlobals::setMultiWindowMode(true);
    sheet->add(QStringLiteral("TabWindowButtons"), new TabWindowButtons(PaletteSlot::accent));
    return sheet;
}

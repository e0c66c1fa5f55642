/*
 * Lays out a page of records: a titled frame, a centred column with a search field and a list, and
 * an add button floating over them. Neither the column nor the button sits in a layout of the
 * body; an event filter on the body calls place, which sets their geometry. A page calls
 * addSearchAndList before it binds a controller with bindSearch, which needs the search field.
 */
#include "widgets/lists/RecordListPage.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/frames/PageFrame.h"
#include "common/routing/RouteHelpers.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "services/files/FileListArgs.h"
#include "shell/DesktopTaskbar.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

void openFileList(QWidget *context, const RouteArguments &arguments)
{
    // The widget and the arguments are parameters, not captures: parameters are kept in the
    // coroutine's frame across co_await, while captures would go with the temporary lambda. The
    // caller does not wait, as a QCoro task starts at once and goes on after its Task object is
    // dropped.
    [](QWidget *where, RouteArguments args) -> QCoro::Task<> {
        // Named: g++ 12 destroys the temporaries of an awaited expression twice.
        QCoro::Task<> push = pushRoute(where, u"file_list"_s, std::move(args));
        co_await push;
    }(context, arguments);
}

} // namespace

RecordListPage::RecordListPage(Frame frame, QWidget *parent)
    : QWidget(parent)
    , m_clearsTaskbar(frame.clearsTaskbar)
    , m_openFiles(frame.openFiles ? std::move(frame.openFiles) : OpenFiles(&openFileList))
{
    m_body = new QWidget;
    m_column = new QWidget(m_body);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(10, 10, 10, 0);
    m_columnLayout->setSpacing(10);

    PageFrame::Options options;
    options.header.title = std::move(frame.title);
    options.header.titleIcon = std::move(frame.titleIcon);
    options.body = m_body;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(std::move(options)));
    fillBackground(this, PaletteSlot::background);
    m_body->installEventFilter(this);
}

void RecordListPage::addSearchAndList(QWidget *list)
{
    m_search = new AppSearchField({.hint = u"جستجو"_s});
    m_columnLayout->addWidget(m_search);
    m_columnLayout->addWidget(list, 1);
    m_add = new AppIconButton({.radius = 28, .background = PaletteSlot::accent, .icon = AppIcon::mdi(u"plus"_s),
                               .iconSize = 30, .iconColor = QColor(0xFF, 0xFF, 0xFF), .elevation = 3},
                              m_body);
    // The button is a sibling of the column, so it has to be above it in the stacking order or the
    // list would cover it.
    m_add->raise();
}

void RecordListPage::bindSearch(TextController *controller)
{
    // A null controller or the one already in use leaves the field untouched, so this can be
    // called at every rebuild.
    if (controller && m_search->controller() != controller)
        m_search->setConfiguration({.hint = u"جستجو"_s, .controller = controller});
}

void RecordListPage::showFiles(const FileListArgs &args) { m_openFiles(this, queryArguments(args.toJson())); }

bool RecordListPage::eventFilter(QObject *watched, QEvent *event)
{
    // Show matters as well as Resize: place ignores the taskbar while the body is hidden, so sizes
    // set before showing take no account of it. The event itself is passed on, not consumed.
    if (watched == m_body && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QWidget::eventFilter(watched, event);
}

void RecordListPage::place()
{
    const int width = m_body->width();
    int covered = 0;
    if (m_clearsTaskbar) {
        if (auto *taskbar = window()->findChild<DesktopTaskbar *>(); taskbar && taskbar->isVisible() && m_body->isVisible()) {
            // Both rectangles are put into the window's coordinates before they are compared. A
            // body from 60 to 800 and a bar from 752 to 800 overlap by 48, so 692 of the body's
            // 740 remain; without an overlap the height is 0.
            const QRect bar(taskbar->mapTo(window(), QPoint(0, 0)), taskbar->size());
            const QRect mine(m_body->mapTo(window(), QPoint(0, 0)), m_body->size());
            covered = mine.intersected(bar).height();
        }
    }
    const int height = m_body->height() - covered;
    // At most 700 wide, with equal margins on a wider window.
    const int columnWidth = std::min(width, kColumnWidth);
    // A body 1000 wide puts the column at 150; one 500 wide gives it the full width from 0.
    m_column->setGeometry((width - columnWidth) / 2, 0, columnWidth, height);
    // The body can be resized or shown before addSearchAndList has made the button.
    if (m_add) {
        const QSize add = m_add->sizeHint();
        // Near the bottom, in the middle of the column.
        m_add->setGeometry((width - add.width()) / 2, height - add.height() - 20, add.width(), add.height());
    }
}

} // namespace dv

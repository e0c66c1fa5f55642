#include "districts/DistrictsPage.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/dialogs/TextInputDialog.h"
#include "common/frames/PageFrame.h"
#include "common/icons/IconView.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "districts/DistrictList.h"
#include "repositories/AccessRights.h"
#include "shell/DesktopTaskbar.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

void openFileList(QWidget *context, const RouteArguments &arguments)
{
    [](QWidget *where, RouteArguments args) -> QCoro::Task<> {
        // Named: g++ 12 destroys the temporaries of an awaited expression twice.
        QCoro::Task<> push = pushRoute(where, u"file_list"_s, std::move(args));
        co_await push;
    }(context, arguments);
}

} // namespace

DistrictsPage::DistrictsPage(DistrictsServices services, OpenFiles openFiles, QWidget *parent)
    : QWidget(parent), m_openFiles(openFiles ? std::move(openFiles) : OpenFiles(&openFileList))
{
    LocalStore &hub = services.hub;
    auto *body = new QWidget;
    m_column = new QWidget(body);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(10);

    // The drawer offers the page to managers only, but the route opens by name from
    // anywhere: the page asks itself.
    if (!AccessRights::ofCurrentUser(hub).isManager()) {
        column->addStretch(1);
        column->addWidget(new IconView(AppIcon::mdi(u"lockOutline"_s), 64, PaletteSlot::listIcon, m_column), 0,
                          Qt::AlignHCenter);
        column->addWidget(new AppText(kRefusedText.toString(), {.size = 17, .align = Qt::AlignCenter}, m_column));
        column->addStretch(2);
    } else {
        m_bloc = new DistrictsBloc(std::move(services), this);
        m_search = new AppSearchField({.hint = u"جستجو"_s});
        column->addWidget(m_search);
        // In every trade and in the bin too, drafts aside.
        m_list = new DistrictList(
            [&hub](const std::vector<District> &districts) { return std::make_unique<DistrictFileTally>(hub, districts); });
        column->addWidget(m_list, 1);
        m_add = new AppIconButton({.radius = 28, .background = PaletteSlot::accent, .icon = AppIcon::mdi(u"plus"_s),
                                   .iconSize = 30, .iconColor = QColor(0xFF, 0xFF, 0xFF), .elevation = 3},
                                  body);
        m_add->raise();
    }

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"map"_s);
    frame.body = body;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(std::move(frame)));
    fillBackground(this, PaletteSlot::background);
    body->installEventFilter(this);
    if (!m_bloc)
        return;

    connect(m_search, &AppSearchField::changed, this,
            [this](const QString &text) { m_bloc->add(SearchDistrictsEvent{text}); });
    connect(m_add, &TapArea::tapped, this, [this] { openTitleDialog(); });
    connect(m_list, &DistrictList::counted, this,
            [this](qint64 count, qint64 localId) { m_bloc->add(DistrictFileCountEvent{count, localId}); });
    connect(m_list, &DistrictList::editRequested, this,
            [this](int index, qint64 localId) { m_bloc->add(DistrictActionEvent{index, localId}); });
    connect(m_list, &DistrictList::deleteConfirmed, this,
            [this](int index, qint64 localId) { m_bloc->add(DeleteDistrictEvent{index, localId}); });
    connect(m_list, &DistrictList::mergeChosen, this, [this](const QString &sourceId, const QString &targetId) {
        m_bloc->add(MergeDistrictsEvent{sourceId, targetId});
    });
    connect(m_list, &DistrictList::opened, this, [this](const District &district) {
        m_openFiles(this, queryArguments(districtFilesArgs(district).toJson()));
    });
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    m_bloc->add(LoadDistrictsEvent{});
}

void DistrictsPage::draw(const DistrictsState &state)
{
    // A rename request only opens its dialog; the list stays as it is drawn.
    if (state.status == DistrictStatus::edit) {
        if (const auto renamed = state.editing())
            openTitleDialog(renamed, state.editIndex);
        return;
    }
    if (state.searchController && m_search->controller() != state.searchController.get())
        m_search->setConfiguration({.hint = u"جستجو"_s, .controller = state.searchController.get()});
    m_list->build(state.shownDistricts, state.allDistricts);
}

void DistrictsPage::openTitleDialog(const std::optional<District> &renamed, int index)
{
    if (!m_bloc)
        return;
    QPointer<DistrictsBloc> bloc(m_bloc);
    std::optional<int> row;
    qint64 localId = 0;
    if (renamed) {
        row = index;
        localId = renamed->id;
    }
    auto dialog = std::make_shared<TextInputDialog>(
        kDialogLabel.toString(),
        [bloc, row, localId](const QString &title) {
            if (bloc)
                bloc->add(SaveDistrictEvent{title, row, localId});
        },
        kDialogTitle.toString());
    dialog->icon = HeaderIcon{AppIcon::mdi(u"mapMarkerPlus"_s), 25, PaletteSlot::accent};
    dialog->initialText = renamed ? renamed->title.value_or(QString()) : QString();
    TextInputDialog::show(dialog, this);
}

bool DistrictsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_column->parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QWidget::eventFilter(watched, event);
}

void DistrictsPage::place()
{
    QWidget *body = m_column->parentWidget();
    const int width = body->width();
    // The desktop's taskbar lies over the bottom of the window: the list and the plus
    // button end above it.
    int covered = 0;
    if (auto *taskbar = window()->findChild<DesktopTaskbar *>(); taskbar && taskbar->isVisible() && body->isVisible()) {
        const QRect bar(taskbar->mapTo(window(), QPoint(0, 0)), taskbar->size());
        const QRect mine(body->mapTo(window(), QPoint(0, 0)), body->size());
        covered = mine.intersected(bar).height();
    }
    const int height = body->height() - covered;
    // At most 700 wide, with equal margins on a wider window.
    const int columnWidth = std::min(width, kColumnWidth);
    m_column->setGeometry((width - columnWidth) / 2, 0, columnWidth, height);
    if (m_add) {
        const QSize add = m_add->sizeHint();
        m_add->setGeometry((width - add.width()) / 2, height - add.height() - 20, add.width(), add.height());
    }
}

QWidget *buildDistrictsPage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new DistrictsPage(DistrictsServices::of(*session), {}, parent);
}

} // namespace dv

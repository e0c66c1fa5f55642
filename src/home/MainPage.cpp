/*
 * Hosts the home screen under its door animation and app lock, and redraws it from the state its
 * bloc publishes. Once a SessionManager can be found, start() builds the bloc, the theme switcher,
 * the home and, if asked for, the door; from then on each change signal runs render(). The lock
 * phase is the page's own state beside the bloc's status: render() consults both, so the account
 * stays off the home until lockPassed() has run. User choices go back as events to the bloc, while
 * an ended sign-in leaves through checkSessionExpired() to the splash.
 */
#include "MainPage.h"

#include "common/controls/Indicators.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ExitConfirmation.h"
#include "common/dialogs/ListDialogs.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/UiRefreshNotifier.h"
#include "services/files/QuickActions.h"
#include "home/MainPageBloc.h"
#include "repositories/AccountRepository.h"
#include "shell/LaunchActions.h"
#include "shell/Navigation.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"
#include "shell/SettingsRepository.h"
#include "shell/ThemeSwitcher.h"
#include "store/entities/Settings.h"

#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

// Kept as a function-local static, so it is built on first use and can be set from other static
// initialisers. It starts empty, and coverWithLock() tests for that before calling it.
AppLockPresenter &appLockPresenter()
{
    static AppLockPresenter presenter;
    return presenter;
}

} // namespace

void setAppLockPresenter(AppLockPresenter presenter)
{
    appLockPresenter() = std::move(presenter);
}

MainPage::MainPage(bool openDoor, HomeScreen::LogoutRunner logout, QWidget *parent)
    : QWidget(parent), m_openDoor(openDoor), m_logout(std::move(logout))
{
    setLayoutDirection(Qt::RightToLeft);
    // A parent chain without a session leaves m_bloc null here; showEvent() then tries again.
    if (auto *session = DependencyScope::find<SessionManager>(this))
        start(*session);
    connect(&AppGlobalsNotifier::instance(), &AppGlobalsNotifier::sessionExpiredChanged, this, [this](bool expired) {
        if (expired)
            checkSessionExpired();
    });
}

// The holder goes with the page; its destruction drops its subscriptions.
MainPage::~MainPage() = default;

void MainPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page built before its router joined the window finds the session now.
    if (!m_bloc) {
        if (auto *session = DependencyScope::find<SessionManager>(this))
            start(*session);
    }
    // If the page is hidden again before the queued call runs, the phase stays due and the next
    // showing retries. Two queued calls do no harm: the second finds the phase shown and
    // coverWithLock() returns.
    if (m_lock == LockPhase::due) {
        // Once the window has laid out this first showing, so the lock takes its size.
        QMetaObject::invokeMethod(this, [this] {
            if (isVisible())
                coverWithLock();
        }, Qt::QueuedConnection);
    }
    checkSessionExpired();
}

// Runs once per page, guarded by m_bloc in showEvent(). The lock phase is read before anything is
// built, so the render() at the end already holds the home back when the lock is on.
void MainPage::start(SessionManager &session)
{
    if (SettingsRepository(session).settings()->locked)
        m_lock = LockPhase::due;
    m_bloc = new MainPageBloc(session, m_openDoor, DependencyScope::find<UiRefreshNotifier>(this),
                              MainPageActions::ofShell(), this);
    m_switcher = new ThemeSwitcher(this);
    m_home = new HomeScreen(*m_bloc, m_switcher, m_logout, m_switcher);
    m_switcher->setContent(m_home);
    m_switcher->setGeometry(rect());
    m_switcher->show();
    if (m_openDoor) {
        // Created after the switcher, so as a later sibling it is stacked above the home.
        m_door = new DoorCurtain(true, this);
        m_door->show();
    }
    setFileCodeSearchOpener(&showFileCodeSearchDialog);
    connect(m_bloc, &BlocBase::changed, this, &MainPage::render);
    // The bloc was built before its signal was connected, so its present state is drawn by hand
    // once.
    render();
}

void MainPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_switcher)
        m_switcher->setGeometry(rect());
}

// Accepts off as well as due: the stored lock may have been switched on after start() read it, and
// then the bloc's lock status is what brings the screen up. In shown and passed it does nothing,
// so the lock is not put up twice.
void MainPage::coverWithLock()
{
    auto *session = DependencyScope::find<SessionManager>(this);
    if (!session || !appLockPresenter() || (m_lock != LockPhase::due && m_lock != LockPhase::off))
        return;
    m_lock = LockPhase::shown;
    // Read now rather than from the holder's state: the lock comes before its load.
    const std::shared_ptr<Settings> settings = SettingsRepository(*session).settings();
    const AccessRights rights = AccessRights::ofCurrentUser(session->store());
    // The presenter may hold the callback longer than the page lives, hence the guarded pointer.
    // The settings and rights locals keep the raw pointers valid for the length of this call.
    const QPointer<MainPage> page(this);
    appLockPresenter()(settings.get(), rights.user() ? &*rights.user() : nullptr, this, [page] {
        if (page)
            page->lockPassed();
    });
}

void MainPage::lockPassed()
{
    // Set before either branch, because both lead to render(), which lets the state through to the
    // home only in this phase.
    m_lock = LockPhase::passed;
    // The holder leaves its lock status (its normal state draws the home); before the door
    // has opened, the home takes the state it holds now.
    if (m_bloc->state().status == MainStatus::lock)
        m_bloc->add(ResetMainStatus{});
    else
        render();
}

// With the lock passed early, a run goes: due, shown, passed, then the bloc reaches its lock
// status after the door, and the reset sent here moves it to normal without a second lock screen.
void MainPage::render()
{
    const MainPageState &state = m_bloc->state();
    switch (state.status) {
    case MainStatus::lock:
        if (m_lock == LockPhase::passed)
            m_bloc->add(ResetMainStatus{});
        else
            coverWithLock();
        return;
    case MainStatus::shelvesAccess:
        showAccessDialog();
        return;
    default:
        break;
    }
    m_switcher->setHasCurrentAccount(state.accessRights && state.accessRights->user());
    if (!isLockHoldingTheHome())
        m_home->showState(state);
    // The curtain is closed in status open alone; door and later statuses let it open.
    if (m_door) {
        if (state.status == MainStatus::open || state.status == MainStatus::door)
            m_door->setClosed(state.status == MainStatus::open);
        else
            m_door->setClosed(false);
    }
}

void MainPage::checkSessionExpired()
{
    if (!AppGlobals::sessionExpired())
        return;
    // After the current frame, and only while the page is still there.
    QTimer::singleShot(0, this, [this] {
        // Several checks can be queued before the first one runs. That one clears the flag ahead
        // of the restart, so the rest stop here and the splash is entered once.
        if (!AppGlobals::sessionExpired())
            return;
        AppGlobals::setSessionExpired(false);
        restartAtSplash(this);
    });
}

QCoro::Task<bool> MainPage::willPop()
{
    // The home page itself never goes back: the back key asks to leave the application.
    confirmExit(this);
    // Refuses the pop at once, without waiting for the answer to the question.
    co_return false;
}

QList<SelectableItem> MainPage::accessItems(const std::vector<User> &agents, const Shelves &shelf)
{
    QList<SelectableItem> items;
    const QStringList access = shelf.access.value_or(QStringList());
    for (const User &agent : agents) {
        const QString id = agent.serverId.value_or(QString());
        // An agent without a server id is unticked whatever the access list holds, since the id
        // falls back to an empty string that must not count as a match.
        const bool ticked = agent.serverId && access.contains(id);
        // The payload carries the agent's id; the entry keeps its first tick for the change.
        items.append(SelectableItem::opened(agent.fullName.value_or(QString()), ticked, id));
    }
    return items;
}

void MainPage::showAccessDialog()
{
    const MainPageState &state = m_bloc->state();
    const ShelfViewModel *entry = state.entryAt(state.accessEntryIndex);
    auto *session = DependencyScope::find<SessionManager>(this);
    if (!entry || !state.accessRights || !session)
        return;
    const Shelves shelf = entry->shelf;
    const std::vector<User> agents
        = AccountRepository(session->apiSession(), session->store()).agencyMembers(state.accessRights->accountOwner());
    auto dialog = std::make_shared<CheckListDialog>();
    dialog->entries = accessItems(agents, shelf);
    dialog->title = u"دسترسی کاربران"_s + u' ' + u"کمد"_s + u' ' + shelf.title.value_or(QString());
    dialog->icon = AppIcon::mdi(u"wardrobe"_s);
    // Eight agents get no select-all entry, nine do.
    dialog->showSelectAll = dialog->entries.size() > 8;
    const QPointer<MainPageBloc> bloc(m_bloc);
    // The dialog owns onConfirm, so a shared pointer captured in it would keep the dialog alive
    // for good; the weak one breaks that cycle.
    const std::weak_ptr<CheckListDialog> weak = dialog;
    dialog->onConfirm = [bloc, weak, serverId = shelf.serverId.value_or(QString())] {
        const auto shown = weak.lock();
        if (!bloc || !shown)
            return;
        // Compares the current ticks with the first ones, so just the differences are sent to the
        // bloc.
        const SelectionChange change = selectionChange(shown->entries);
        bloc->add(WardrobeAccessChanged{serverId, change.removed, change.added});
    };
    CheckListDialog::show(dialog, this);
}

QWidget *buildMainPage(const RouteRequest &request, QWidget *parent, HomeScreen::LogoutRunner logout)
{
    return new MainPage(routeFlag(request.value), std::move(logout), parent);
}

} // namespace dv

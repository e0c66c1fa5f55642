/*
 * Ties the widgets of the home page to the state of MainPageBloc and to the app's routes.
 * showState takes a state, updates the wall, the top bar, the quick bar and the old-files notice,
 * and ends in place, which lays them out over the body. Taps, typed words and drawer codes go the
 * other way and open pages, some of which send an event to the bloc when they return. The bloc is
 * held by reference and must outlive the page's own calls; callbacks that may run later hold a
 * QPointer and test it first.
 */
#include "HomeScreen.h"

#include "common/assets/HomeWall.h"
#include "common/controls/QuickActionBar.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/dialogs/Sheets.h"
#include "common/frames/PageScaffold.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteHelpers.h"
#include "common/theme/AppPalette.h"
#include "services/files/QuickActions.h"
#include "home/HomeDrawer.h"
#include "home/HomeMenus.h"
#include "home/HomeTopBar.h"
#include "home/HomeWallItem.h"
#include "home/MainPageBloc.h"
#include "home/OldFilesNotice.h"
#include "repositories/AccessRights.h"
#include "repositories/AccountLocalSource.h"
#include "repositories/ServiceLocator.h"
#include "shell/Navigation.h"
#include "shell/RouteNavigator.h"
#include "shell/SessionManager.h"
#include "shell/TaskbarActions.h"
#include "shell/ThemeSwitcher.h"
#include "store/entities/Settings.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

std::optional<int> countOf(const std::optional<qint64> &count)
{
    // Limited to INT_MAX before the cast, so that a larger 64-bit count does not wrap; an unset
    // count stays unset.
    return count ? std::optional<int>(int(std::min<qint64>(*count, INT_MAX))) : std::nullopt;
}

HomeWallData wallDataOf(const MainPageState &state)
{
    HomeWallData data;
    // The wall gets only the number of entries; the items themselves are asked for by index
    // through the builder given in the constructor.
    data.wardrobeCount = state.wallEntries ? int(state.wallEntries->size()) : 0;
    for (const Wallpapers &wallpaper : state.wallpapers)
        data.wallpapers.append({int(wallpaper.id), wallpaper.name.value_or(QString()), int(wallpaper.type)});
    data.wallpaper = int(state.wallpaperId);
    data.wallpaperColor = int(state.wallpaperColor);
    return data;
}

} // namespace

// The body and the drawer host are made in the initialiser list because the scaffold takes both
// when it is created. The host stays empty until openDrawer puts a drawer in it.
HomeScreen::HomeScreen(MainPageBloc &bloc, ThemeSwitcher *switcher, LogoutRunner logout, QWidget *parent)
    : QWidget(parent), m_bloc(bloc), m_switcher(switcher), m_logout(std::move(logout)), m_body(new QWidget),
      m_drawerHost(new QWidget)
{
    setLayoutDirection(Qt::RightToLeft);
    m_drawerHost->setFixedWidth(HomeDrawer::kWidth);
    m_scaffold = new PageScaffold({.key = u"home"_s, .drawer = m_drawerHost, .background = ThemeColor(PaletteSlot::background),
                                   .body = m_body, .statusColor = ThemeColor(PaletteSlot::header)},
                                  this);
    m_wall = new HomeWall({}, [this](int index, double, double, bool fits, QWidget *host) -> QWidget * {
        // The state is read when the wall asks for an item, not when the builder was made; an
        // index without an entry gives no widget.
        const MainPageState &state = m_bloc.state();
        const ShelfViewModel *entry = state.entryAt(index);
        if (!entry)
            return nullptr;
        return new HomeWallItem(m_bloc, index, *entry, fits, host);
    }, m_body);
    // This first bar has no picture and no "avatar" property. A missing property reads as an empty
    // string, so showState keeps the bar until a user with a picture arrives.
    m_topBar = new HomeTopBar(QString(), {}, m_body);
    connect(m_topBar, &HomeTopBar::tapped, this, [this](HomeTopBar::Button which) { onTopBar(int(which)); });
    m_body->installEventFilter(this);
    // Comes last, since showState and the place it calls use the wall, the top bar and the body
    // without testing them.
    showState(m_bloc.state());
}

// None when the page stands outside a session. With cachedAllowed the rights come from
// AccessRights::ofCurrentUser, otherwise from the user that AccountLocalSource reads for this
// call.
std::optional<AccessRights> HomeScreen::currentRights(bool cachedAllowed) const
{
    auto *session = DependencyScope::find<SessionManager>(this);
    if (!session)
        return std::nullopt;
    LocalStore &hub = session->store();
    if (cachedAllowed)
        return AccessRights::ofCurrentUser(hub);
    return AccessRights(AccountLocalSource(hub).currentUser(), ServiceLocator::get<UserRepository>(hub));
}

QStringList HomeScreen::quickActionTitles(const std::optional<AccessRights> &rights)
{
    // The titles are also keys: showState finds each icon and each action by the same text, so a
    // changed title has to change there too. A manager gets five, anyone else four.
    QStringList titles{u"ملک"_s, u"متقاضی"_s};
    if (rights && rights->isManager())
        titles << u"کمد"_s;
    titles << u"جستجو"_s << u"نقشه"_s;
    return titles;
}

void HomeScreen::showState(const MainPageState &state)
{
    // The wall gets its data with every state, while the top bar, the quick bar and the notice are
    // replaced only when the value they were built from differs.
    m_wall->setData(wallDataOf(state));
    const QString avatar = state.accessRights && state.accessRights->user()
        ? state.accessRights->user()->image.value_or(QString()) : QString();
    // The avatar's picture is read once; the counts follow every state.
    if (m_topBar->property("avatar").toString() != avatar) {
        delete m_topBar;
        m_topBar = new HomeTopBar(avatar, {}, m_body);
        // Remembered on the bar itself, to be compared with the next state's picture.
        m_topBar->setProperty("avatar", avatar);
        connect(m_topBar, &HomeTopBar::tapped, this, [this](HomeTopBar::Button which) { onTopBar(int(which)); });
        // A child added to a parent that is already visible stays hidden until it is shown. The
        // new bar's geometry comes from place at the end.
        m_topBar->show();
    }
    // After the possible replacement, so that a new bar gets its counts as well.
    m_topBar->setCounts({countOf(state.conversationCount), countOf(state.rentDueCount), countOf(state.remindersCount)});

    // In multi-window mode the list is empty, which removes the quick bar through the same
    // comparison as any other change.
    const QStringList titles = AppGlobals::multiWindowMode() ? QStringList() : quickActionTitles(state.accessRights);
    if (titles != m_quickTitles) {
        delete m_quickBar;
        // Cleared at once, because place and eventFilter look at this pointer and an empty list
        // creates no new bar.
        m_quickBar = nullptr;
        m_quickTitles = titles;
        if (!titles.isEmpty()) {
            static const QHash<QString, QString> kIcons{{u"ملک"_s, u"notePlus"_s}, {u"متقاضی"_s, u"accountPlus"_s},
                                                        {u"کمد"_s, u"wardrobe"_s}, {u"جستجو"_s, u"magnify"_s},
                                                        {u"نقشه"_s, u"map"_s}};
            QList<QuickAction> actions;
            for (const QString &title : titles)
                actions.append({title, AppIcon::mdi(kIcons.value(title))});
            m_quickBar = new QuickActionBar(actions, m_body);
            // The body's own filter does not see events sent to the bar, so the bar is watched as
            // well.
            m_quickBar->installEventFilter(this);
            connect(m_quickBar, &QuickActionBar::actionTriggered, this, [this](int index) {
                // The index is turned back into a title because the positions differ: 2 is the
                // wardrobes for a manager and the search for anyone else. An index outside the
                // list gives an empty title, which matches no branch.
                const QString title = m_quickTitles.value(index);
                if (title == u"ملک")
                    openNewFileForm();
                else if (title == u"متقاضی")
                    openNewRequestForm();
                else if (title == u"کمد")
                    openWardrobes();
                else if (title == u"جستجو")
                    showFileCodeSearchDialog(this);
                else if (title == u"نقشه")
                    openMap();
            });
            // A command word opens its page; any other text is looked for among the files.
            connect(m_quickBar, &QuickActionBar::submitted, this, [this](const QString &text) {
                // The text is parsed here only to choose the way; runCommand parses it again.
                // "نقشه" opens the map, while "نقشه تهران" is no command and becomes a search.
                if (parseHomeCommand(text).kind != HomeCommand::Kind::none)
                    runCommand(text);
                else
                    openQuickSearchResults(this, text, true);
            });
            m_quickBar->show();
        }
    }

    const auto settings = AppGlobals::appSettings();
    // The state's own rights come first; the session's are the substitute while the state has
    // none.
    const std::optional<AccessRights> rights = state.accessRights ? state.accessRights : currentRights(true);
    // Needs a count above zero, rights to hand to the notice, and a setting that does not forbid
    // it; without loaded settings the notice is allowed.
    const bool noticeShown = state.oldFilesCount > 0 && (!settings || settings->oldFiles) && rights;
    // -1 stands for a hidden notice, so hiding it and changing its number are one comparison: 7
    // after 7 keeps the widget, 0 after 7 becomes -1 and removes it.
    const qint64 count = noticeShown ? state.oldFilesCount : -1;
    if (count != m_noticeCount) {
        delete m_notice;
        m_notice = nullptr;
        m_noticeCount = count;
        if (noticeShown) {
            m_notice = new OldFilesNotice(int(std::min<qint64>(count, INT_MAX)),
                                          *rights, m_body);
            m_notice->show();
        }
    }
    // Widgets made above have no geometry yet, so the layout is run at the end of each state.
    place();
}

bool HomeScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The quick bar's size follows its motion: each step asks its parent, the body, for a layout.
    if ((watched == m_body && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        || (watched == m_quickBar && event->type() == QEvent::LayoutRequest))
        place();
    // The events are only observed here and go on to their receiver.
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The scaffold is in no layout, so it follows the page's size by hand. When the body is
    // resized in turn, eventFilter calls place.
    m_scaffold->setGeometry(rect());
}

// Lays the parts over one another. Each raise puts its widget above those before it, so the order
// from bottom to top is wall, top bar, notice, quick bar, and moving a raise changes what covers
// what.
void HomeScreen::place()
{
    const QRect area = m_body->rect();
    m_wall->setGeometry(area);
    m_topBar->setGeometry(0, 0, area.width(), HomeTopBar::kHeight);
    m_topBar->raise();
    if (m_notice) {
        // At the start edge, 70 below the top; the open quick bar dims it with the rest.
        m_notice->setGeometry(area.width() - OldFilesNotice::kWidth, 70, OldFilesNotice::kWidth, OldFilesNotice::kHeight);
        m_notice->raise();
    }
    if (m_quickBar) {
        const QSize hint = m_quickBar->sizeHint();
        // Keeps 10 free on both sides and hangs from the right edge. In a body 400 wide a hint of
        // 500 is cut to 380 and starts at 400 - 10 - 380 = 10; a hint of 300 fits and starts at
        // 90.
        const int w = std::min(area.width() - 20, hint.width());
        m_quickBar->setGeometry(area.width() - 10 - w, area.height() - 20 - hint.height(), w, hint.height());
        m_quickBar->raise();
    }
}

void HomeScreen::buildDrawer()
{
    // The drawer is a snapshot of the rights and the theme, so the old one is thrown away and both
    // are read again.
    delete m_drawer;
    const std::optional<AccessRights> rights = currentRights(true);
    HomeDrawer::Inputs inputs{rights ? rights->user() : std::nullopt,
                              rights ? buildDrawerMenu(*rights) : std::vector<DrawerMenuEntry>(), isDarkMode(),
                              m_switcher && m_switcher->isSwitching()};
    m_drawer = new HomeDrawer(std::move(inputs), m_drawerHost);
    m_drawer->setGeometry(m_drawerHost->rect());
    m_drawerHost->installEventFilter(this);
    connect(m_drawer, &HomeDrawer::menuTapped, this, &HomeScreen::onDrawerMenu);
    connect(m_drawer, &HomeDrawer::addAccountTapped, this, &HomeScreen::addAccount);
    connect(m_drawer, &HomeDrawer::dayNightTapped, this, [this] {
        if (!m_switcher)
            return;
        // Names the place where the switcher starts its circle, so it has to come before the
        // toggle.
        m_switcher->setDayNightButton(m_drawer->dayNightControl());
        m_switcher->toggleDarkMode();
    });
    // The button of the previous drawer went with the delete above, so the switcher gets the new
    // one straight away and not only at a tap.
    if (m_switcher)
        m_switcher->setDayNightButton(m_drawer->dayNightControl());
    m_drawer->show();
}

void HomeScreen::openDrawer()
{
    buildDrawer();
    // The host is made at least as high as the page: with a host of 480 and a page of 600 it
    // becomes 600.
    m_drawerHost->resize(HomeDrawer::kWidth, std::max(m_drawerHost->height(), height()));
    m_scaffold->openDrawer();
    // buildDrawer sized the drawer to the host as it was before the resize, so the size is set
    // once more.
    m_drawer->setGeometry(m_drawerHost->rect());
}

// The signal's Button arrives as an int and is cast back for the switch.
void HomeScreen::onTopBar(int which)
{
    // The bloc may be gone by the time an opened page returns; the pointer is then null and the
    // event is dropped.
    const QPointer<MainPageBloc> bloc(&m_bloc);
    switch (HomeTopBar::Button(which)) {
    case HomeTopBar::Button::drawer:
        openDrawer();
        break;
    case HomeTopBar::Button::conversations:
        openRoute(this, u"chat_list"_s, {u"پیام ها"_s, u"icon"_s, u"messages"_s});
        break;
    case HomeTopBar::Button::rentDue:
        // The time is taken at the tap, so the window of the rent list moves on while the page
        // stays open.
        openRoute(this, u"file_list"_s, {u"سررسید اجاره"_s, u"icon"_s, u"rentDue"_s},
                  queryArguments(rentDueListArgs(QDateTime::currentMSecsSinceEpoch()).toJson()));
        break;
    case HomeTopBar::Button::colleagues:
        openRoute(this, u"colleagues"_s, {u"همکاران اطراف"_s, u"icon"_s, u"colleagues"_s});
        break;
    case HomeTopBar::Button::reminders:
        // Returning from the notes asks the bloc for a reload, whatever value the page brings
        // back.
        openRoute(this, u"notes"_s, {u"یادداشت و وظایف"_s, u"icon"_s, u"notes"_s}, {}, [bloc](const QVariant &) {
            if (bloc)
                bloc->add(ReloadMainPage{});
        });
        break;
    }
}

void HomeScreen::openNewFileForm()
{
    // The prefix is needed: inside the class the plain name finds this member, which takes no
    // arguments. Requests go through the same function with 1 in place of 0.
    dv::openNewFileForm(this, m_bloc.state().accessRights, 0, true);
}

void HomeScreen::openNewRequestForm()
{
    dv::openNewFileForm(this, m_bloc.state().accessRights, 1, true);
}

void HomeScreen::openWardrobes()
{
    const auto &rights = m_bloc.state().accessRights;
    // Tested again although only managers get the button, because the typed word "کمد" reaches
    // this method for anyone.
    if (!rights || !rights->isManager())
        return;
    const QPointer<MainPageBloc> bloc(&m_bloc);
    PendingRouteResult added = [bloc](const QVariant &value) {
        // An entry is added only when the page returns a ShelfViewModel; closing it with any other
        // value changes nothing.
        if (bloc && value.canConvert<ShelfViewModel>())
            bloc->add(AddWallEntry{value.value<ShelfViewModel>()});
    };
    pushRouteForResult(this, u"shelves"_s, emptyQueryArguments(), std::move(added));
}

void HomeScreen::openPhoneBook()
{
    const auto &rights = m_bloc.state().accessRights;
    // Without rights in the state, or without this permission, the command does nothing.
    if (rights && rights->canOpenPhoneBook())
        pushRoute(this, u"contact_list"_s);
}

void HomeScreen::openMap()
{
    openMapPage(this, true);
}

// Carries out a parsed command. Words that have a quick button use the same methods as the button,
// so the checks on rights live in those methods and not here.
void HomeScreen::runCommand(const QString &text)
{
    const HomeCommand command = parseHomeCommand(text);
    using Kind = HomeCommand::Kind;
    switch (command.kind) {
    case Kind::openFileByCode: openFileByCode(this, command.code); break;
    case Kind::newFile: openNewFileForm(); break;
    case Kind::newRequest: openNewRequestForm(); break;
    case Kind::filter:
        openRoute(this, u"filter"_s, {u"فیلتر"_s, u"icon"_s, u"filter"_s}, queryArguments(filterPageArguments()));
        break;
    case Kind::searchDialog: showFileCodeSearchDialog(this); break;
    case Kind::wardrobes: openWardrobes(); break;
    case Kind::map: openMap(); break;
    case Kind::phoneBook: openPhoneBook(); break;
    case Kind::none: break;
    }
}

void HomeScreen::onDrawerMenu(int code)
{
    // Closed before the page is opened, and for an unknown code as well, which then has no other
    // effect.
    m_scaffold->closeDrawer();
    const QPointer<MainPageBloc> bloc(&m_bloc);
    // Shared by the profile and the agency page, whose changes can alter what the home page shows.
    const auto reload = [bloc](const QVariant &) {
        if (bloc)
            bloc->add(ReloadMainPage{});
    };
    switch (code) {
    case kDrawerProfile:
        openRoute(this, u"profile"_s, {u"مشخصات من"_s, u"icon"_s, u"profile"_s}, {}, reload);
        break;
    case kDrawerMyAgency:
        openRoute(this, u"my_agency"_s, {u"بنگاه من"_s, u"icon"_s, u"my_agency"_s}, {}, reload);
        break;
    case kDrawerChannel:
        openChannel();
        break;
    case kDrawerHashtags:
        openRoute(this, u"hashtag"_s, {u"برچسب ها"_s, u"icon"_s, u"hashtags"_s});
        break;
    case kDrawerDistricts:
        openRoute(this, u"district"_s, {u"محلات"_s, u"icon"_s, u"districts"_s});
        break;
    case kDrawerMyFiles:
    case kDrawerPinned:
    case kDrawerDrafts: {
        const auto rights = currentRights(true);
        const auto list = drawerFileList(code, rights ? rights->user() : std::nullopt);
        // "My files" has no list while nobody is signed in; the tap then only closes the drawer.
        if (list)
            openRoute(this, u"file_list"_s, {list->tabTitle, u"icon"_s, list->tabIcon}, queryArguments(list->args.toJson()));
        break;
    }
    case kDrawerReport:
        openRoute(this, u"report"_s, {u"گزارش کار"_s, u"icon"_s, u"report"_s}, queryArguments(boost::json::object()));
        break;
    case kDrawerSettings:
        // Returning from the settings sends ResetMainStatus, not the reload that the profile and
        // the agency page use.
        openRoute(this, u"settings"_s, {u"تنظیمات"_s, u"icon"_s, u"settings"_s}, {}, [bloc](const QVariant &) {
            if (bloc)
                bloc->add(ResetMainStatus{});
        });
        break;
    case kDrawerLogout: {
        MessageSheet sheet;
        sheet.title = u"آیا مطمئن هستید؟"_s;
        sheet.message = u"در صورت تایید، از حساب خود خارج خواهید شد.\n(اطلاعات شما داخل حساب کاربری شما محفوط خواهد ماند.)"_s;
        sheet.firstLabel = u"آره، مطمئنم"_s;
        sheet.firstIcon = AppIcon::mdi(u"checkCircle"_s);
        sheet.showSecond = true;
        sheet.secondLabel = u"منصـــرف شدم"_s;
        sheet.secondIcon = AppIcon::mdi(u"closeCircle"_s);
        sheet.animationFile = AppGlobals::assetsDirectory() + u"/lottie/anim_log_out.json"_s;
        // The sheet can outlast this page, so its action holds a guarded pointer. Confirming does
        // nothing when the page has gone or no logout function was given.
        const QPointer<HomeScreen> self(this);
        sheet.firstAction = [self] {
            if (self && self->m_logout)
                self->m_logout(self);
        };
        MessageSheetRoute::present(std::move(sheet), this);
        break;
    }
    case kDrawerSmsPanel:
        openRoute(this, u"sms_provider"_s, {u"سامانه پیامکی"_s, u"icon"_s, u"sms"_s});
        break;
    default:
        break;
    }
}

namespace {

HomeScreen::IdentityCheck &identityCheck()
{
    // Created at first use and returned by reference, so setIdentityCheck and openChannel work on
    // the same function object.
    static HomeScreen::IdentityCheck check;
    return check;
}

} // namespace

void HomeScreen::setIdentityCheck(IdentityCheck check)
{
    // One check serves all home screens, and a later call replaces the earlier one.
    identityCheck() = std::move(check);
}

// Opens the channel at once for a user whose identity is verified. Anyone else goes through the
// installed check, which receives openVerifiedChannel as its continuation and decides whether to
// call it.
void HomeScreen::openChannel()
{
    // Asks for the stored user and not the cached one, so that the verification flag is read anew
    // at each tap. A flag that is not set counts as not verified.
    const std::optional<AccessRights> stored = currentRights(false);
    if (stored && stored->user() && stored->user()->identityVerified.value_or(false)) {
        openVerifiedChannel();
        return;
    }
    // With no check installed there is no way to verify, and the channel stays closed.
    if (!identityCheck())
        return;
    // The check may end after this page has gone.
    identityCheck()(this, [page = QPointer<HomeScreen>(this)] {
        if (page)
            page->openVerifiedChannel();
    });
}

void HomeScreen::openVerifiedChannel()
{
    auto *session = DependencyScope::find<SessionManager>(this);
    // Without a session or an agent channel the "channel" page opens in place of the file list.
    if (!session || !session->agentChannel()) {
        pushRoute(this, u"channel"_s);
        return;
    }
    // The list is built from the rights in the state; when there are none, rights without a user
    // take their place.
    const auto &rights = m_bloc.state().accessRights;
    openRoute(this, u"file_list"_s, {u"آگهی های کانال"_s, u"icon"_s, u"channel"_s},
              queryArguments(channelListArgs(rights ? *rights : AccessRights(std::nullopt, ServiceLocator::get<UserRepository>(session->store()))).toJson()));
}

void HomeScreen::addAccount()
{
    // The tabs are deactivated first, and this happens even when no navigator is found below.
    if (auto *tabs = DependencyScope::find<DesktopTabsController>(this))
        tabs->deactivate();
    RouteNavigator *router = RouteNavigator::of(this);
    if (!router)
        return;
    // Going back to the first page before the push leaves the login page directly above it, so
    // leaving the login returns to the first page.
    router->popToFirst();
    router->push(routeLocationIn(router->kind(), u"login"_s, {{u"add_account"_s, u"true"_s}}));
}

} // namespace dv

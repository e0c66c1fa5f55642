/*
 * Ties route names to the code that builds their screens, and gives other parts of the program the
 * dialogs and tiles they call through setter hooks. Everything is wired in a single pass of
 * registerRoutePages, which hands over function pointers and lambdas rather than finished pages,
 * so a builder runs when its route is opened and a hook when its owner calls it. The presenter of
 * the home lock is the one hook with a rule of its own: it will not put a second lock over the
 * same widget.
 */
#include "RoutePageTable.h"

#include "account/LoginPage.h"
#include "account/Logout.h"
#include "account/profile/NationalCodeVerifyDialog.h"
#include "account/profile/ProfilePage.h"
#include "agency/ActivityReportPage.h"
#include "agency/AgencyUserFormPage.h"
#include "agency/DevicesPage.h"
#include "agency/MyAgencyPage.h"
#include "agency/colleagues/NearbyColleaguesPage.h"
#include "binders/BinderFormPage.h"
#include "binders/BinderSelectPage.h"
#include "binders/BindersScreen.h"
#include "binders/WardrobeFormScreen.h"
#include "binders/WardrobeMenu.h"
#include "common/media/ImageEditorPage.h"
#include "districts/DistrictsPage.h"
#include "contacts/ContactsPage.h"
#include "files/actions/FileActionDispatcher.h"
#include "widgets/details/FileDetailsBody.h"
#include "files/details/FileDetailsPage.h"
#include "files/details/FileHistoryPage.h"
#include "files/form/FileFormCustomizePage.h"
#include "files/form/FileFormPage.h"
#include "files/hashtags/HashtagsPage.h"
#include "files/listpage/FileListRoute.h"
#include "files/outputs/SendToColleaguesPage.h"
#include "files/print/FilePrintPage.h"
#include "files/story/StoryImagePage.h"
#include "services/files/QuickActions.h"
#include "filter/FileCodeSearchDialog.h"
#include "filter/FilterPage.h"
#include "filter/MatchFilterPage.h"
#include "home/MainPage.h"
#include "map/MapPage.h"
#include "messages/attachments/AttachmentTile.h"
#include "messages/channel/ChannelPage.h"
#include "messages/channel/ChannelSettingsPage.h"
#include "messages/chat/ConversationListPage.h"
#include "messages/chat/ConversationPage.h"
#include "messages/filenotes/FileNotesPage.h"
#include "notes/NoteFormPage.h"
#include "notes/NotesTasksPage.h"
#include "notes/TaskFormPage.h"
#include "repositories/AccessRights.h"
#include "settings/appearance/AppearanceSettingsPage.h"
#include "settings/lock/AppLockScreen.h"
#include "settings/lock/AppLockSettingsPage.h"
#include "settings/menu/SettingsPage.h"
#include "settings/sms/SmsPanelPage.h"
#include "shell/LaunchActions.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/splash/SplashPage.h"

namespace dv {

namespace {

// The home page's lock: shown at every start while the lock is on. Passing it only
// uncovers the page.
void presentHomeLock(const Settings *settings, const User *user, QWidget *context, std::function<void()> onPassed)
{
    // Without a context there is nothing to cover. When a lock already lies over this widget the
    // request ends here, and its onPassed is dropped without being run.
    if (!context || AppLockScreen::isShownOver(context))
        return;
    // onPassed travels inside the options; nothing in this function calls it, so passing the lock
    // is the one thing that may trigger it.
    AppLockScreen::present(AppLockScreen::optionsFor(settings, user, std::move(onPassed)), context);
}

} // namespace

// One line per built screen, in the route table's order:
//     RoutePages::add(u"login", &buildLoginPage);
// where the builder is QWidget *(const RouteRequest &request, QWidget *parent) and reads
// its parameter from request.value (routeText, routeFlag, routeInteger, ...).
void registerRoutePages()
{
    // main calls this function before startShell, so the names are in place when the shell starts
    // up. A name is the key its route is opened by: renaming one here means renaming it wherever
    // that route is opened.
    RoutePages::add(u"splash", &buildSplashPage);
    RoutePages::add(u"login", &buildLoginPage);
    // buildMainPage takes the logout action as a third argument and so does not fit the builder
    // signature; the lambda supplies it. The widget to log out from comes in at call time, so no
    // pointer is captured here.
    RoutePages::add(u"main", [](const RouteRequest &request, QWidget *parent) {
        return buildMainPage(request, parent, [](QWidget *context) { logoutAndRestart(context); });
    });
    HomeScreen::setIdentityCheck(&showNationalCodeVerify);
    // presentHomeLock is local to this file, so this pointer is the way other code reaches it.
    setAppLockPresenter(&presentHomeLock);
    // The verified action is taken by value and moved on, so the dialog holds its own continuation
    // and the dispatcher need not keep one alive.
    FileActionDispatcher::setIdentityCheck(
        [](QWidget *context, const std::optional<AccessRights> &rights, std::function<void()> onVerified) {
            NationalCodeVerifyDialog::show(context, rights, std::move(onVerified));
        });
    RoutePages::add(u"profile", &buildProfilePage);
    RoutePages::add(u"file_list", &buildFileListPage);
    RoutePages::add(u"file_details", &buildFileDetailsPage);
    // The tile is made without a parent widget; whoever asks for it has to place it in one, or
    // delete it.
    FileDetailsBody::setPictureTileMaker(
        [](const QStringList &attachments, int index) { return new AttachmentTile(attachments, index); });
    RoutePages::add(u"file_log", &buildFileHistoryPage);
    RoutePages::add(u"file", &buildFileFormPage);
    // The spelled-out return type makes the lambda match the builder signature exactly; deduction
    // would give ImageEditorPage * instead of QWidget *.
    RoutePages::add(u"image_cropper", [](const RouteRequest &request, QWidget *parent) -> QWidget * {
        return new ImageEditorPage(routeText(request.value), parent);
    });
    RoutePages::add(u"map", &buildMapPage);
    RoutePages::add(u"colleagues", &buildNearbyColleaguesPage);
    RoutePages::add(u"friend", &buildSendToColleaguesPage);
    RoutePages::add(u"print", &buildFilePrintPage);
    RoutePages::add(u"file_note", &buildFileNotesPage);
    RoutePages::add(u"instagram", &buildStoryImagePage);
    RoutePages::add(u"hashtag", &buildHashtagsPage);
    RoutePages::add(u"district", &buildDistrictsPage);
    RoutePages::add(u"customize_form", &buildFileFormCustomizePage);
    // Binder routes carry "dravonel" and the wardrobe form "shelves", close to the words BinderApi
    // uses in its server paths; the class names say binder and wardrobe for the same things.
    RoutePages::add(u"dravonel_create", &buildBinderFormPage);
    RoutePages::add(u"dravonel_select", &buildBinderSelectPage);
    WardrobeMenu::registerWithHomeWall();
    RoutePages::add(u"dravonel", &buildBindersPage);
    RoutePages::add(u"shelves", &buildWardrobeFormScreen);
    RoutePages::add(u"notes", &buildNotesPage);
    RoutePages::add(u"note_create", &buildNoteFormPage);
    RoutePages::add(u"task_create", &buildTaskFormPage);
    RoutePages::add(u"my_agency", &buildMyAgencyPage);
    RoutePages::add(u"agent", &buildAgencyUserFormPage);
    RoutePages::add(u"device_list", &buildDevicesPage);
    RoutePages::add(u"report", &buildActivityReportPage);
    RoutePages::add(u"filter", &buildFilterPage);
    RoutePages::add(u"chat_list", &buildConversationListPage);
    RoutePages::add(u"message_list", &buildConversationPage);
    RoutePages::add(u"channel", &buildChannelPage);
    RoutePages::add(u"channel_settings", &buildChannelSettingsPage);
    RoutePages::add(u"contact_list", &buildContactsPage);
    RoutePages::add(u"sms_provider", &buildSmsPanelPage);
    RoutePages::add(u"match_filter", &buildMatchFilterPage);
    // This route opens the settings of the lock. The lock itself is no route: it comes up through
    // presentHomeLock.
    RoutePages::add(u"lock", &buildAppLockSettingsPage);
    RoutePages::add(u"settings", &buildSettingsPage);
    RoutePages::add(u"settings_design", &buildAppearanceSettingsPage);
    // The same dialog goes to two separate receivers, here and below, so a change in how it opens
    // has to be made in both lambdas.
    setFileCodeSearchDialog([](QWidget *context) { FileCodeSearchDialog::show(context); });
    // From the start: a launch action given as the program's argument runs before the home
    // page is built.
    setFileCodeSearchOpener([](QWidget *context) { FileCodeSearchDialog::show(context); });
}

} // namespace dv

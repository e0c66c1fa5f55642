/*
 * Shows the settings menu as cards of rows and carries out what a tapped row stands for.
 * sections() turns the bloc's state into lists of entries, draw() rebuilds the cards from them,
 * and a tap brings the entry's code to onMenuItem(), which opens a route, a dialog or an address
 * or copies the invitation. The restart entry takes a longer path: a list of two actions, a
 * confirmation sheet, and then a coroutine that has the session change the local data and leads
 * back to the splash.
 */
#include "settings/menu/SettingsPage.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/OpenUrl.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "common/frames/PageFrame.h"
#include "common/messages/AppToast.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "services/outputs/VcfExporter.h"
#include "widgets/outputs/FilesExcelExportDialog.h"
#include "widgets/outputs/VcfExportDialog.h"
#include "settings/SettingsAddresses.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsColumn.h"
#include "settings/menu/AboutProductDialog.h"
#include "shell/Navigation.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The codes travel in ListDialogItem::value and are matched again in onMenuItem(), so they must
// differ from each other. They do not set the order of the menu, which comes from sections():
// terms (12) stands before invite (11).
enum MenuCode {
    customizeForm = 1,
    appearance = 2,
    appLock = 3,
    restart = 4,
    devices = 5,
    excelExport = 7,
    vcfExport = 8,
    help = 9,
    about = 10,
    invite = 11,
    terms = 12,
};

ListDialogItem entry(QString title, int code, const QString &icon)
{
    ListDialogItem item;
    item.title = std::move(title);
    item.value = code;
    item.icon = AppIcon::mdi(icon);
    item.iconColor = PaletteSlot::listIcon;
    item.titleSize = 16;
    return item;
}

// A thin line between two rows of a card.
class MenuRowDivider : public QWidget {
public:
    explicit MenuRowDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppPalette::divider());
    }
};

} // namespace

SettingsPage::SettingsPage(SessionManager &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(u"settingsPage"_s);
    m_column = new SettingsColumn;
    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"applicationSettings"_s);
    frame.body = m_column;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(std::move(frame)));
    fillBackground(this, PaletteSlot::background);

    m_bloc = new SettingsBloc(session, this);
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    // This first drawing comes before the rights are loaded, so it has no manager's entries; the
    // change published after the load rebuilds the cards.
    draw(m_bloc->state());
    m_bloc->add(SettingsLoadRequested{});
}

QList<SettingsSection> SettingsPage::sections() const
{
    const SettingsState &state = m_bloc->state();
    // Follows the page's width at the moment of the call, so the same section can carry another
    // margin after a resize.
    const int margin = SettingsColumn::sideMargin(width());
    // Called only through the rows' connections, which end with the page.
    auto *page = const_cast<SettingsPage *>(this);
    const auto select = [page](int code) { page->onMenuItem(code); };
    QList<SettingsSection> out;
    out.append({kAppSection.toString(),
                {entry(u"شخصی سازی فرم ثبت فایل"_s, customizeForm, u"fileSettings"_s),
                 entry(u"تنظیمات ظاهری"_s, appearance, u"palette"_s), entry(u"قفل برنامه"_s, appLock, u"lock"_s),
                 entry(kRestartTitle.toString(), restart, u"cogRefresh"_s)},
                margin, select});
    // A manager gets three entries here, with the devices before the Excel export and the contacts
    // export after it; anyone else gets the Excel export alone.
    QList<ListDialogItem> account;
    // Until the rights are read, the manager's entries stay hidden.
    if (state.isManager())
        account.append(entry(u"دستگاه ها"_s, devices, u"cellphoneLink"_s));
    account.append(entry(u"خروجی اکسل"_s, excelExport, u"fileExcel"_s));
    if (state.isManager())
        account.append(entry(VcfExporter::kTitle.toString(), vcfExport, u"accountArrowRight"_s));
    out.append({kAccountSection.toString(), account, margin, select});
    out.append({kContactSection.toString(),
                {entry(u"راهنمای دراونل"_s, help, u"calendarQuestion"_s), entry(u"درباره دراونل"_s, about, u"information"_s),
                 entry(u"شرایط استفاده"_s, terms, u"gavel"_s),
                 entry(u"پیشنهاد دراونل به همکاران"_s, invite, u"shareVariant"_s)},
                margin, select});
    return out;
}

QList<SettingsCard *> SettingsPage::cards() const
{
    return m_cards;
}

QList<ListDialogRow *> SettingsPage::rowsOf(int card) const
{
    // An index outside the drawn cards gives an empty list instead of an invalid access.
    if (card < 0 || card >= m_cards.size())
        return {};
    // draw() creates the rows with the card as their parent, so its direct children are enough;
    // the dividers are left out by their type.
    return m_cards[card]->findChildren<ListDialogRow *>(QString(), Qt::FindDirectChildrenOnly);
}

// The state argument is not used, because sections() reads the same state from the bloc. Every
// call replaces all cards, so pointers taken earlier from cards() or rowsOf() are no longer valid
// afterwards.
void SettingsPage::draw(const SettingsState &)
{
    // Deleting a card also destroys its rows with their connections and takes it out of its
    // layout. The list is cleared right after, so it keeps no dangling pointers.
    for (SettingsCard *card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    for (const SettingsSection &section : sections()) {
        auto *card = new SettingsCard(section.title);
        for (int i = 0; i < section.entries.size(); ++i) {
            // A divider goes before each row but the first, so three rows get two dividers.
            if (i > 0)
                card->content()->addWidget(new MenuRowDivider(card));
            const ListDialogItem &item = section.entries[i];
            auto *row = new ListDialogRow(item, card);
            // An entry without a value gets -1, which matches no menu code and ends in the default
            // branch of onMenuItem().
            const int code = item.value.value_or(-1);
            // The callback and the code are copied into the lambda, since the list from sections()
            // lives only as long as the loop.
            connect(row, &TapArea::tapped, this, [onSelect = section.onSelect, code] { onSelect(code); });
            card->content()->addWidget(row);
        }
        m_column->addWidget(card);
        m_cards.append(card);
    }
}

void SettingsPage::onMenuItem(int code)
{
    switch (code) {
    case customizeForm: pushRoute(this, u"customize_form"_s); break;
    case appearance: pushRoute(this, u"settings_design"_s); break;
    case appLock: pushRoute(this, u"lock"_s); break;
    case restart: showRestartDialog(); break;
    case devices: pushRoute(this, u"device_list"_s, emptyQueryArguments()); break;
    case excelExport: FilesExcelExportDialog::open(this); break;
    case vcfExport: VcfExportDialog::open(this); break;
    case help: openUrl(configuredAddress(kHelpUrlKey)); break;
    case about: AboutProductDialog::open(this); break;
    case terms: openUrl(configuredAddress(kTermsUrlKey)); break;
    case invite: copyToClipboard(invitationText(), this); break;
    default: break;
    }
}

QString SettingsPage::invitationText()
{
    return kInvitation + u"\n\n"_s + configuredAddress(kDownloadUrlKey);
}

void SettingsPage::showRestartDialog()
{
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = kRestartTitle.toString();
    dialog->icon = HeaderIcon{AppIcon::mdi(u"cogRefresh"_s)};
    ListDialogItem refresh;
    refresh.title = kRefreshEntry.toString();
    refresh.icon = AppIcon::mdi(u"cloudRefresh"_s);
    ListDialogItem reset;
    reset.title = kResetEntry.toString();
    reset.icon = AppIcon::mdi(u"databaseRefresh"_s);
    // These entries carry no codes and are told apart by position: confirmRestart() takes 0 as the
    // refresh and 1 as the reset, so their order must not change on its own.
    dialog->entries = {refresh, reset};
    // The callback is stored in a shared dialog object that may outlast the page, so it looks
    // whether the page is still there.
    QPointer<SettingsPage> self(this);
    dialog->onSelect = [self](int position) {
        if (self)
            self->confirmRestart(position);
    };
    SearchableListDialog::show(dialog, this);
}

void SettingsPage::confirmRestart(int position)
{
    // Anything but the two known positions is dropped; otherwise it would be taken for a reset
    // below, since only 0 counts as the refresh.
    if (position != 0 && position != 1)
        return;
    const bool refresh = position == 0;
    QPointer<SettingsPage> self(this);
    // One flag picks the question, the action and the animation, so these always belong together.
    // The task the action returns is not kept: a QCoro coroutine starts at once and runs on
    // without being awaited.
    MessageSheet sheet = MessageSheet::confirmation(
        (refresh ? kRefreshQuestion : kResetQuestion).toString(),
        [self, refresh] {
            if (!self)
                return;
            if (refresh)
                refreshAccountData(self);
            else
                resetToDefaults(self);
        },
        AppGlobals::assetsDirectory() + (refresh ? u"/lottie/anim_cloud.json"_s : u"/lottie/anim_reset.json"_s));
    MessageSheetRoute::present(std::move(sheet), this);
}

namespace {

// The restart of both actions: at the page, in the light theme, while the page lives.
QCoro::Task<> restartFrom(QWidget *context, SessionManager::LocalDataChange change)
{
    // The page may be destroyed while the coroutine is suspended, so the callback goes through
    // this QPointer; the raw context is used only before the co_await.
    QPointer<QWidget> page(context);
    auto *session = DependencyScope::find<SessionManager>(context);
    if (!session)
        co_return;
    // A named callback: g++ 12 destroys a lambda made inside a co_await expression twice.
    std::function<void()> restart = [page] {
        if (page)
            restartAtSplashInLightTheme(page);
    };
    co_await session->restartWithLocalData(change, SettingsPage::kRestartPause, std::move(restart));
}

} // namespace

// Not a coroutine itself: it passes on the task of restartFrom(). It differs from
// resetToDefaults() only in the kind of data change it names.
QCoro::Task<> SettingsPage::refreshAccountData(QWidget *context)
{
    return restartFrom(context, SessionManager::LocalDataChange::fullDownload);
}

QCoro::Task<> SettingsPage::resetToDefaults(QWidget *context)
{
    return restartFrom(context, SessionManager::LocalDataChange::reset);
}

QWidget *buildSettingsPage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // The page keeps a reference to the session, so without one in scope an empty widget takes its
    // place and the caller still gets something to show.
    if (!session)
        return new QWidget(parent);
    return new SettingsPage(*session, parent);
}

} // namespace dv

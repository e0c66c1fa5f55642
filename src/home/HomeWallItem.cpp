/*
 * Shows one entry of the wall, an announcement or a wardrobe with its binders, and turns taps on
 * it into routes, sheets and events for the bloc. The constructor picks one of three forms: an
 * announcement box, frame and menu widgets made by installed factories, or a frame and binders
 * painted here. Painting, resizing and taps branch on that choice. Changes are not made to the
 * entry itself but sent to the bloc with the item's index. One shared pointer records whose menu
 * is open, so that opening a menu closes the one on another item.
 */
#include "HomeWallItem.h"

#include "common/assets/AssetImage.h"
#include "common/controls/ResizeChildren.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/OpenUrl.h"
#include "common/dialogs/Sheets.h"
#include "common/geometry/Placement.h"
#include "common/media/AppImage.h"
#include "common/media/LottieView.h"
#include "common/messages/AppToast.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "home/MainPageBloc.h"
#include "services/announcements/AnnouncementService.h"
#include "shell/SessionManager.h"
#include "shell/splash/DesktopUpdater.h"

#include "common/routing/DependencyScope.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

// Shared by all items, so at most one of them is recorded as having its menu open. The QPointer
// turns null by itself when that item is deleted, for example when the wall is rebuilt.
QPointer<HomeWallItem> &openMenuItem()
{
    static QPointer<HomeWallItem> item;
    return item;
}

QString frameAsset(qint64 type)
{
    static const int kPictureOf[] = {4, 5, 6, 3, 0, 1, 2}; // designs 7 to 13
    // Types 7 to 13 reuse the seven pictures in another order, so 7 gives picture 4 and 13 gives
    // picture 2. Other values are clamped: -1 gives 0 and 20 gives 6.
    const int picture = type >= 7 && type <= 13 ? kPictureOf[type - 7] : int(std::clamp<qint64>(type, 0, 6));
    return u"shelves/img_shelves0"_s + QString::number(picture);
}

QString binderLookAsset(const BinderViewModel &binder)
{
    if (binder.isPhoneBookEntry())
        return u"dravonel/img_contact_t"_s;
    if (binder.isAddBinderEntry())
        return u"dravonel/img_dravonel_add"_s;
    // The two special entries are handled above because their picture does not depend on the
    // colour. A colour from 1 to 48 becomes a two-digit suffix, so 7 gives 07; a value outside
    // that range falls back to 01.
    const qint64 look = binder.binder().color;
    return u"dravonel/img_dravonel_"_s + QString::number(look >= 1 && look <= 48 ? look : 1).rightJustified(2, u'0');
}

// The action menu of a wardrobe, over its frame.
class WardrobeMenu : public QWidget {
public:
    struct Entry {
        QString title;
        AppIcon icon;
        std::function<void()> run;
    };
    WardrobeMenu(std::vector<Entry> entries, QWidget *parent) : QWidget(parent), m_entries(std::move(entries))
    {
        setObjectName(u"wardrobeMenu"_s);
        setLayoutDirection(Qt::RightToLeft);
    }
    // Rows are 44 high with 4 of padding above and below, so five entries give 228. Painting and
    // hit testing use the same two numbers and must change with them.
    QSize sizeHint() const override { return QSize(200, int(m_entries.size()) * 44 + 8); }
    const std::vector<Entry> &entries() const { return m_entries; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::color(PaletteSlot::card));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        const Placement placement(this);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const QRectF row(0, 4 + double(i) * 44, width(), 44);
            m_entries[i].icon.paint(painter, placement.place(QRectF(8, row.top(), 36, 44)), 22,
                                    AppPalette::color(PaletteSlot::actionIcon));
            painter.setPen(AppPalette::color(PaletteSlot::text));
            painter.setFont(appFont(15));
            painter.drawText(placement.place(QRectF(48, row.top(), width() - 56, 44)),
                             placement.textAlignment(Qt::AlignLeading | Qt::AlignVCenter), m_entries[i].title);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release at y 50 gives 46 / 44, which is row 1. The cast truncates towards zero, so the
        // top padding counts as the first row, while the bottom padding gives a row past the end
        // and is ignored.
        const int row = int((event->position().y() - 4) / 44);
        if (row < 0 || row >= int(m_entries.size()))
            return;
        // The entry may close the menu and so delete it.
        const std::function<void()> run = m_entries[size_t(row)].run;
        // Runs the local copy, so the function object stays alive even if the entry list goes away
        // during the call.
        run();
    }

private:
    std::vector<Entry> m_entries;
};

} // namespace

HomeWallItem::HomeWallItem(MainPageBloc &bloc, int index, ShelfViewModel entry, bool fits, QWidget *parent)
    : QWidget(parent), m_bloc(bloc), m_index(index), m_entry(std::move(entry)), m_fits(fits)
{
    setLayoutDirection(Qt::RightToLeft);
    if (m_entry.isAnnouncementEntry()) {
        setObjectName(u"announcement"_s);
        const Announcement &announcement = *m_entry.announcement;
        auto *box = new QWidget(this);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The picture is made at the size of its place (resizeEvent): it is decoded and drawn for that box.
        if (announcement.lottie && !announcement.lottie->isEmpty()) {
            auto *lottie = new LottieView(*announcement.lottie, box);
            lottie->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        m_announcement = box;
        return;
    }
    setObjectName(u"wardrobe"_s);
    // Both factories must be set. With only one of them the item falls through to its own painting
    // and its own menu.
    if (const WardrobeParts &parts = wardrobeParts(); parts.frame && parts.menu) {
        const WallWardrobe wardrobe = asWallWardrobe();
        m_partsFrame = parts.frame(wardrobe, this);
        m_partsMenu = parts.menu(wardrobe, this);
        return;
    }
    // The item can be painted before the picture is there: paintEvent draws a plain brown frame
    // while m_frame is null, and the update here replaces it.
    loadAssetImage(frameAsset(m_entry.shelf.type.value_or(0)), true, this, [this](const QPixmap &pixmap) {
        m_frame = pixmap;
        update();
    });
    // The callbacks below store their pictures by index, so every slot must exist before the first
    // load starts. A slot that is still null is painted as a plain block.
    m_binderLooks.resize(m_entry.binders.size());
    for (size_t i = 0; i < m_entry.binders.size(); ++i) {
        loadAssetImage(binderLookAsset(m_entry.binders[i]), true, this, [this, i](const QPixmap &pixmap) {
            m_binderLooks[i] = pixmap;
            update();
        });
    }
}

void HomeWallItem::setWardrobeParts(WardrobeParts parts)
{
    // The qualifier is needed: inside this member the plain name would find the member itself and
    // recurse without end.
    dv::setWardrobeParts(std::move(parts));
}

// Packs what the installed frame and menu widgets need into callbacks, so that they work without
// knowing the bloc or its events. The menu callbacks lead back to openActionMenu and refresh,
// which keeps the open flag and the shared menu owner in step with those widgets.
WallWardrobe HomeWallItem::asWallWardrobe()
{
    const QPointer<MainPageBloc> bloc(&m_bloc);
    const qint64 index = m_index;
    // One generic sender serves all event types. The bloc is held weakly, so a callback that runs
    // after the bloc is gone does nothing.
    auto send = [bloc](auto event) {
        if (bloc)
            bloc->add(std::move(event));
    };
    return WallWardrobe{
        .item = this,
        .entry = m_entry,
        .index = index,
        .tallBinders = m_fits,
        .openShelf = [this] { openShelf(); },
        .openActionMenu = [this] { openActionMenu(); },
        .closeMenu = [this] { refresh(); },
        .followMenuFlag = [this](QObject *receiver, std::function<void(bool)> follow) {
            connect(this, &HomeWallItem::menuFlagChanged, receiver, std::move(follow));
        },
        .view = [bloc]() -> WardrobeWallView {
            if (!bloc)
                return {};
            // Read at each call, not when the wardrobe is packed, so the caller gets the rights
            // and wallpapers as they are at that moment.
            const MainPageState &state = bloc->state();
            return {state.accessRights, state.wallpapers, state.wallpaperId, state.wallpaperColor, state.wallEntries};
        },
        .reload = [send, index] { send(ReloadHomeItem{index}); },
        .reloadOrder = [send] { send(ReloadWallOrder{}); },
        .replace = [send, index](ShelfViewModel saved) { send(ReplaceWallEntry{std::move(saved), index}); },
        .openAccess = [send, index] { send(OpenWardrobeAccess{index}); },
        .remove = [send, index] { send(RemoveWallEntry{index}); },
        .selectWallpaper = [send](qint64 id) { send(SelectWallpaper{id}); },
        .selectWallpaperColor = [send](qint64 number) { send(SelectWallpaperColor{number}); },
    };
}

HomeWallItem *HomeWallItem::openMenuOwner()
{
    return openMenuItem();
}

QRectF HomeWallItem::frameRect() const
{
    // Below the wall's top: the wardrobe stands on the floor strip.
    return QRectF(12, 10, width() - 24, height() - 110);
}

QRect HomeWallItem::menuButtonRect() const
{
    // Derived from the frame so that painting and hit testing share one rectangle: in an item 400
    // wide the button covers x 18 to 54 and y 16 to 52.
    const QRectF frame = frameRect();
    return QRect(int(frame.left()) + 6, int(frame.top()) + 6, 36, 36);
}

void HomeWallItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_announcement) {
        // The upper sixth stays empty.
        const QRect lower(0, height() / 6, width(), height() - height() / 6 - 100);
        m_announcement->setGeometry(lower);
        auto *image = m_announcement->findChild<AppImage *>(QString(), Qt::FindDirectChildrenOnly);
        if (!image || image->size() != lower.size()) {
            // Deleted at once rather than later, so that the loop below does not find the old
            // picture among the children.
            delete image;
            image = nullptr;
            if (!lower.isEmpty()) {
                image = new AppImage({.url = m_entry.announcement->image.value_or(QString()), .width = double(lower.width()),
                                      .height = double(lower.height()), .fit = ImageFit::contain},
                                     m_announcement);
                image->setObjectName(u"announcementImage"_s);
                image->setAttribute(Qt::WA_TransparentForMouseEvents);
                // The picture is made after the animation, so it would cover it unless moved to
                // the bottom of the stack.
                image->lower();
                // A child made under a parent that is already visible stays hidden until it is
                // shown.
                showChildMadeInResize(image);
            }
        }
        for (QWidget *child : m_announcement->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setGeometry(QRect(QPoint(), lower.size()));
    }
    if (m_partsFrame) {
        // The frame widget gets only the frame's place, but the menu widget covers the whole item.
        // Both are set together in the constructor, so testing one is enough.
        m_partsFrame->setGeometry(frameRect().toRect());
        m_partsMenu->setGeometry(rect());
    }
    if (m_menu) {
        const QSize hint = m_menu->sizeHint();
        // Centred and 48 below the frame's top, which clears the menu button, whose lower edge is
        // at 42, and the title banner, which ends at 40.
        m_menu->setGeometry(QRect(QPoint((width() - hint.width()) / 2, int(frameRect().top()) + 48), hint));
    }
}

void HomeWallItem::paintEvent(QPaintEvent *)
{
    if (m_announcement || m_partsFrame)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = frameRect();
    if (m_frame.isNull()) {
        painter.setPen(QPen(QColor(0x4E, 0x34, 0x2E), 3));
        painter.setBrush(QColor(0x8D, 0x6E, 0x63));
        painter.drawRoundedRect(frame, 6, 6);
    } else {
        painter.drawPixmap(frame.toRect(), m_frame);
    }
    // The title on a banner across the top of the frame.
    const QRectF banner(frame.left() + 20, frame.top() + 8, frame.width() - 40, 32);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 110));
    painter.drawRoundedRect(banner, 8, 8);
    painter.setPen(Qt::white);
    painter.setFont(appFont(16, true));
    // The left inset of 30 keeps the title clear of the menu button: the text starts 50 from the
    // frame's left edge and the button ends at 42.
    painter.drawText(banner.adjusted(30, 0, -8, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_entry.shelf.title.value_or(QString()), Qt::ElideRight,
                                                      int(banner.width() - 40)));
    AppIcon::mdi(u"dotsVertical"_s).paint(painter, menuButtonRect(), 22, Qt::white);

    // The binders stand in rows of four from the start side, 2.2 times as high as wide.
    const QRectF inside = frame.adjusted(14, 52, -14, -14);
    const int columns = 4;
    const double w = inside.width() / columns;
    // Capping the height at half the inside leaves room for two rows in a low item. An item of 400
    // by 700 has 348 by 524 inside, so w is 87, h is 191.4 and bw is 69.6; the third row would end
    // at 574.2, so eight binders are drawn.
    const double h = std::min(2.2 * w, inside.height() / 2);
    const double bw = std::min(w * 0.8, h / 2.2);
    for (size_t i = 0; i < m_entry.binders.size(); ++i) {
        const int row = int(i) / columns;
        const int column = int(i) % columns;
        // The painter is not mirrored by the layout direction, so columns are counted from the
        // right edge by hand: binder 5 is in row 1, column 1, the second cell from the right.
        const QRectF cell(inside.right() - (column + 1) * w, inside.top() + row * h, w, h);
        // The half pixel absorbs rounding when two rows fill the height exactly. Stopping
        // altogether is right because later binders stand in this row or a lower one.
        if (cell.bottom() > inside.bottom() + 0.5)
            break;
        // Starts 4 below the cell's top and is 10 shorter than the cell, so its foot meets the
        // board, which takes the last 6.
        const QRectF look(cell.center().x() - bw / 2, cell.top() + 4, bw, h - 10);
        if (m_binderLooks[i].isNull())
            painter.fillRect(look, QColor(0x78, 0x90, 0x9C));
        else
            painter.drawPixmap(look.toRect(), m_binderLooks[i]);
        painter.fillRect(QRectF(cell.left(), cell.bottom() - 6, cell.width(), 6), QColor(0x4E, 0x34, 0x2E, 180));
    }
}

void HomeWallItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_announcement) {
        onAnnouncementTap();
        return;
    }
    // Tested before the open-menu case, so a tap on the button while the item's own menu is open
    // leaves that menu as it is.
    if (menuButtonRect().contains(event->position().toPoint())) {
        openActionMenu();
        return;
    }
    if (m_menu) {
        // A tap beside the open menu closes it.
        refresh();
        return;
    }
    if (frameRect().contains(event->position()))
        openShelf();
}

// Closes either kind of menu and can be called when none is open. The flag is cleared before the
// signal, so a slot that calls back in finds the menu already closed and the signal is not sent
// twice.
void HomeWallItem::refresh()
{
    if (m_menuOpen) {
        m_menuOpen = false;
        Q_EMIT menuFlagChanged(false);
    }
    if (m_menu) {
        // The call usually comes from one of the menu's own rows, whose mouse handler is still
        // running, so the deletion waits for the event loop. Clearing the pointer makes the item
        // treat the menu as closed straight away.
        m_menu->deleteLater();
        m_menu = nullptr;
    }
    if (openMenuItem() == this)
        openMenuItem() = nullptr;
    update();
}

void HomeWallItem::openActionMenu()
{
    if (m_announcement)
        return;
    // Closing the other item's menu also clears the shared pointer, which is set to this item
    // further down.
    if (HomeWallItem *other = openMenuItem(); other && other != this)
        other->refresh();
    if (m_menu || m_menuOpen)
        return;
    if (m_partsMenu) {
        // An installed menu widget already exists, so opening it means raising it above its
        // siblings and announcing the flag, which followers registered through followMenuFlag
        // receive.
        m_menuOpen = true;
        openMenuItem() = this;
        m_partsMenu->raise();
        Q_EMIT menuFlagChanged(true);
        Q_EMIT menuOpened();
        return;
    }
    std::vector<WardrobeMenu::Entry> entries;
    const MainPageState &state = m_bloc.state();
    const bool manager = state.accessRights && state.accessRights->isManager();
    const qint64 index = m_index;
    // Access, editing and deletion are offered to managers only; without known rights the menu
    // holds just the two background entries. Each entry closes the menu before it acts.
    if (manager) {
        entries.push_back({u"دسترسی کاربران"_s, AppIcon::mdi(u"accountLock"_s), [this, index] {
            refresh();
            m_bloc.add(OpenWardrobeAccess{index});
        }});
        entries.push_back({u"ویرایش کمد"_s, AppIcon::mdi(u"pencil"_s), [this, index] {
            refresh();
            const qint64 id = m_entry.shelf.id;
            // The page's result is ignored, so the item is reloaded whether or not anything was
            // saved. The bloc is held weakly because it may be gone by then.
            pushRoute(this, u"shelves"_s, queryArguments(boost::json::object{{"shelves_id", id}}),
                      [bloc = QPointer<MainPageBloc>(&m_bloc), index](const QVariant &) {
                          if (bloc)
                              bloc->add(ReloadHomeItem{index});
                      });
        }});
        entries.push_back({u"حذف کمد"_s, AppIcon::mdi(u"delete"_s), [this] {
            refresh();
            confirmDelete();
        }});
    }
    entries.push_back({u"تغییر تصویر زمینه"_s, AppIcon::mdi(u"wallpaper"_s), [this] {
        refresh();
        const MainPageState &now = m_bloc.state();
        if (now.wallpapers.empty())
            return;
        // The next wallpaper of the catalogue, round and round.
        size_t next = 0;
        for (size_t i = 0; i < now.wallpapers.size(); ++i) {
            if (now.wallpapers[i].id == now.wallpaperId)
                next = (i + 1) % now.wallpapers.size();
        }
        m_bloc.add(SelectWallpaper{now.wallpapers[next].id});
    }});
    entries.push_back({u"تغییر رنگ زمینه"_s, AppIcon::mdi(u"palette"_s), [this] {
        refresh();
        // Steps through the numbers 1 to 6: 5 gives 6, 6 gives 1, and 0 gives 1.
        m_bloc.add(SelectWallpaperColor{m_bloc.state().wallpaperColor % 6 + 1});
    }});
    m_menu = new WardrobeMenu(std::move(entries), this);
    m_menu->show();
    openMenuItem() = this;
    // The item's size has not changed, so no resize event would come; this one is made by hand to
    // run the code that places the new menu.
    QResizeEvent resize(size(), size());
    resizeEvent(&resize);
    Q_EMIT menuOpened();
}

void HomeWallItem::confirmDelete()
{
    const qint64 index = m_index;
    MessageSheetRoute::present(
        MessageSheet::confirmation(u"کمد «"_s + m_entry.shelf.title.value_or(QString()) + u"» حذف شود؟"_s,
                                   [bloc = QPointer<MainPageBloc>(&m_bloc), index] {
                                       if (bloc)
                                           bloc->add(RemoveWallEntry{index});
                                   },
                                   AppGlobals::assetsDirectory() + u"/lottie/anim_delete_shelf.json"_s),
        this);
}

void HomeWallItem::openShelf()
{
    const qint64 index = m_index;
    // Passed on in both window modes, so the shelf's entry is read again after its page, whatever
    // result that gives.
    auto reload = [bloc = QPointer<MainPageBloc>(&m_bloc), index](const QVariant &) {
        if (bloc)
            bloc->add(ReloadHomeItem{index});
    };
    const RouteArguments arguments{{QString::fromUtf16(kRouteShelvesIdKey), QString::number(m_entry.shelf.id)}};
    if (AppGlobals::multiWindowMode())
        openRouteInTab(this, m_entry.shelf.title.value_or(QString()), u"dravonel"_s, u"image"_s,
                       QString::number(m_entry.shelf.type.value_or(0)), arguments, reload);
    else
        pushRoute(this, u"dravonel"_s, arguments, reload);
}

void HomeWallItem::onAnnouncementTap()
{
    if (!m_entry.announcement)
        return;
    const Announcement announcement = *m_entry.announcement;
    // Copy before the event: the wall rebuilds, and this item goes, once it is handled.
    QPointer<QWidget> context = parentWidget();
    // Looked up before the event is sent, because the search starts from this item, which may not
    // outlive the event.
    auto *session = DependencyScope::find<SessionManager>(this);
    // The tap takes the announcement off the wall whatever its type; the type only decides what
    // else happens. From here on the code uses local copies.
    m_bloc.add(RemoveWallEntry{m_index});
    if (announcement.unseen.value_or(false) && session)
        AnnouncementService(*session).markAnnouncementSeen(announcement.id.value_or(QString()));
    const QString url = announcement.url.value_or(QString());
    switch (announcement.type.value_or(0)) {
    case 1:
        if (announcement.isUpdateArchive()) {
            // The toast stays while the download runs, and goes when it has ended either way.
            QPointer<ToastEntry> toast = showToast(u"در حال دریافت نسخه جدید ..."_s, false, true);
            // The lambda captures nothing and takes its values as parameters, because the closure
            // is gone at the end of this statement while the coroutine goes on; parameters are
            // kept in its frame. The owner and the toast are held weakly, as either may vanish
            // during the download.
            [](QString address, QString digest, QPointer<QWidget> owner, QPointer<ToastEntry> shown) -> QCoro::Task<> {
                const UpdateOutcome outcome = co_await downloadAndRunUpdate(address, digest, owner);
                if (shown)
                    shown->close();
                finishDesktopUpdate(outcome);
            }(url, announcement.sha256.value_or(QString()), context, toast);
        } else {
            openUrl(url);
        }
        break;
    case 2:
    case 4:
        openUrl(url);
        break;
    case 3:
        // The parent may have been deleted while the event was handled, so the root navigator
        // stands in for it.
        pushRoute(context ? context.data() : AppGlobals::rootNavigator(), u"chat_list"_s);
        break;
    default:
        break;
    }
}

} // namespace dv

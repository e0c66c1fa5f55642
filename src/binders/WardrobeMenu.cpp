/*
 * Shows the action panel of one wardrobe over its wall item and carries out the chosen entry. The
 * followed menu flag drives setOpen, which rebuilds the entries on opening and starts the slide;
 * each step of the slide stores m_bottom and lets place() move the panel. Taps do not call setOpen
 * themselves but ask the wardrobe to close its menu. The registration at the end hands the home
 * wall the factories for this menu and for the frame in either look.
 */
#include "binders/WardrobeMenu.h"

#include "binders/WallpaperPicker.h"
#include "binders/WardrobeFormScreen.h"
#include "binders/WardrobeFrame.h"
#include "binders/WardrobeReorderDialog.h"
#include "common/controls/ListDialogRow.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/Sheets.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/theme/AppPalette.h"
#include "store/entities/Settings.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The card of the panel: the sheet colour with rounded top corners and a grab handle.
class MenuPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const double r = 15;
        QPainterPath shape;
        // The outline runs clockwise from the bottom left. Qt counts angles counter-clockwise, so
        // the negative sweeps turn each arc clockwise: 180 to 90 degrees at the left corner, 90 to
        // 0 at the right. The bottom corners stay square.
        shape.moveTo(box.left(), box.bottom());
        shape.lineTo(box.left(), box.top() + r);
        shape.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
        shape.lineTo(box.right() - r, box.top());
        shape.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
        shape.lineTo(box.right(), box.bottom());
        shape.closeSubpath();
        painter.fillPath(shape, AppPalette::color(PaletteSlot::sheetBackground));
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::color(PaletteSlot::hint));
        painter.drawRoundedRect(QRectF(box.center().x() - 40, 5, 80, 4), 2, 2);
    }
};

bool drawnLook()
{
    // Without settings the picture look is used.
    const auto settings = AppGlobals::appSettings();
    return settings && settings->largeFileItems;
}

} // namespace

WardrobeMenu::WardrobeMenu(const WallWardrobe &wardrobe, QWidget *parent)
    : QWidget(parent)
    , m_item(wardrobe.item)
    , m_wardrobe(wardrobe)
    , m_panel(new MenuPanel(this))
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(u"wardrobeMenu"_s);
    setLayoutDirection(Qt::RightToLeft);
    // The menu covers the wall item even while closed, so until it opens the mouse must pass
    // through to the frame beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_panel->setObjectName(u"wardrobeMenuPanel"_s);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_bottom = value.toDouble();
        place();
    });
    // The first build gives place() an entry count to size the panel with before the menu has ever
    // been opened.
    rebuildEntries();
    wardrobe.followMenuFlag(this, [this](bool open) { setOpen(open); });
}

void WardrobeMenu::rebuildEntries()
{
    // The view is asked for again at each build, so a changed role shows at the next opening.
    // Missing access rights count as neither manager nor having agents.
    const WardrobeWallView wall = m_wardrobe.view();
    const bool manager = wall.accessRights && wall.accessRights->isManager();
    const bool agents = wall.accessRights && wall.accessRights->hasAgents();
    m_entries = wardrobeMenuEntries(manager, agents);
    // A widget accepts a new layout only after its old one is gone. Deleting the layout leaves its
    // row widgets alive, hence the loop that deletes them too.
    delete m_panel->layout();
    for (QWidget *child : m_panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 5 + 4 + 10, 0, 0);
    column->setSpacing(0);
    for (const WardrobeMenuEntry &entry : m_entries) {
        auto *row = new ListDialogRow({.title = entry.title, .icon = AppIcon::mdi(entry.icon), .titleSize = 16}, m_panel);
        row->setObjectName(u"wardrobeMenuEntry"_s);
        // The row keeps the plain code, not a reference to the entry, because the next rebuild
        // replaces m_entries.
        const int code = entry.code;
        connect(row, &ListDialogRow::tapped, this, [this, code] { runEntry(code); });
        column->addWidget(row);
    }
}

void WardrobeMenu::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    // Closing leaves the rows alone: a row's tap closes the menu, and a rebuild then could delete
    // that row while its signal is still being handled.
    if (open)
        rebuildEntries();
    setAttribute(Qt::WA_TransparentForMouseEvents, !open);
    if (open)
        raise();
    // The slide starts from where the panel stands, so a reversal midway does not jump: closed at
    // -100, it runs from -100 to -360. m_open must already be set, since bottomTarget() reads it.
    m_slide->stop();
    m_slide->setStartValue(m_bottom);
    m_slide->setEndValue(bottomTarget());
    m_slide->start();
}

void WardrobeMenu::place()
{
    // The 19 on top matches the column's top margin (handle offset 5, handle 4, gap 10), and each
    // row gets 55. Six entries make 349, so at the closed bottom of -360 the panel's top lies 11
    // below the item's edge. A seventh would make 404 and leave 44 in sight; kClosedBottom has to
    // grow with the list.
    const int panelHeight = 5 + 4 + 10 + int(m_entries.size()) * 55;
    const int w = std::max(0, width() - int(2 * kSideInset));
    m_panel->setGeometry(int(kSideInset), height() - int(m_bottom) - panelHeight, w, panelHeight);
}

void WardrobeMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void WardrobeMenu::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap beside the panel closes the menu.
    if (m_open && event->button() == Qt::LeftButton && m_item)
        m_wardrobe.closeMenu();
}

void WardrobeMenu::runEntry(int code)
{
    // The menu closes first; the entry's screen or dialog then opens over the wall.
    if (m_item)
        m_wardrobe.closeMenu();
    runAction(code);
}

void WardrobeMenu::runAction(int code)
{
    // Routes and dialogs open from the wall item, or from the menu itself once the item is gone.
    QWidget *context = m_item ? m_item.data() : this;
    const qint64 shelfId = m_wardrobe.entry.shelf.id;
    switch (code) {
    case WardrobeMenuCode::selectBinders:
        openRoute(context, u"dravonel_select"_s, RouteTab{u"انتخاب دراونل کمد"_s, u"icon"_s, u"wardrobe"_s},
                  RouteArguments{{QString::fromUtf16(kRouteShelvesIdKey), QString::number(shelfId)}},
                  [reload = m_wardrobe.reload](const QVariant &) { reload(); });
        break;
    case WardrobeMenuCode::edit:
        // The form takes the callback as it opens and hands it the saved wardrobe.
        openWardrobeEditor(context, shelfId, [replace = m_wardrobe.replace](const ShelfViewModel &saved) { replace(saved); });
        break;
    case WardrobeMenuCode::access:
        m_wardrobe.openAccess();
        break;
    case WardrobeMenuCode::remove:
        // The removal is passed to the sheet as its action, not run here.
        MessageSheetRoute::present(MessageSheet::confirmation(u"در صورت تایید فایل ها و دراونل های داخل این کمد از بین نمی رود!"_s,
                                                              m_wardrobe.remove,
                                                              AppGlobals::assetsDirectory() + u"/lottie/anim_delete_shelf.json"_s),
                                   context);
        break;
    case WardrobeMenuCode::wallpaper: {
        const WardrobeWallView wall = m_wardrobe.view();
        WallpaperPicker::open(context, wall.wallpapers, wall.wallpaperId, wall.wallpaperColor,
                              m_wardrobe.selectWallpaper, m_wardrobe.selectWallpaperColor);
        break;
    }
    case WardrobeMenuCode::move:
        // The view stays alive for the whole call, and the dialog copies the entries it lists.
        // Without wall entries nothing opens.
        if (const WardrobeWallView wall = m_wardrobe.view(); wall.wallEntries)
            openWardrobeReorder(context, *wall.wallEntries, m_wardrobe.reloadOrder);
        break;
    default:
        break;
    }
}

void WardrobeMenu::registerWithHomeWall()
{
    setWardrobeParts(WardrobeParts{
        .frame = [](const WallWardrobe &wardrobe, QWidget *parent) -> QWidget * {
            // The frame's callbacks can outlive the wall item; the guarded pointer turns a late
            // tap or long press into nothing.
            const QPointer<QWidget> owner(wardrobe.item);
            auto tap = [owner, open = wardrobe.openShelf] {
                if (owner)
                    open();
            };
            auto longPress = [owner, open = wardrobe.openActionMenu] {
                if (owner)
                    open();
            };
            // The look is read when a frame is made, so a changed setting shows only in frames
            // made afterwards.
            if (drawnLook())
                return new WardrobeFrameAlt(wardrobe.entry, tap, longPress, wardrobe.tallBinders, parent);
            return new WardrobeFrame(wardrobe.entry, tap, longPress, wardrobe.tallBinders, parent);
        },
        .menu = [](const WallWardrobe &wardrobe, QWidget *parent) -> QWidget * { return new WardrobeMenu(wardrobe, parent); },
    });
}

} // namespace dv

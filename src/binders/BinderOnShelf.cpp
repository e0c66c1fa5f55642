/*
 * Shows one binder in its wardrobe slot and turns taps, holds and right clicks on it into routes,
 * dialogs or events for the BindersBloc. prepare() is the centre: it derives the sheet from the
 * inputs, replaces the popover and asks for the picture, and painting and input handling then read
 * those results. The popover places an overlay on the window that paints from the popover's own
 * fields and hands clicks back to it. A chosen entry's code returns through a callback to
 * onAction(). Dialogs and routes answer later, so their callbacks hold a guarded bloc pointer and
 * the binder's id, not the widget.
 */
#include "binders/BinderOnShelf.h"

#include "binders/BinderDialogs.h"
#include "binders/BinderFormPage.h"
#include "binders/BinderLabel.h"
#include "services/wardrobes/BinderTexts.h"
#include "binders/BindersBloc.h"
#include "binders/DrawnBinder.h"
#include "common/assets/AssetImage.h"
#include "common/clock/KitTimer.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/icons/AppIcon.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/DesktopTabScope.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"
#include "common/theme/MaterialSwatch.h"
#include "shell/SessionManager.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsBlurEffect>
#include <QtWidgets/QGraphicsPixmapItem>
#include <QtWidgets/QGraphicsScene>

#include <boost/json/object.hpp>

#include <utility>

using namespace Qt::StringLiterals;

namespace dv {

// ---- the preparation

BinderActionSheet BinderActionSheet::prepare(LocalStore &hub, const BinderOnShelfInputs &inputs, double slotWidth,
                                             bool drawnLook)
{
    // The sheet gets its own copy of the binder first, because the summary and the entries are
    // both taken from that copy, and isBroken() later reads it too instead of the inputs. A
    // summary that is not there becomes an empty text.
    BinderActionSheet sheet;
    sheet.binder = inputs.binder;
    sheet.summary = binderItemFilterSummary(hub, sheet.binder, true).value_or(QString());
    sheet.labelSize = binderLabelMetrics(slotWidth, drawnLook).size;
    sheet.entries = binderActionEntries(sheet.binder.binder(), inputs.isManager, inputs.canGrantAccess);
    return sheet;
}

// ---- the popover

namespace {

// The window behind the popover, blurred (radius 5 each way) once as it opens.
QImage blurred(const QPixmap &picture)
{
    // A null picture gives a null image, which the overlay skips: the window is then only
    // darkened.
    if (picture.isNull())
        return {};
    // The scene owns the item and the item owns its effect, so neither is deleted here.
    QGraphicsScene scene;
    auto *item = new QGraphicsPixmapItem(picture);
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(10);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(picture.devicePixelRatio());
    // A new QImage holds undefined pixels, so it is cleared before the scene is rendered onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF logical(QPointF(0, 0), picture.deviceIndependentSize());
    scene.render(&painter, logical, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    return image;
}

// In logical pixels. A title gets the menu's width less 50: 10 of padding on each side, 22 for the
// icon and 8 for the gap.
constexpr double kEntryPaddingSide = 10;
constexpr double kIconSize = 22;
constexpr double kIconGap = 8;
constexpr double kEntryTextSize = 16;

} // namespace

// Covers the window while the popover is open. It keeps no state but the reference to its owner,
// so each repaint shows the owner's present fade and scale.
class BinderPopover::Overlay : public QWidget {
public:
    Overlay(BinderPopover &owner, QWidget *window) : QWidget(window), m_owner(owner)
    {
        setObjectName(u"binderPopover"_s);
        setAttribute(Qt::WA_DeleteOnClose);
        setLayoutDirection(Qt::RightToLeft);
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(window->rect());
        // The filter lets the overlay hear of the window's resizes, which a child widget is not
        // told about by itself.
        window->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        // The opacity holds for all that follows, so the backdrop, the shade, the binder's copy
        // and the menu fade as one.
        painter.setOpacity(m_owner.m_fade);
        if (!m_owner.m_backdrop.isNull())
            painter.drawImage(rect(), m_owner.m_backdrop);
        painter.fillRect(rect(), QColor(0, 0, 0, 100));
        painter.drawPixmap(m_owner.m_binderRect.toRect(), m_owner.m_binder);

        const QRectF menu = m_owner.m_menu;
        painter.save();
        // Moving the origin to the menu's centre before scaling, and back after it, makes the card
        // grow from its middle. At scale 0.8 a point 100 left of the centre lands 80 left of it;
        // without the moves the card would also drift across the window.
        painter.translate(menu.center());
        painter.scale(m_owner.m_scale, m_owner.m_scale);
        painter.translate(-menu.center());
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::color(PaletteSlot::sheetBackground));
        painter.drawRoundedRect(menu, 10, 10);
        painter.setFont(appFont(kEntryTextSize));
        for (int i = 0; i < int(m_owner.m_entries.size()); ++i) {
            const BinderActionEntry &entry = m_owner.m_entries[size_t(i)];
            const QRectF row = m_owner.entryRect(i).adjusted(kEntryPaddingSide, 0, -kEntryPaddingSide, 0);
            // Right to left: the icon at the right edge, the title to its left.
            const QRectF icon(row.right() - kIconSize, row.center().y() - kIconSize / 2, kIconSize, kIconSize);
            AppIcon::mdi(entry.icon).paint(painter, icon, kIconSize, AppPalette::color(PaletteSlot::listIcon));
            painter.setPen(AppPalette::color(PaletteSlot::text));
            const QRectF title(row.left(), row.top(), row.width() - kIconSize - kIconGap, row.height());
            // The overlay's layout runs right to left, where Qt swaps AlignRight to the left side.
            // AlignAbsolute keeps the title at the right, next to its icon.
            painter.drawText(title, Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute | Qt::TextSingleLine,
                             painter.fontMetrics().elidedText(entry.title, Qt::ElideRight, int(title.width())));
        }
        painter.restore();
    }
    // Accepting the press keeps it from passing on to the parent window. The release decides what
    // happens, and only for the left button.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton)
            m_owner.tapAt(event->position());
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
            event->accept();
            m_owner.remove();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The overlay's geometry, the blurred picture and the menu's place are worked out once in
        // open(), so they no longer fit a resized window and the popover fades out. The event
        // itself still goes on to the window.
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            m_owner.dismiss();
        return QWidget::eventFilter(watched, event);
    }

private:
    BinderPopover &m_owner;
};

BinderPopover::BinderPopover(std::vector<BinderActionEntry> entries, std::function<void(int)> onEntry)
    : m_entries(std::move(entries)), m_onEntry(std::move(onEntry))
{
}

// The overlay is a child of the window, not of the popover, so it would otherwise stay behind with
// a reference to a popover that is gone.
BinderPopover::~BinderPopover() { remove(); }

QWidget *BinderPopover::overlay() const { return m_overlay; }

// Painting and tapAt() both take their rows from here, so a tap meets the row that is drawn. Row 2
// starts two entry heights below the menu's top.
QRectF BinderPopover::entryRect(int index) const
{
    return QRectF(m_menu.left(), m_menu.top() + index * kPopoverEntryHeight, m_menu.width(), kPopoverEntryHeight);
}

// Does nothing without a window or while an overlay is already up. The place and size of the menu
// are fixed here for as long as it is shown.
void BinderPopover::open(QWidget *context, const QPixmap &binder, QPointF origin, QSizeF size)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window || m_overlay)
        return;
    m_binder = binder;
    m_binderRect = QRectF(origin, size);
    const QSizeF usable = window->size();
    const QPointF menuAt = binderPopoverOrigin(m_binderRect, usable, int(m_entries.size()));
    m_menu = QRectF(menuAt, QSizeF(kPopoverMenuWidth, kPopoverEntryHeight * m_entries.size()));
    // The window is grabbed before the overlay exists; later, the picture would contain the
    // overlay itself.
    m_backdrop = blurred(window->grab());
    m_overlay = new Overlay(*this, window);
    m_overlay->show();
    m_overlay->raise();
    m_overlay->setFocus();

    m_fade = 0;
    delete m_fadeAnimation;
    // The three animations are children of the overlay and end with it. remove() clears m_overlay
    // before the deferred deletion takes place, so each step checks it before asking for a
    // repaint.
    m_fadeAnimation = new QVariantAnimation(m_overlay);
    m_fadeAnimation->setDuration(kFadeMs);
    m_fadeAnimation->setStartValue(0.0);
    m_fadeAnimation->setEndValue(1.0);
    QObject::connect(m_fadeAnimation, &QVariantAnimation::valueChanged, m_overlay, [this](const QVariant &value) {
        m_fade = value.toDouble();
        if (m_overlay)
            m_overlay->update();
    });
    // The menu swells from 0.8 to 1.05, then a second scale of 1.05 to 0.95 is applied on
    // top: it settles at about its own size.
    m_scale = 0.8;
    m_swell = new QVariantAnimation(m_overlay);
    m_swell->setDuration(kScaleStepMs);
    m_swell->setStartValue(0.8);
    m_swell->setEndValue(1.05);
    m_swell->setEasingCurve(QEasingCurve::InOutCubic);
    m_settle = new QVariantAnimation(m_overlay);
    m_settle->setDuration(kScaleStepMs);
    m_settle->setStartValue(1.05);
    m_settle->setEndValue(0.95);
    m_settle->setEasingCurve(QEasingCurve::InOutCubic);
    QObject::connect(m_swell, &QVariantAnimation::valueChanged, m_overlay, [this](const QVariant &value) {
        m_scale = value.toDouble();
        if (m_overlay)
            m_overlay->update();
    });
    // The second scale starts only when the first has ended, 180 ms for both, while the fade of
    // 250 ms runs beside them.
    QObject::connect(m_swell, &QVariantAnimation::finished, m_overlay, [this] {
        if (m_settle)
            m_settle->start();
    });
    QObject::connect(m_settle, &QVariantAnimation::valueChanged, m_overlay, [this](const QVariant &value) {
        // The second scale multiplies the 1.05 already reached: the menu goes from 1.05 × 1.05 =
        // 1.1025 to 1.05 × 0.95 = 0.9975.
        m_scale = 1.05 * value.toDouble();
        if (m_overlay)
            m_overlay->update();
    });
    m_fadeAnimation->start();
    m_swell->start();
}

void BinderPopover::remove()
{
    if (!m_overlay)
        return;
    QWidget *overlay = m_overlay;
    // Cleared before anything else happens, so isShown() is already false and a nested call
    // returns at the top. That way closed() is sent once for each opening.
    m_overlay = nullptr;
    m_fadeAnimation = m_swell = m_settle = nullptr; // children of the overlay
    overlay->hide();
    // The call can come from the overlay's own key or mouse handler, which still has to return, so
    // the deletion waits for the event loop.
    overlay->deleteLater();
    m_backdrop = QImage();
    Q_EMIT closed();
}

// Runs the fade-in animation again, from the present opacity down to 0. Without an overlay or an
// animation it falls back to remove().
void BinderPopover::dismiss()
{
    if (!m_overlay || !m_fadeAnimation)
        return remove();
    m_fadeAnimation->stop();
    // A second tap during the fade-out comes through here again. Dropping the earlier connection
    // keeps a single call of remove() at the end.
    QObject::disconnect(m_fadeAnimation, &QVariantAnimation::finished, nullptr, nullptr);
    m_fadeAnimation->setStartValue(m_fade);
    m_fadeAnimation->setEndValue(0.0);
    // The time shrinks with the opacity left, so the speed stays the same: closed at a fade of
    // 0.4, it takes 100 ms instead of 250.
    m_fadeAnimation->setDuration(int(kFadeMs * m_fade));
    QObject::connect(m_fadeAnimation, &QVariantAnimation::finished, m_overlay, [this] { remove(); });
    m_fadeAnimation->start();
}

// Looks at the entries first, then at the rest of the card, where a tap does nothing. Only a tap
// outside the card fades the popover out.
void BinderPopover::tapAt(QPointF point)
{
    for (int i = 0; i < int(m_entries.size()); ++i) {
        if (entryRect(i).contains(point)) {
            const int code = m_entries[size_t(i)].code;
            // The code and the callback are copied before the popover closes, because running the
            // entry can lead to a new prepare() that deletes this popover. No member may be used
            // after the callback.
            const auto onEntry = m_onEntry;
            remove();
            if (onEntry)
                onEntry(code);
            return;
        }
    }
    if (m_menu.contains(point))
        return;
    dismiss();
}

// ---- the binder in its slot

BinderOnShelf::BinderOnShelf(LocalStore &hub, BindersBloc *bloc, BinderOnShelfInputs inputs, QWidget *parent)
    : QWidget(parent), m_hub(hub), m_bloc(bloc), m_inputs(std::move(inputs)), m_drawn(binderDrawnLook()),
      m_hold(new KitTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Binder 7 in slot 3 is named binder_7_3.
    setObjectName(u"binder_"_s + QString::number(m_inputs.binder.binder().id) + u'_'
                  + QString::number(m_inputs.slotIndex));
    m_hold->setSingleShot(true);
    connect(m_hold, &KitTimer::timeout, this, [this] {
        // Set before the popover opens, so that the release ending this hold is not taken for a
        // tap.
        m_held = true;
        showPopover();
    });
    prepare();
}

BinderOnShelf::~BinderOnShelf()
{
    // The popover has no QObject parent, so it is deleted by hand, here and in prepare().
    delete m_popover;
}

// An open popover closes with this call, since prepare() replaces it. The loaded picture stays if
// its name is unchanged.
void BinderOnShelf::setInputs(BinderOnShelfInputs inputs)
{
    m_inputs = std::move(inputs);
    m_drawn = binderDrawnLook();
    prepare();
    update();
}

void BinderOnShelf::prepare()
{
    m_sheet = BinderActionSheet::prepare(m_hub, m_inputs, width(), m_drawn);
    // In the reorder layer mouse events pass through to what lies beneath. The attribute is set on
    // every call, so leaving the layer turns input on again.
    setAttribute(Qt::WA_TransparentForMouseEvents, m_inputs.inReorderLayer);
    // The entries are handed over at construction, so new inputs need a new popover. A broken
    // binder gets none, and the pointer then has to stay null.
    delete m_popover;
    m_popover = nullptr;
    if (!isBroken()) {
        m_popover = new BinderPopover(m_sheet.entries, [self = QPointer<BinderOnShelf>(this)](int code) {
            if (self)
                self->onAction(code);
        });
    }
    const QString name = isBroken() ? u"dravonel/img_dravonel_broken"_s : pictureName();
    if (name != m_loadedPicture) {
        m_loadedPicture = name;
        m_picture = QPixmap();
        loadAssetImage(name, true, this, [this, name](const QPixmap &picture) {
            // Answers can come late. If the name has changed since the request, the picture
            // belongs to an earlier look and is ignored.
            if (name == m_loadedPicture) {
                m_picture = picture;
                update();
            }
        });
    }
}

QString BinderOnShelf::pictureName() const
{
    if (isBroken())
        return u"dravonel/img_dravonel_broken"_s;
    return binderSlotImage(binder().binder().color, BinderPictureSite::shelf);
}

BinderLabelMetrics BinderOnShelf::labelMetrics() const { return binderLabelMetrics(width(), m_drawn); }

// Colour codes below 1 give an empty text rather than a 0. onAction() draws its line between the
// two kinds at the same value.
QString BinderOnShelf::countText() const
{
    const Dravonel &entity = binder().binder();
    return entity.color >= 1 ? QString::number(entity.count) : QString();
}

// A missing, zero or negative number gives no badge. In a slot 200 wide the side is 30, unless the
// font is taller: a number 22 wide needs 22 + 8 = 30 and gets a square, one 40 wide gets a badge
// 48 wide and 30 high.
QRectF BinderOnShelf::badgeRect() const
{
    const qint64 unseen = binder().binder().unseenCount.value_or(0);
    if (unseen <= 0)
        return {};
    const double w = width();
    const double h = height();
    QFont font = appFont(12);
    const double text = QFontMetricsF(font).horizontalAdvance(QString::number(unseen)) + 8;
    const double side = std::max(w * 0.15, QFontMetricsF(font).height());
    return QRectF(w * 0.06, h * 0.08, std::max(side, text), side);
}

void BinderOnShelf::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Of the whole sheet only the label size depends on the width. Refreshing just that leaves an
    // open popover and the loaded picture alone.
    m_sheet.labelSize = binderLabelMetrics(width(), m_drawn).size;
}

// Serves both the widget and the sharp copy in the popover, so the two look alike. A broken binder
// ends after its picture, without label or badge.
void BinderOnShelf::paintBinder(QPainter &painter) const
{
    const QRectF slot = rect();
    const qint64 code = binder().binder().color;
    const qreal ratio = devicePixelRatioF();
    if (isBroken()) {
        painter.drawPixmap(rect(), m_picture.isNull() ? binderStandInPicture(code, true, size(), ratio) : m_picture);
        return;
    }
    const bool standIn = !m_drawn && m_picture.isNull();
    if (m_drawn)
        painter.drawImage(slot, drawnBinderImage(swatchForColorCode(int(code)), size(), false, ratio));
    else
        painter.drawPixmap(rect(), standIn ? binderStandInPicture(code, false, size(), ratio) : m_picture);

    const double w = slot.width();
    const double h = slot.height();
    const BinderLabelMetrics metrics = binderLabelMetrics(w, m_drawn);
    BinderLabelStyle style;
    style.size = metrics.size;
    style.inset = metrics.inset;
    style.topGap = h * 0.20;
    style.noFiltersGap = 10;
    // In a slot 200 high the label's top gap is 40 and its bottom gap 62 for a drawn binder or 82
    // for a picture.
    style.bottomGap = h * (m_drawn ? 0.31 : 0.41);
    // A drawn (or stand-in) label is white in both appearances; a picture has its own night version.
    const bool whiteLabel = m_drawn || standIn;
    style.text = whiteLabel ? QColor(Qt::black) : AppPalette::color(PaletteSlot::text);
    style.count = whiteLabel ? QColor(0x0D, 0x47, 0xA1) : AppPalette::color(PaletteSlot::accentText);
    paintBinderLabel(painter, slot, binderLabelTexts(binder(), m_sheet.summary, true), style);

    const QRectF badge = badgeRect();
    if (!badge.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(MaterialSwatch::red.shade(500));
        // The radius is half of the badge's usual side, 15 for a side of 30 at width 200, so its
        // ends are round.
        painter.drawRoundedRect(badge, w * 0.075, w * 0.075);
        painter.setPen(Qt::white);
        painter.setFont(appFont(12));
        // The optional can be read directly: the badge is empty unless it holds a number above 0.
        painter.drawText(badge, Qt::AlignCenter, QString::number(*binder().binder().unseenCount));
    }
}

void BinderOnShelf::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    paintBinder(painter);
}

// The bloc is held by a guarded pointer, so an event sent after it has gone is dropped.
void BinderOnShelf::send(const std::function<void(BindersBloc &)> &event)
{
    if (m_bloc)
        event(*m_bloc);
}

void BinderOnShelf::openBinder()
{
    if (isBroken() || m_inputs.inReorderLayer)
        return;
    // A copy, because the sheet it comes from is replaced by each prepare().
    const Dravonel entity = binder().binder();
    // The slot for adding has no files to open, so a tap shows its menu.
    if (entity.color == BinderViewModel::kAddBinderColor) {
        showPopover();
        return;
    }
    if (entity.color == BinderViewModel::kPhoneBookColor) {
        if (AppGlobals::multiWindowMode())
            openRouteInTab(this, u"دفترچه تلفن"_s, u"contact_list"_s, u"contact"_s, u"contact"_s);
        else
            pushRoute(this, u"contact_list"_s);
        return;
    }
    // Inside a desktop tab, the tab takes the binder's title and colour before its file list is
    // pushed. Elsewhere this step falls away.
    if (DesktopTab *tab = DesktopTabScope::tabOf(this)) {
        if (auto *tabs = DependencyScope::find<DesktopTabsController>(this))
            tabs->updateTab(tab->id(), binderTabTitle(m_hub, entity), QString::number(entity.color), u"dravonel"_s);
    }
    const qint64 id = entity.id;
    // The counts are read again whatever the list returns. The callback captures the bloc and the
    // id, as this widget may be gone by then.
    pushRoute(this, u"file_list"_s, queryArguments(binderFileListArgs(m_hub, entity).toJson()),
              [bloc = m_bloc, id](const QVariant &) {
                  if (bloc)
                      bloc->add(RefreshBinderCounts{id});
              });
}

void BinderOnShelf::showPopover()
{
    if (isBroken() || m_inputs.inReorderLayer || !m_popover)
        return;
    const qint64 code = binder().binder().color;
    // The phone book has no menu for anyone, and binders with a negative code have none for a
    // viewer who is not a manager.
    if (code == BinderViewModel::kPhoneBookColor || (!m_inputs.isManager && code < 0))
        return;
    if (m_sheet.entries.empty() || !isVisible() || width() <= 0 || height() <= 0)
        return;
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    // The pixmap is sized in device pixels and then told its ratio, so paintBinder() can go on in
    // the slot's units. A slot of 120 by 160 at ratio 2 gives 240 by 320 pixels.
    QPixmap drawing(size() * devicePixelRatioF());
    drawing.setDevicePixelRatio(devicePixelRatioF());
    drawing.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the popover.
        QPainter painter(&drawing);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        paintBinder(painter);
    }
    m_popover->open(this, drawing, origin, size());
}

void BinderOnShelf::showBrokenDialog()
{
    const qint64 id = binder().binder().id;
    showBrokenBinderSheet(this, [bloc = m_bloc, id] {
        if (bloc)
            bloc->add(DeleteBinder{id});
    });
}

void BinderOnShelf::startReorder()
{
    send([](BindersBloc &bloc) { bloc.add(StartBinderReorder{}); });
}

bool BinderOnShelf::closePopoverOnBack()
{
    if (m_popover && m_popover->isShown()) {
        m_popover->remove();
        return false;
    }
    return true;
}

void BinderOnShelf::onAction(int code)
{
    // Copied for the same reason as in openBinder(): an event sent below may bring new inputs
    // while the function or a dialog still needs the binder.
    const BinderViewModel viewModel = binder();
    const Dravonel &entity = viewModel.binder();
    const qint64 id = entity.id;
    const QPointer<BindersBloc> bloc = m_bloc;
    // The colour tells which set of codes applies: the binder actions from 1 up, the two actions
    // of the adding slot below.
    if (entity.color >= 1) {
        switch (code) {
        case BinderActionCode::deleteBinder:
            showBinderDeleteConfirmation(this, [bloc, id] {
                if (bloc)
                    bloc->add(DeleteBinder{id});
            });
            break;
        case BinderActionCode::changeColor:
            send([id](BindersBloc &b) { b.add(StartBinderColorChange{id}); });
            break;
        case BinderActionCode::rename:
            showBinderRenameDialog(this, m_hub, viewModel, [bloc, id](const QString &name) {
                if (bloc)
                    bloc->add(RenameBinder{id, name});
            });
            break;
        case BinderActionCode::access: {
            auto *session = DependencyScope::find<SessionManager>(this);
            // The dialog needs the bloc's access rights to open at all. Renaming and deleting, by
            // contrast, open their dialogs first and look for the bloc when the answer comes.
            if (!session || !bloc)
                break;
            const QString serverId = entity.serverId.value_or(QString());
            showBinderAccessDialog(this, *session, bloc->state().accessRights, viewModel,
                                   [bloc, id, serverId](const BinderAccessChange &change) {
                                       if (bloc)
                                           bloc->add(BinderAccessChanged{id, serverId, change.removed, change.added});
                                   });
            break;
        }
        case BinderActionCode::removeFromShelf:
            send([id](BindersBloc &b) { b.add(BinderRemovedFromShelf{id}); });
            break;
        case BinderActionCode::move:
            startReorder();
            break;
        default:
            break;
        }
        return;
    }
    const RouteArguments arguments{{u"shelves_id"_s, QString::number(m_inputs.shelfId)}};
    if (code == AddSlotActionCode::addExisting) {
        // The route's result is not looked at, so the binders are reloaded even when the selection
        // was left without saving.
        pushRoute(this, u"dravonel_select"_s, arguments, [bloc](const QVariant &) {
            if (bloc)
                bloc->add(ReloadBinders{});
        });
    } else if (code == AddSlotActionCode::createNew) {
        // The create screen hands the new binder back through the result slot.
        openBinderForm(this, m_inputs.shelfId, [bloc](const BinderViewModel &made) {
            if (bloc)
                bloc->add(BinderCreated{made});
        });
    }
}

void BinderOnShelf::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are ignored, so they pass on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_held = false;
    // A broken binder has no popover, so no hold is timed for it, and however long the press lasts
    // its release counts as a tap.
    if (!isBroken())
        m_hold->start(kLongPressMs);
}

void BinderOnShelf::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Reads and clears the flag in one step. The release after a hold still comes here, not to the
    // overlay, because this widget took the press; without the flag it would open the binder
    // beneath its menu. A release outside the slot cancels the tap.
    const bool held = std::exchange(m_held, false);
    m_hold->stop();
    // The second release of a double click is no tap.
    if (std::exchange(m_afterDoubleClick, false) || held || !rect().contains(event->position().toPoint()))
        return;
    if (isBroken())
        showBrokenDialog();
    else
        openBinder();
}

// Qt sends press, release, double click, release. The first release has already acted as a tap, so
// the flag makes the second one do nothing; otherwise the binder's files would be opened twice.
// The hold timer is not started for this second press.
void BinderOnShelf::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    m_afterDoubleClick = true;
}

// Opens the menu without the wait of a long press. The checks in showPopover() decide whether
// there is one to show.
void BinderOnShelf::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    showPopover();
}

} // namespace dv

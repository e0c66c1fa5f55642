/*
 * Opens a menu for one list item over a blurred, dimmed picture of its window. openFileMenu picks
 * the entries and hands them to FileItemPopup::open, which computes the place of the menu and lets
 * an overlay widget build its layers. The overlay pops the menu in as a scaled picture and then
 * shows the real widget, while the popup object fades the whole overlay. Taps travel back from the
 * overlay to the popup, which hides the overlay first and then passes the chosen key to the
 * handler. The overlay is kept hidden for the next opening, so each build starts by clearing the
 * old layers.
 */
#include "files/actions/FileItemPopup.h"

#include "common/controls/Buttons.h"
#include "common/controls/TapArea.h"
#include "common/geometry/Placement.h"
#include "common/icons/AppIcon.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "common/theme/Motion.h"
#include "files/actions/FileActionDispatcher.h"
#include "services/files/LabelColor.h"

#include <QtCore/QSequentialAnimationGroup>
#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsBlurEffect>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QGraphicsPixmapItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr double kBlurSigma = 5;
constexpr int kDimAlpha = 100;
constexpr int kEntryHeight = 49;

// The window's picture blurred, then dimmed.
QImage blurredBackdrop(const QPixmap &window)
{
    // The blur is drawn over a copy of the sharp picture, so the translucent rim a blur leaves at
    // the borders shows the window and not empty pixels.
    QImage out = window.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QGraphicsScene scene;
        auto *item = scene.addPixmap(window);
        auto *blur = new QGraphicsBlurEffect;
        // The blur radius of the effect covers about two standard deviations.
        blur->setBlurRadius(2 * kBlurSigma);
        blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
        item->setGraphicsEffect(blur);
        // This painter has to end with the block: an image takes one painter at a time, and the
        // dimming below opens a second one.
        QPainter painter(&out);
        // Painting is in logical units because the image keeps the pixmap's pixel ratio: 800 by
        // 1200 pixels at ratio 2 are an area of 400 by 600.
        const QRectF area(QPointF(0, 0), window.deviceIndependentSize());
        scene.render(&painter, area, area);
    }
    QPainter painter(&out);
    painter.fillRect(QRectF(QPointF(0, 0), window.deviceIndependentSize()), QColor(0, 0, 0, kDimAlpha));
    return out;
}

// One entry of the menu: the icon, a gap of 8 and the title. A title longer than the
// menu is wide goes on in a second line and the entry grows with it.
class FileMenuRow : public TapArea {
public:
    // Padding 10 at the sides and 12 above and below; the icon is 22 wide.
    static constexpr double kTitleWidth = FileMenuGeometry::kMenuWidth - 2 * 10 - 22 - 8;

    FileMenuRow(FileMenuEntry entry, QWidget *parent) : TapArea(parent), m_entry(std::move(entry))
    {
        setFixedHeight(heightFor(m_entry.title));
        setAccessibleName(m_entry.title);
        setToolTip({});
    }
    const FileMenuEntry &entry() const { return m_entry; }

    // A title that fits on one line gets the plain entry height. A longer one is measured wrapped,
    // plus the padding of 12 above and below: a text 40 high gives 64, while one of 20 would give
    // 44 and is raised to 49.
    static int heightFor(const QString &title)
    {
        const QFontMetricsF metrics(appFont(kAppTextSize));
        if (metrics.horizontalAdvance(title) <= kTitleWidth)
            return kEntryHeight;
        const double text = metrics.boundingRect(QRectF(0, 0, kTitleWidth, 1000), Qt::TextWordWrap, title).height();
        return std::max(kEntryHeight, static_cast<int>(std::ceil(text + 2 * 12)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Placement placement(this);
        // These insets, the icon width and the gap must agree with kTitleWidth and heightFor.
        // Otherwise the title wraps at another place than the one the row's height was measured
        // for.
        const QRectF inner = QRectF(rect()).adjusted(10, 12, -10, -12);
        const QRectF icon = placement.atStart(inner, 22);
        AppIcon::mdi(m_entry.icon).paint(painter, icon, 22, AppPalette::color(PaletteSlot::actionIcon));
        const QRectF title = placement.withoutStart(inner, 22 + 8);
        painter.setPen(AppPalette::color(PaletteSlot::text));
        painter.setFont(appFont(kAppTextSize));
        painter.drawText(title, placement.textAlignment(Qt::AlignLeading | Qt::AlignVCenter) | Qt::TextWordWrap,
                         m_entry.title);
        QPainterPath shape;
        shape.addRect(rect());
        paintInk(painter, shape);
    }

private:
    FileMenuEntry m_entry;
};

} // namespace

// The layers of an open popup: backdrop, barrier, the item again, label row and menu.
class FileItemPopupOverlay : public QWidget {
public:
    // The overlay starts fully transparent and is made visible by the popup's fade. The reference
    // to the popup stays valid because the popup's destructor deletes the overlay.
    FileItemPopupOverlay(QWidget *window, FileItemPopup &popup) : QWidget(window), m_popup(popup)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        m_opacity = new QGraphicsOpacityEffect(this);
        m_opacity->setOpacity(0);
        setGraphicsEffect(m_opacity);
    }

    void build(QWidget *item, const std::vector<FileMenuEntry> &entries, qint64 labelCode,
               const FileMenuGeometry &geometry, QRect itemBox)
    {
        // Only direct children are deleted here, since each takes its own descendants along; a
        // recursive list would delete those twice.
        qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        // The label row is not built for every file, so the pointer to the deleted one must not
        // stay behind.
        m_labelRow = nullptr;
        QWidget *window = parentWidget();
        setLayoutDirection(Qt::RightToLeft);
        setGeometry(window->rect());
        // The overlay must be hidden before the window is grabbed, or a popup still on screen
        // would end up in its own backdrop.
        hide();
        m_backdrop = blurredBackdrop(window->grab());
        m_itemPicture = item->grab();
        m_itemBox = itemBox;
        // A negative code means no label row. Code 0 gives the row with no dot selected, as the
        // dots begin at 1.
        if (labelCode >= 0)
            m_labelRow = buildLabelRow(labelCode, geometry.labelRow().toRect());
        m_menu = buildMenu(entries, QRectF(geometry.left, geometry.top, FileMenuGeometry::kMenuWidth,
                                           geometry.menuHeight)
                                        .toRect());
        // The real menu stays hidden during the pop, and its picture stands in for it, so the rows
        // take no taps until the animation has finished.
        m_menu->hide();
        // Grabbing paints the card through eventFilter, which recognises it by m_menu, so the
        // member has to be set before this line.
        m_menuPicture = m_menu->grab();
        m_scale = 0.8;
        show();
        raise();
        startPop();
    }

    QGraphicsOpacityEffect *opacity() const { return m_opacity; }
    QWidget *menu() const { return m_menu; }
    QWidget *labelRow() const { return m_labelRow; }
    QList<FileMenuRow *> rows() const { return m_menu ? m_menu->findChildren<FileMenuRow *>() : QList<FileMenuRow *>(); }
    double menuScale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), m_backdrop);
        painter.drawPixmap(m_itemBox.topLeft(), m_itemPicture);
        // Once the real menu is visible it draws itself as a child, and the picture is left out.
        if (m_menu && !m_menu->isVisible()) {
            // The menu pops in: its picture scaled about its centre.
            const QRectF box = m_menu->geometry();
            // At scale 0.8 a menu of 200 by 100 is drawn as 160 by 80 about the same centre.
            QRectF scaled(0, 0, box.width() * m_scale, box.height() * m_scale);
            scaled.moveCenter(box.center());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // The source rectangle is in the picture's own pixels, so the whole picture is used
            // whatever the screen's pixel ratio.
            painter.drawPixmap(scaled, m_menuPicture, QRectF(m_menuPicture.rect()));
        }
    }
    // The barrier: a tap or a secondary tap outside the menu and the dots.
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_popup.dismiss();
    }

private:
    QWidget *buildLabelRow(qint64 current, QRect box)
    {
        auto *bar = new QWidget(this);
        bar->setGeometry(box);
        // The dots read 1 to 6 from the left whatever the text direction.
        bar->setLayoutDirection(Qt::LeftToRight);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(8, 5, 8, 5);
        row->setSpacing(0);
        for (int code = 1; code <= 6; ++code) {
            ColorDotButton::Options options;
            options.value = code;
            options.colorOfValue = [](int v) { return labelColor(v); };
            options.diameter = 30;
            options.ringWidth = 2;
            options.ringColor = QColor(Qt::white);
            options.tickSize = 18;
            options.selected = current == code;
            auto *dot = new ColorDotButton(options, bar);
            dot->setObjectName(u"label_%1"_s.arg(code));
            QObject::connect(dot, &TapArea::tapped, this, [this, code] { m_popup.chooseLabel(code); });
            row->addWidget(dot, 0, Qt::AlignCenter);
        }
        bar->setAutoFillBackground(false);
        // The filter paints the bar's rounded background and swallows presses between the dots.
        bar->installEventFilter(this);
        m_barBox = box;
        return bar;
    }

    QWidget *buildMenu(const std::vector<FileMenuEntry> &entries, QRect box)
    {
        auto *card = new QWidget(this);
        card->setGeometry(box);
        card->setObjectName(u"fileMenu"_s);
        auto *scroll = new QScrollArea(card);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setGeometry(QRect(QPoint(0, 0), box.size()));
        scroll->viewport()->setAutoFillBackground(false);
        auto *column = new QWidget;
        column->setAutoFillBackground(false);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (int i = 0; i < int(entries.size()); ++i) {
            // The row's index is the index into the popup's entries, which open stores before it
            // calls build. Rows and entries must therefore keep the same order.
            auto *row = new FileMenuRow(entries[size_t(i)], column);
            QObject::connect(row, &TapArea::tapped, this, [this, i] { m_popup.choose(i); });
            layout->addWidget(row);
        }
        // The menu is given 49.5 for each entry and a plain row takes 49, so four entries leave
        // 198 - 196 = 2 over. The stretch keeps that rest below the rows. Rows with wrapped titles
        // can need more than the menu has, and then the list scrolls.
        layout->addStretch();
        scroll->setWidget(column);
        // The card paints the menu's colour and corners; the scroll area and its
        // column stay transparent over it.
        scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
        scroll->viewport()->setAutoFillBackground(false);
        // Needed again after setWidget, which switches the background fill of its widget on.
        // Without this the column would cover the card's colour and round corners.
        column->setAutoFillBackground(false);
        card->installEventFilter(this);
        return card;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A press between the dots or below the entries is not a tap on the barrier.
        if (event->type() == QEvent::MouseButtonPress && (watched == m_menu || watched == m_labelRow))
            return true;
        // The background is painted in place of the widget's own paint event. The children get
        // paint events of their own and appear on top.
        if (event->type() == QEvent::Paint && (watched == m_menu || watched == m_labelRow)) {
            auto *widget = static_cast<QWidget *>(watched);
            QPainter painter(widget);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppPalette::color(PaletteSlot::card));
            const double radius = watched == m_menu ? 10 : 22.5;
            painter.drawRoundedRect(QRectF(widget->rect()), radius, radius);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

    void startPop()
    {
        // Two chained steps: 0.8 to 1.05, then a second factor from 1.05 to 0.95.
        auto *group = new QSequentialAnimationGroup(this);
        auto *grow = new QVariantAnimation(group);
        grow->setStartValue(0.8);
        grow->setEndValue(1.05);
        grow->setDuration(FileItemPopup::kScaleStepMs);
        grow->setEasingCurve(easeInOutCurve());
        QObject::connect(grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_scale = v.toDouble();
            update();
        });
        auto *settle = new QVariantAnimation(group);
        settle->setStartValue(1.05);
        settle->setEndValue(0.95);
        settle->setDuration(FileItemPopup::kScaleStepMs);
        settle->setEasingCurve(easeInOutCurve());
        QObject::connect(settle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            // The factor multiplies the end of the first step, so the scale ends at 1.05 * 0.95 =
            // 0.9975. That is close enough to full size for the real menu to replace the picture
            // without a visible jump.
            m_scale = 1.05 * v.toDouble();
            update();
        });
        group->addAnimation(grow);
        group->addAnimation(settle);
        QObject::connect(group, &QAbstractAnimation::finished, this, [this] {
            if (m_menu)
                m_menu->show();
            update();
        });
        // Each opening makes a new group, which deletes itself and its two steps when it stops.
        group->start(QAbstractAnimation::DeleteWhenStopped);
    }

    FileItemPopup &m_popup;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QImage m_backdrop;
    QPixmap m_itemPicture;
    QRect m_itemBox;
    QRect m_barBox;
    QWidget *m_menu = nullptr;
    QWidget *m_labelRow = nullptr;
    QPixmap m_menuPicture;
    double m_scale = 1;
};

// Places the menu in window coordinates. In a window 800 high, four entries give a height of 4 *
// 49.5 = 198. Sixteen entries test as 760, more than 735, so the menu is held at 735 and scrolls.
FileMenuGeometry FileMenuGeometry::of(int entryCount, QSizeF windowSize, QRectF item)
{
    const double n = entryCount;
    const double W = windowSize.width();
    const double H = windowSize.height();
    const double x = item.x();
    const double y = item.y();
    FileMenuGeometry g;
    // The test uses a shorter row than the height it then gives.
    g.menuHeight = 47.5 * n > H - 65 ? H - 65 : 49.5 * n;
    // The left side of the item is preferred: an item at x 300 puts the menu at 118. Without that
    // room the menu goes to the right of the item, or against the window's right side if it would
    // not fit there. An item reaching past the window, such as x 10 and width 400 in a window 400
    // wide, puts it at 5.
    if (x - 182 >= 2) {
        g.left = x - 182;
    } else {
        const double r = x + item.width() + 2;
        if (W < r)
            g.left = 5;
        else if (W >= r + kMenuWidth)
            g.left = r;
        else
            g.left = W - 185;
    }
    // With height 800 and four entries, an item at y 300 passes (300 + 180 < 800) and the menu
    // starts at 303.
    if (y + 45 * n < H && y > 50) {
        g.top = y + 3;
    } else {
        // Here the menu ends level with the item's bottom: with a menu 198 high, a bottom at 780
        // gives 582. A bottom at 830, outside a window of 800, gives 800 - 203 = 597. The top is
        // never less than 50, even if the menu then reaches below the item.
        const double bottom = y + item.height();
        const double t = H <= bottom ? H - (g.menuHeight + 5) : bottom - g.menuHeight;
        g.top = std::max(t, 50.0);
    }
    return g;
}

FileItemPopup::FileItemPopup(QObject *parent) : QObject(parent)
{
    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(kFadeMs);
    // The overlay may be missing, as it is created on the first opening and goes with its window,
    // so the handler checks for it.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_overlay)
            m_overlay->opacity()->setOpacity(value.toDouble());
    });
    // One animation serves both directions. Only the end of the backward run, started by dismiss,
    // hides the overlay.
    connect(m_fade, &QAbstractAnimation::finished, this, [this] {
        if (m_fade->direction() == QAbstractAnimation::Backward)
            close();
    });
}

FileItemPopup::~FileItemPopup()
{
    // The overlay stands in the window, which outlives the item.
    delete m_overlay.data();
}

// Replaces the entries, label code and handler of an earlier opening. An item that is null leaves
// all of them as they were.
void FileItemPopup::open(QWidget *item, std::vector<FileMenuEntry> entries, qint64 labelCode, SelectHandler onSelect)
{
    if (!item || !item->window())
        return;
    QWidget *window = item->window();
    m_entries = std::move(entries);
    m_labelCode = labelCode;
    m_onSelect = std::move(onSelect);
    // The box is in window coordinates, which are also the overlay's, since it covers the whole
    // window.
    const QRect box(item->mapTo(window, QPoint(0, 0)), item->size());
    m_geometry = FileMenuGeometry::of(int(m_entries.size()), window->size(), box);
    // The overlay is reused while the item stays in the same window; for an item in another window
    // a new one is made there.
    if (!m_overlay || m_overlay->parentWidget() != window) {
        delete m_overlay.data();
        m_overlay = new FileItemPopupOverlay(window, *this);
    }
    m_overlay->build(item, m_entries, labelCode, m_geometry, box);
    // The fade runs on from where it stands: after a close by a choice the popup
    // shows at once at full opacity.
    const double from = m_fade->currentValue().isValid() ? m_fade->currentValue().toDouble() : 0.0;
    m_overlay->opacity()->setOpacity(from);
    m_fade->stop();
    m_fade->setDirection(QAbstractAnimation::Forward);
    if (from >= 1.0)
        return;
    m_fade->setCurrentTime(int(from * kFadeMs));
    m_fade->start();
}

// Hides at once and leaves the fade's value alone, which open reads the next time. The overlay
// itself is kept.
void FileItemPopup::close()
{
    if (m_overlay)
        m_overlay->hide();
}

// Also true while dismiss is still fading the overlay out, because it is hidden only at the end.
bool FileItemPopup::isOpen() const
{
    return m_overlay && m_overlay->isVisible();
}

QWidget *FileItemPopup::overlay() const
{
    return isOpen() ? m_overlay.data() : nullptr;
}

double FileItemPopup::opacity() const
{
    return m_overlay ? m_overlay->opacity()->opacity() : 0;
}

void FileItemPopup::choose(int entry)
{
    if (!isOpen() || entry < 0 || entry >= int(m_entries.size()))
        return;
    // The key is copied before the handler runs, because the handler may open the popup again and
    // so replace the entries.
    const QString key = m_entries[size_t(entry)].key;
    close();
    if (m_onSelect)
        m_onSelect(key);
}

void FileItemPopup::chooseLabel(qint64 code)
{
    if (!isOpen() || m_labelCode < 0)
        return;
    close();
    // Labels go through the same handler as the menu entries, as keys: code 3 is sent as
    // "label_3".
    if (m_onSelect)
        m_onSelect(u"label_%1"_s.arg(code));
}

// Closes without a choice, so the handler is not called.
void FileItemPopup::dismiss()
{
    if (!isOpen())
        return;
    m_fade->stop();
    m_fade->setDirection(QAbstractAnimation::Backward);
    if (m_fade->currentTime() == 0) {
        close();
        return;
    }
    m_fade->start();
}

void openFileMenu(FileItemPopup &popup, QWidget *item, const FileListState &state, int index,
                  const FileActionServices &services)
{
    // An index outside the list does nothing, which also covers an empty list.
    if (index < 0 || index >= int(state.files.size()))
        return;
    const FileViewModel &file = state.files[size_t(index)];
    QPointer<QWidget> context(item);
    // The handler runs after this function has returned, so it holds copies of the state and
    // services. The index thus keeps pointing at the same file even if the list changes while the
    // menu is open. The item is held by a guarded pointer and reaches runMenuAction as null once
    // it is gone.
    auto run = [context, state, index, services](const QString &key) {
        runMenuAction(context.data(), key, state, index, services);
    };
    // A draft gets no menu: its tap goes straight to the action for deleting forever. This comes
    // before the visibility check, so it runs for a hidden item too.
    if (file.file().draft) {
        run(u"deleteForever"_s);
        return;
    }
    auto entries = buildMenuEntries(state, file);
    if (entries.empty() || !item || !item->isVisible())
        return;
    popup.open(item, std::move(entries), file.file().label, run);
}

} // namespace dv

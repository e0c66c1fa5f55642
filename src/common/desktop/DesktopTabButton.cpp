/*
 * Draws a tab's button and turns clicks on it into calls on the controller. rebuildStrip() makes
 * the buttons from the controller's tabs; each one repaints when the controller or the tab's route
 * changes, and reads title, icon and highlight afresh in every paint. A tap reaches
 * primaryAction(), while a middle click or the menu's answer closes the tab. Tab and controller
 * are guarded pointers, because either may be destroyed before the button is.
 */
#include "DesktopTabButton.h"

#include "common/desktop/DesktopTabsController.h"
#include "common/desktop/MenuIconTable.h"
#include "common/dialogs/Routes.h"
#include "common/media/NetworkImageLoader.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/text/PlainText.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace dv {

namespace {
// The first byte is the alpha: 0xB3 is 179 of 255, about 70% white, and 0x4D below is 77 of 255,
// about 30%.
const QColor kFaintWhite = QColor::fromRgba(0xB3FFFFFF);
const QColor kDimWhite = QColor::fromRgba(0x4DFFFFFF);
constexpr double kPictureHeight = 27;
constexpr double kPictureMaxWidth = 60;

// The white panel of the tab menu with its one tile.
class TabMenuPanel : public TapArea {
public:
    explicit TabMenuPanel(QWidget *parent) : TapArea(parent)
    {
        setFixedSize(130, 50);
        // The label is painted by hand, so assistive tools learn the text only from the accessible
        // name.
        setAccessibleName(DesktopTabButton::closeText());
        setLayoutDirection(Qt::RightToLeft);
    }
    QSize sizeHint() const override { return QSize(130, 50); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QPainterPath area;
        area.addRect(QRectF(rect()));
        paintInk(painter, area, Qt::black);
        painter.setFont(appFont(16));
        painter.setPen(QColor(0, 0, 0, 0xDE));
        // AlignRight alone would be mirrored in a right-to-left layout; AlignAbsolute keeps the
        // text at the physical right edge.
        painter.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, DesktopTabButton::closeText());
    }
};

class TabMenu : public PopupRoute {
public:
    TabMenu(QWidget *context, QPoint bottomLeft) : PopupRoute(context, new TabMenuPanel(nullptr), bottomLeft)
    {
        // The cast holds because the constructor passes a TabMenuPanel as the content. The answer
        // "close" must stay the same word that openMenu() compares with.
        connect(static_cast<TabMenuPanel *>(content()), &TapArea::tapped, this, [this] { close(QStringLiteral("close")); });
    }
};
} // namespace

void DesktopTabButton::rebuildStrip(QList<QPointer<DesktopTabButton>> &buttons, DesktopTabsController *controller,
                                    QWidget *strip)
{
    for (const auto &button : buttons) {
        // An entry is null if its button was already destroyed. Deletion is deferred so that a
        // button whose own click led here can finish its handler.
        if (button)
            button->deleteLater();
    }
    buttons.clear();
    if (!controller)
        return;
    for (DesktopTab *tab : controller->tabs()) {
        if (tab->isDesktop())
            continue;
        auto *button = new DesktopTabButton(tab, controller, strip);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        button->show();
        buttons.append(button);
    }
}

DesktopTabButton::DesktopTabButton(DesktopTab *tab, DesktopTabsController *controller, QWidget *parent)
    : TapArea(parent), m_tab(tab), m_controller(controller)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(sizeHint().height());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (m_tab) {
        setToolTip(plainToolTip(m_tab->title()));
        setAccessibleName(m_tab->title());
        // QWidget::update has several overloads; the empty qOverload picks the one without
        // arguments, which repaints the whole button.
        connect(m_tab, &DesktopTab::routeChanged, this, qOverload<>(&QWidget::update));
    }
    if (m_controller)
        connect(m_controller, &DesktopTabsController::changed, this, qOverload<>(&QWidget::update));
    connect(this, &TapArea::tapped, this, [this] { primaryAction(); });
}

QSize DesktopTabButton::sizeHint() const
{
    // At least 130 × 45, with 5 on the left and right and the 3-pixel rule below.
    return QSize(130 + 10, 45 + 3);
}

QSize DesktopTabButton::minimumSizeHint() const
{
    return sizeHint();
}

bool DesktopTabButton::isHighlighted() const
{
    // A minimised tab does not count as highlighted even while it is still the current one, so a
    // click then activates it instead of minimising it again.
    return m_tab && m_controller && m_controller->currentId() == m_tab->id() && !m_tab->isMinimized();
}

// Given in window coordinates, as the tab view expects for its target. Index 2 in a window 800
// high gives x = 2 × 131 + 66 = 328 and y = 777.5.
QPointF DesktopTabButton::centrePoint() const
{
    const int index = m_controller && m_tab ? m_controller->indexOfTab(m_tab->id()) : 0;
    const double windowHeight = window() ? window()->height() : 0;
    return QPointF(index * 131 + 66, windowHeight - 22.5);
}

QColor DesktopTabButton::titleColor() const
{
    return isHighlighted() ? QColor(Qt::white) : kFaintWhite;
}

QColor DesktopTabButton::iconColor() const
{
    return isHighlighted() ? QColor(Qt::white) : kDimWhite;
}

QString DesktopTabButton::picturePath() const
{
    return m_tab ? tabPicture(m_tab->iconKind(), m_tab->iconKey()) : QString();
}

const QImage &DesktopTabButton::currentPicture()
{
    // Asked for again only when the tab's picture file is another one (its kind, or
    // day and night); it arrives from a worker and the button draws again then.
    const QString path = picturePath();
    // An empty path equals the initial m_picturePath, so the flag is what lets the first request
    // through. Path and flag are set before loading starts, so repaints in the meantime do not ask
    // again.
    if (path != m_picturePath || !m_pictureRequested) {
        m_picturePath = path;
        m_picture = QImage();
        m_pictureRequested = true;
        const ImageSize size = ImageSize::forBox(QSizeF(kPictureMaxWidth, kPictureHeight), devicePixelRatioF(),
                                                 Qt::KeepAspectRatio);
        NetworkImageLoader::instance().loadFile(path, size, this, [this, path](const QImage &image) {
            // A result for an earlier path is dropped, so a slow load cannot replace the picture
            // of the path asked for since.
            if (path != m_picturePath)
                return;
            m_picture = image;
            update();
        });
    }
    return m_picture;
}

void DesktopTabButton::primaryAction()
{
    if (!m_tab || !m_controller)
        return;
    // The button's centre goes along as the point the tab shrinks toward.
    if (isHighlighted()) {
        m_controller->minimizeTab(m_tab->id(), centrePoint());
        return;
    }
    // The tab may have closed meanwhile: activateTab finds it by id or does nothing.
    m_controller->activateTab(m_tab->id());
}

ModalRoute *DesktopTabButton::openMenu()
{
    // An index of -1 for a tab not found becomes 0, so the menu opens at the first place. Index 2
    // gives x = 2 × 132 + 1 = 265, with the menu's lower edge 45 above the window's bottom.
    const int index = m_controller && m_tab ? std::max(0, m_controller->indexOfTab(m_tab->id())) : 0;
    QWidget *host = window();
    auto *menu = new TabMenu(this, QPoint(index * 132 + 1, host->height() - 45));
    // The handler keeps its own guarded controller and a copy of the id, not this button, which
    // rebuildStrip() may delete while the menu is open.
    QPointer<DesktopTabsController> controller = m_controller;
    const QString id = m_tab ? m_tab->id() : QString();
    connect(menu, &ModalRoute::finished, menu, [controller, id](const QVariant &answer) {
        // Any other answer leaves the tab open.
        if (answer.toString() == u"close" && controller)
            controller->closeTab(id);
    });
    menu->open();
    return menu;
}

void DesktopTabButton::mousePressEvent(QMouseEvent *event)
{
    // Middle and right presses are handled here and not passed to TapArea, so they do not run the
    // primary action as well.
    if (event->button() == Qt::MiddleButton) {
        if (m_controller && m_tab)
            m_controller->closeTab(m_tab->id());
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        openMenu();
        event->accept();
        return;
    }
    TapArea::mousePressEvent(event);
}

void DesktopTabButton::paintEvent(QPaintEvent *)
{
    if (!m_tab)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // At the hinted size of 140 × 48 this leaves 130 × 45, and the rule is drawn in the 3 pixels
    // below it.
    const QRectF button = QRectF(rect()).adjusted(5, 0, -5, -3);
    if (isHighlighted())
        painter.fillRect(button, QColor::fromRgba(0x73000000));
    QPainterPath area;
    area.addRect(button);
    paintInk(painter, area, Qt::white);
    painter.fillRect(QRectF(button.left(), button.bottom(), button.width(), 3), kFaintWhite);

    // Right to left: the title on the right, a gap of 4, then the icon or picture.
    const QRectF inner = button.adjusted(8, 0, -8, 0);
    double pictureWidth = 0;
    if (m_tab->iconKind() == u"icon") {
        // An unknown key leaves pictureWidth at 0, and the title then takes the whole inner width.
        if (const auto icon = menuIcon(m_tab->iconKey())) {
            pictureWidth = 24;
            icon->paint(painter, QRectF(inner.left(), inner.center().y() - 12, 24, 24), 24, iconColor());
        }
    } else {
        const QImage &picture = currentPicture();
        if (!picture.isNull()) {
            const double h = kPictureHeight;
            // The width follows from the fixed height: a 100 × 50 picture gives 27 × 100 / 50 =
            // 54. The result stops at 60, and the lower bound of 1 prevents a division by zero.
            const double w = std::min(h * picture.width() / std::max(1, picture.height()), kPictureMaxWidth);
            pictureWidth = w;
            painter.drawImage(QRectF(inner.left(), inner.center().y() - h / 2, w, h), picture);
        } else {
            // Until the picture arrives, a 27-wide place stays free, so the title does not move
            // when a square picture comes in.
            pictureWidth = kPictureHeight;
        }
    }
    // Only the left edge moves. In a 140-wide button the inner width is 114, and a 24-wide icon
    // with its gap leaves 86 for the title.
    const QRectF titleBox = inner.adjusted(pictureWidth > 0 ? pictureWidth + 4 : 0, 0, 0, 0);
    const QFont font = appFont(14);
    painter.setFont(font);
    painter.setPen(titleColor());
    painter.setLayoutDirection(Qt::RightToLeft);
    const QString title = QFontMetricsF(font).elidedText(m_tab->title(), Qt::ElideRight, titleBox.width());
    painter.drawText(titleBox, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, title);
}

} // namespace dv

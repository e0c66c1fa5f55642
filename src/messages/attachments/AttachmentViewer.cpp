/*
 * Shows a list of pictures and videos as pages over a whole window, paged by buttons, keys or a
 * horizontal swipe. The state object holds the settled page and whether the buttons are shown, and
 * its signals drive the widget: a step asks for a page, the widget animates to it and reports back
 * through settle, where the current index changes. One fractional page position links animation,
 * dragging and layout. A page is built when it first comes into view and dropped once the pager
 * rests elsewhere. Pointer input comes through an event filter, ahead of the widgets it is meant
 * for.
 */
#include "messages/attachments/AttachmentViewer.h"

#include "common/clock/KitSleep.h"
#include "common/controls/TapArea.h"
#include "common/icons/AppIcon.h"
#include "common/media/MediaSaver.h"
#include "common/media/ZoomableImage.h"
#include "common/theme/Motion.h"
#include "messages/attachments/AttachmentVideo.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <chrono>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Below 8 pixels of travel a press is still a tap; from 8 sideways it becomes a swipe.
constexpr int kTapSlop = 8;
// A swipe of this share of the width goes on to the neighbouring page.
constexpr double kSwipeShare = 0.15;

// A white glyph of the viewer's buttons, drawn mirrored when asked.
class ViewerGlyph : public TapArea {
public:
    // The widget is 10 larger than its glyph, which gives the 5 per side that placeButtons
    // subtracts: a glyph of 28 sits in a widget of 38.
    ViewerGlyph(char32_t codePoint, double size, bool mirrored, QWidget *parent)
        : TapArea(parent), m_icon(AppIcon::material(codePoint)), m_size(size), m_mirrored(mirrored)
    {
        setFocusPolicy(Qt::NoFocus);
        setTapFeedback(false);
        const int side = int(size) + 10;
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_mirrored) {
            // The scale turns x into -x, so the origin moves to the right edge first: at a width
            // of 38, x = 0 lands on 38 and x = 38 on 0.
            painter.translate(width(), 0);
            painter.scale(-1, 1);
        }
        m_icon.paint(painter, QRectF(rect()), m_size, Qt::white);
    }

private:
    AppIcon m_icon;
    double m_size;
    bool m_mirrored;
};

// Walks from the object up through its parents, so a widget nested at any depth in the controls
// counts, as does the controls widget itself. Null gives false.
bool insideVideoControls(const QObject *object)
{
    for (; object; object = object->parent()) {
        if (object->objectName() == u"videoControls")
            return true;
    }
    return false;
}

} // namespace

// The index is pulled into the list: 7 of 3 attachments becomes 2, a negative one 0. For an empty
// list the upper bound is held at 0, since std::clamp needs its bounds in order.
AttachmentViewerState::AttachmentViewerState(QStringList attachments, int index, QObject *parent)
    : QObject(parent), m_attachments(std::move(attachments)),
      m_current(std::clamp(index, 0, std::max(0, int(m_attachments.size()) - 1)))
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideMs);
    connect(&m_hideTimer, &KitTimer::timeout, this, [this] { setControlsVisible(false); });
    restartHideTimer();
}

void AttachmentViewerState::step(int delta)
{
    const int n = count();
    if (n <= 1)
        return;
    // A remainder in C++ keeps the sign of the sum: from page 0 of 3, a step of -1 gives -1, and
    // adding 3 gives 2.
    int target = (m_current + delta) % n;
    if (target < 0)
        target += n;
    Q_EMIT pageRequested(target);
}

// Ignores a page outside the list and the one already current, so a swipe that springs back emits
// nothing.
void AttachmentViewerState::settle(int page)
{
    if (page < 0 || page >= count() || page == m_current)
        return;
    m_current = page;
    Q_EMIT changed();
}

void AttachmentViewerState::setCanPage(bool canPage)
{
    if (canPage == m_canPage)
        return;
    m_canPage = canPage;
    Q_EMIT changed();
}

void AttachmentViewerState::setControlsVisible(bool visible)
{
    if (visible == m_controlsVisible)
        return;
    m_controlsVisible = visible;
    Q_EMIT changed();
}

void AttachmentViewerState::restartHideTimer()
{
    m_hideTimer.stop();
    if (m_controlsVisible)
        m_hideTimer.start();
}

QCoro::Task<> AttachmentViewerState::saveAttachment(QString address)
{
    QPointer<AttachmentViewerState> self(this);
    co_await kitSleep(std::chrono::milliseconds(kSaveDelayMs));
    // The viewer may have closed during the wait. The object is checked first, as its members can
    // be read only while it lives; the visibility test covers a viewer that is closed but not yet
    // deleted.
    if (!self || !self->m_screen || !self->m_screen->isVisible())
        co_return;
    QCoro::Task<void> saving = copyToDownloads(address, self->m_screen);
    co_await saving;
}

QCoro::Task<> AttachmentViewerState::shareAttachment(QString address)
{
    QCoro::Task<void> sharing = shareMediaAddress(address);
    co_await sharing;
}

AttachmentViewer *AttachmentViewer::open(QWidget *context, QStringList attachments, int index)
{
    if (!context || attachments.isEmpty())
        return nullptr;
    auto *viewer = new AttachmentViewer(std::move(attachments), index, context->window());
    viewer->show();
    viewer->raise();
    viewer->setFocus(Qt::OtherFocusReason);
    return viewer;
}

AttachmentViewer::AttachmentViewer(QStringList attachments, int index, QWidget *window)
    : QWidget(window), m_state(std::move(attachments), index), m_position(m_state.current())
{
    setObjectName(u"attachmentViewer"_s);
    // Set before anything reads layoutDirection(): the mirroring of the glyphs below and the sign
    // in direction() follow from it.
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background under this attribute, so paintEvent has to cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_state.setScreen(this);

    m_pager = new QWidget(this);
    m_pager->setObjectName(u"pager"_s);
    watchPointer(m_pager);

    m_controls = new QWidget(this);
    m_controls->setObjectName(u"viewerControls"_s);
    m_controls->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_controlsOpacity = new QGraphicsOpacityEffect(m_controls);
    m_controlsOpacity->setOpacity(1);
    m_controls->setGraphicsEffect(m_controlsOpacity);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto add = [this](const QString &name, char32_t codePoint, double size, bool mirrored,
                            std::function<void()> action) {
        auto *button = new ViewerGlyph(codePoint, size, mirrored, m_controls);
        button->setObjectName(name);
        connect(button, &TapArea::tapped, this, std::move(action));
        m_buttons.insert(name, button);
    };
    // Material Icons: arrow_back_ios, file_download, share, chevron_left and chevron_right.
    add(u"back"_s, 0xE5E0, 30, rtl, [this] { close(); });
    add(u"save"_s, 0xE2C4, 28, false, [this] { m_state.saveAttachment(m_state.currentAddress()); });
    add(u"share"_s, 0xE80D, 28, false, [this] { m_state.shareAttachment(m_state.currentAddress()); });
    if (m_state.count() > 1) {
        add(u"previous"_s, 0xE5CB, 50, rtl, [this] { m_state.step(-1); });
        add(u"next"_s, 0xE5CC, 50, rtl, [this] { m_state.step(+1); });
    }

    m_pageAnimation.setDuration(kPageMs);
    m_pageAnimation.setEasingCurve(easeInOutCurve());
    connect(&m_pageAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toDouble();
        layoutPages();
    });
    // The order matters: settle makes the target current, then dropFarPages keeps just the current
    // page. The other way round, the page in view would be deleted.
    connect(&m_pageAnimation, &QVariantAnimation::finished, this, [this] {
        m_position = m_target;
        layoutPages();
        m_state.settle(m_target);
        dropFarPages();
    });

    m_fade.setDuration(kFadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_controlsOpacity->setOpacity(value.toDouble()); });
    // An opacity of 0 leaves a widget clickable, so the layer is also hidden once faded out.
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        if (!m_state.controlsVisible())
            m_controls->hide();
    });

    connect(&m_state, &AttachmentViewerState::pageRequested, this, &AttachmentViewer::animateTo);
    connect(&m_state, &AttachmentViewerState::changed, this, &AttachmentViewer::showControls);
    // setCanPage may emit changed from inside this handler; the nested run finds the value already
    // set and ends there.
    connect(&m_state, &AttachmentViewerState::changed, this, [this] {
        // A picture paged to starts at its own size.
        if (auto *picture = qobject_cast<ZoomableImage *>(page(m_state.current())))
            m_state.setCanPage(picture->atBaseScale());
    });

    window->installEventFilter(this);
    setGeometry(window->rect());
    // A widget not yet shown gets its resize event late, so the first layout is made here by hand.
    layoutPages();
    placeButtons();
}

AttachmentViewer::~AttachmentViewer()
{
    m_pageAnimation.stop();
    m_fade.stop();
}

int AttachmentViewer::direction() const { return layoutDirection() == Qt::RightToLeft ? -1 : 1; }

TapArea *AttachmentViewer::button(const QString &name) const { return m_buttons.value(name); }

double AttachmentViewer::controlsOpacity() const
{
    return m_controls->isVisible() ? m_controlsOpacity->opacity() : 0;
}

// Shadows QWidget::close(), which is not virtual. The flag keeps closed() to one emission.
// Deletion is deferred because the call can come from the back button's own signal, and that
// button is a child of the viewer.
void AttachmentViewer::close()
{
    if (m_closing)
        return;
    m_closing = true;
    m_state.hideTimer().stop();
    hide();
    Q_EMIT closed();
    deleteLater();
}

// Starts from the position of the moment, so a new target in mid-flight or a released drag goes on
// without a jump. Stopping early does not emit finished, so the abandoned target is never settled.
void AttachmentViewer::animateTo(int page)
{
    m_target = page;
    m_pageAnimation.stop();
    m_pageAnimation.setStartValue(m_position);
    m_pageAnimation.setEndValue(double(page));
    m_pageAnimation.start();
}

QWidget *AttachmentViewer::buildPage(int index)
{
    const QString address = m_state.attachments().at(index);
    QWidget *built = nullptr;
    if (isImagePath(address)) {
        auto *picture = new ZoomableImage({address}, m_pager);
        // Two pages are built during a swipe; the zoom of the one that is not current must not
        // decide about paging.
        connect(picture, &ZoomableImage::baseScaleChanged, this, [this, index](bool atBase) {
            if (index == m_state.current())
                m_state.setCanPage(atBase);
        });
        built = picture;
    } else {
        auto *video = new AttachmentVideo(address, m_pager);
        connect(video, &AttachmentVideo::tapped, this, [this] {
            if (m_state.controlsVisible())
                return;
            m_state.setControlsVisible(true);
            // Comes after the buttons are shown, since the timer starts only while they are.
            m_state.restartHideTimer();
        });
        built = video;
    }
    built->setObjectName(u"page%1"_s.arg(index));
    watchPointer(built);
    m_pages.insert(index, built);
    return built;
}

// Places pages by their distance from the fractional position. At 0.25, 800 wide and running right
// to left, page 0 is at 200, page 1 at -600 and page 2 at -1400, which is out of view and so
// hidden or not built.
void AttachmentViewer::layoutPages()
{
    m_pager->setGeometry(rect());
    const int w = width();
    const int h = height();
    for (int i = 0; i < m_state.count(); ++i) {
        const double x = direction() * (i - m_position) * w;
        const bool visible = std::abs(x) < w;
        QWidget *shown = page(i);
        if (!visible) {
            if (shown)
                shown->hide();
            continue;
        }
        if (!shown)
            shown = buildPage(i);
        const bool video = qobject_cast<AttachmentVideo *>(shown) != nullptr;
        shown->setGeometry(int(std::lround(x)), 0, w, video ? std::max(0, h - kVideoBottom) : h);
        shown->show();
    }
}

// Erases the entry at once but defers the deletion, so page() does not return a widget about to
// go. It also clears the neighbour built by a swipe that sprang back.
void AttachmentViewer::dropFarPages()
{
    // Only the page on screen stays built: a video paged away from stops with it.
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (it.key() == m_state.current()) {
            ++it;
            continue;
        }
        it.value()->deleteLater();
        it = m_pages.erase(it);
    }
}

// The offsets of 5 cancel the slack round a glyph. At a width of 800, save (38 wide) goes to 747
// and its glyph spans 752 to 780, 20 from the edge; share goes to 709 and its glyph ends at 742,
// 10 before.
void AttachmentViewer::placeButtons()
{
    m_controls->setGeometry(rect());
    const int w = width();
    if (auto *back = button(u"back"_s))
        back->move(20 - 5, 40 - 5);
    // From the right edge: save, a gap of 10, then share.
    TapArea *save = button(u"save"_s);
    TapArea *share = button(u"share"_s);
    save->move(w - 20 - save->width() + 5, 40 - 5);
    share->move(save->x() + 5 - 10 - share->width() + 5, 40 - 5);
    const int top = height() / 2 - 25;
    if (auto *previous = button(u"previous"_s))
        previous->move(w - 10 - previous->width() + 5, top - 5);
    if (auto *next = button(u"next"_s))
        next->move(10 - 5, top - 5);
    m_controls->raise();
}

// Runs on changed, which also reports a new page or zoom, so it returns early when a fade already
// heads for the wanted value or has reached it.
void AttachmentViewer::showControls()
{
    const bool visible = m_state.controlsVisible();
    const double target = visible ? 1 : 0;
    if (m_fade.state() == QAbstractAnimation::Running && m_fade.endValue().toDouble() == target)
        return;
    if (!m_fade.state() && m_controlsOpacity->opacity() == target && m_controls->isVisible() == visible)
        return;
    if (visible)
        m_controls->show();
    m_fade.stop();
    // A fade-out reversed at 0.4 rises from 0.4 instead of jumping.
    m_fade.setStartValue(m_controlsOpacity->opacity());
    m_fade.setEndValue(target);
    m_fade.start();
}

// Descends child by child so that it can stop at the video controls and leave the seek bar's drags
// unfiltered.
void AttachmentViewer::watchPointer(QWidget *widget)
{
    if (insideVideoControls(widget))
        return;
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        watchPointer(child);
}

void AttachmentViewer::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), Qt::black); }

void AttachmentViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPages();
    placeButtons();
}

void AttachmentViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left: m_state.step(-1); break;
    case Qt::Key_Right: m_state.step(+1); break;
    case Qt::Key_Escape:
    case Qt::Key_Back: close(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

bool AttachmentViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    if (insideVideoControls(watched))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Global coordinates, because the watched page moves during a drag and local ones
            // would shift with it.
            m_pressAt = mouse->globalPosition();
            m_pressPosition = m_position;
            m_dragging = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!m_pressAt || !m_state.canPage() || m_state.count() <= 1 || width() <= 0)
            break;
        const QPointF moved = static_cast<QMouseEvent *>(event)->globalPosition() - *m_pressAt;
        if (!m_dragging && std::abs(moved.x()) < kTapSlop)
            break;
        m_dragging = true;
        m_pageAnimation.stop();
        const double last = m_state.count() - 1;
        // From page 1, right to left and 800 wide, 200 to the right gives 1 - 200 / -800 = 1.25,
        // towards the next page. The clamp stops at both ends instead of wrapping as step does.
        m_position = std::clamp(m_pressPosition - moved.x() / (direction() * width()), 0.0, last);
        layoutPages();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pressAt)
            break;
        const QPointF moved = static_cast<QMouseEvent *>(event)->globalPosition() - *m_pressAt;
        // Qt passes an ignored release on to the parent, which may be watched too; with the press
        // cleared it counts once.
        m_pressAt.reset();
        if (m_dragging) {
            m_dragging = false;
            const double travelled = m_position - m_pressPosition;
            // From 1.0, a release at 1.2 goes to 2 and one at 1.1 back to 1. The rounding serves a
            // press that caught a running animation between two pages.
            int target = int(std::lround(m_pressPosition));
            if (travelled > kSwipeShare)
                target += 1;
            else if (travelled < -kSwipeShare)
                target -= 1;
            animateTo(std::clamp(target, 0, m_state.count() - 1));
            return true;
        }
        // A tap on a video's own area is the video's; anywhere else it shows the buttons.
        if (QLineF(QPointF(), moved).length() < kTapSlop && !qobject_cast<TapArea *>(watched))
            m_state.setControlsVisible(true);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dv

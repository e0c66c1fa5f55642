/*
 * Shows the notes of one file as a thread, with the file's card beside it in a wide window and a
 * row of colours that slides up from below. The page sends the user's actions to its state holder
 * as events, and draw puts each new state into the card, the wallpaper, the palette and the
 * thread. A resize of the body sets the geometry anew, while the slide moves only the colour row.
 * Leaving first offers the back step to the thread, then gives the desktop tab its earlier label.
 */
#include "messages/filenotes/FileNotesPage.h"

#include "common/assets/AssetImage.h"
#include "common/controls/Surface.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/media/LottieView.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/DesktopTabScope.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"
#include "common/theme/ThemeChange.h"
#include "messages/thread/AttachmentCaptionSheet.h"
#include "messages/thread/ChatListView.h"
#include "messages/thread/MessageThread.h"
#include "services/files/LabelColor.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"
#include "store/entities/FileItemTemplate.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kNotesCardMargin = 6;

QEasingCurve notesBezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

// The dark theme wins, then the file's own colour if the look asks for it, with code 0 while no
// file is known. Otherwise the look's light shade is used; a missing one and one that cannot be
// read end in the same colour, as #e3f2fd is 0xE3, 0xF2, 0xFD.
QColor fileNotesHeaderColor(const std::optional<FileViewModel> &file, const DetailsLook &look)
{
    if (look.dark)
        return AppPalette::darkValue(PaletteSlot::panel);
    if (look.fileColor)
        return accentColorForCode(file ? int(file->file().label) : 0);
    return colorFromHex(look.shade50.value_or(u"#e3f2fd"_s)).value_or(QColor(0xE3, 0xF2, 0xFD));
}

// ---- the file's card

FileNotesHeader::FileNotesHeader(LocalStore &hub, QWidget *parent) : QWidget(parent), m_body(new FileDetailsBody(hub, this))
{
    setObjectName(u"fileNotesHeader"_s);
    m_body->hide();
    loadBadge();
}

void FileNotesHeader::setFile(const std::optional<FileViewModel> &file, const std::optional<AccessRights> &rights)
{
    m_file = file;
    // The body stays blank until the file is there; it only shows, nothing in it edits.
    m_body->setFile(file ? *file : FileViewModel(), rights);
    m_body->setVisible(file.has_value());
    loadBadge();
    update();
}

QColor FileNotesHeader::stripColor() const
{
    return fileNotesHeaderColor(m_file, DetailsLook::current());
}

QString FileNotesHeader::code() const
{
    return m_file ? m_file->autoCode() : QString();
}

// The picture's name depends on the label and the theme, and an unchanged name loads nothing
// again. The old picture is dropped at once, so the drawn ribbon stands in until the new one
// arrives. An answer counts only while its name is still the wanted one: if the label goes from 2
// to 5 and the picture for 2 arrives late, it is ignored.
void FileNotesHeader::loadBadge()
{
    const QString name = fileLabelBadgeAsset(m_file ? m_file->file().label : 0, isDarkMode());
    if (name == m_badgeName)
        return;
    m_badgeName = name;
    m_badge = QPixmap();
    QPointer self(this);
    loadAssetImage(name, true, this, [self, name](const QPixmap &picture) {
        if (!self || self->m_badgeName != name)
            return;
        self->m_badge = picture;
        self->update();
    });
}

void FileNotesHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -3);
    paintSurface(painter, card, CornerRadii::all(8), ThemeColor(PaletteSlot::card).resolve(), 2);
    // The rounded shape is 8 taller than the strip, so its lower corners, of radius 8, fall below
    // the strip and are cut off by the intersection. The colour is round at the card's top and
    // straight at its lower edge.
    QPainterPath top;
    top.addRoundedRect(QRectF(card.left(), card.top(), card.width(), kStripHeight + 8), 8, 8);
    QPainterPath strip;
    strip.addRect(QRectF(card.left(), card.top(), card.width(), kStripHeight));
    painter.fillPath(top.intersected(strip), stripColor());

    const QRectF badge(card.center().x() - kBadgeWidth / 2, card.top() + (kStripHeight - kBadgeHeight) / 2, kBadgeWidth,
                       kBadgeHeight);
    if (!m_badge.isNull()) {
        painter.drawPixmap(badge, m_badge, QRectF(m_badge.rect()));
    } else {
        // Without the downloaded picture: a ribbon in the label's colour.
        QPainterPath ribbon;
        ribbon.addRoundedRect(badge.adjusted(6, 0, -6, 0), 12, 12);
        const qint64 label = m_file ? m_file->file().label : 0;
        // Labels 1 to 6 keep their own colour; anything else, such as 0 without a file, is drawn
        // as 3.
        painter.fillPath(ribbon, labelColor(label >= 1 && label <= 6 ? label : 3));
    }
    QFont font = AppText(QString()).textFont();
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(Qt::white));
    painter.drawText(badge, Qt::AlignCenter, code());
}

void FileNotesHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The body starts at kBodyTop and keeps 4 free on each side: a width of 300 gives 292. A
    // widget smaller than these margins gives 0, not a negative size.
    m_body->setGeometry(4, kBodyTop, std::max(0, width() - 8), std::max(0, height() - kBodyTop - 5));
}

bool FileNotesHeader::event(QEvent *event)
{
    if (isThemeChange(event))
        loadBadge();
    return QWidget::event(event);
}

// ---- the palette row

ThreadPaletteRow::ThreadPaletteRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"threadPalette"_s);
}

void ThreadPaletteRow::setCurrent(int code)
{
    if (code == m_current)
        return;
    m_current = code;
    update();
}

// The width is split into kCount equal cells and the swatch is centred in its own: with cells 60
// wide, slot 2 has its centre at 150. Painting and clicking both use this rectangle, so a swatch
// is hit where it is drawn in either layout direction.
QRect ThreadPaletteRow::swatchRect(int code) const
{
    const double cell = width() / double(kCount);
    // The first colour stands at the start side, the right in a right-to-left layout.
    const int slot = isRightToLeft() ? kCount - 1 - code : code;
    const double centre = cell * (slot + 0.5);
    return QRect(int(std::lround(centre - kSwatch / 2.0)), (height() - kSwatch) / 2, kSwatch, kSwatch);
}

void ThreadPaletteRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int code = 0; code < kCount; ++code) {
        const QRectF box = QRectF(swatchRect(code)).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
        painter.setBrush(paletteColorForCode(code));
        painter.drawEllipse(box);
        if (code == m_current) {
            painter.setPen(QPen(AppPalette::accent(), 3));
            painter.setBrush(Qt::NoBrush);
            // Half of the 3 wide pen falls outside its path, so the ring is drawn 1.5 further in
            // and ends at the swatch's edge.
            painter.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
            painter.setPen(QPen(AppPalette::accent(), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF c = box.center();
            painter.drawPolyline(QPolygonF{c + QPointF(-7, 0), c + QPointF(-2, 5), c + QPointF(7, -5)});
        }
    }
}

// The whole square around a swatch counts as a hit, its corners included; a release in the gaps
// goes on to QWidget.
void ThreadPaletteRow::mouseReleaseEvent(QMouseEvent *event)
{
    for (int code = 0; code < kCount; ++code)
        if (swatchRect(code).contains(event->position().toPoint())) {
            Q_EMIT chosen(code);
            return;
        }
    QWidget::mouseReleaseEvent(event);
}

// ---- the page

FileNotesPage::FileNotesPage(FileNotesServices services, const QString &query, AudioRecorder *recorder, QWidget *parent)
    : QWidget(parent), m_services(services), m_bloc(new FileNotesStateHolder(std::move(services), this))
{
    setObjectName(u"fileNotesPage"_s);
    m_body = new QWidget;
    m_body->installEventFilter(this);
    m_header = new FileNotesHeader(m_services.hub, m_body);
    m_area = new QWidget(m_body);
    m_area->setObjectName(u"fileNotesArea"_s);
    m_area->installEventFilter(this);
    m_wallpaper = new ThreadWallpaper(m_area);

    // The callbacks hold the state holder weakly: once it is gone, they send nothing.
    QPointer<FileNotesStateHolder> bloc(m_bloc);
    MessageThread::Callbacks callbacks;
    callbacks.onSendText = [bloc](const QString &text) {
        if (bloc)
            bloc->add(SendNoteText{text});
    };
    callbacks.onAttachFile = [this, bloc](const QString &path) {
        AttachmentCaptionSheet::show(
            path,
            [bloc](const QString &key, const QString &caption) {
                if (bloc)
                    bloc->add(SendNoteMedia{key, caption});
            },
            m_services.uploads, this);
    };
    callbacks.onReplaceMessage = [bloc](int index, const ThreadMessage &message) {
        if (bloc)
            bloc->add(ReplaceNoteMessage{index, message});
    };
    callbacks.onClearEdit = [bloc] {
        if (bloc)
            bloc->add(ClearNoteEditAndReply{});
    };
    callbacks.onSendVoice = [bloc](const QString &path) {
        if (bloc)
            bloc->add(SendNoteVoice{path});
    };
    callbacks.onTogglePalette = [bloc] {
        if (bloc)
            bloc->add(ToggleThreadPalette{!bloc->state().paletteOpen});
    };
    callbacks.toast = m_services.toast;
    m_thread = new MessageThread(std::move(callbacks), &m_bloc->receiver(), &m_services.hub, recorder, m_area);

    m_empty = new LottieView(AppGlobals::assetsDirectory() + u"/lottie/anim_empty_chat.json"_s, m_area);
    m_empty->setObjectName(u"emptyChat"_s);
    // The animation is raised above the thread, so it must let clicks through to what lies under
    // it.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_empty->resize(kEmptyAnimation, kEmptyAnimation);

    m_palette = new ThreadPaletteRow(m_area);
    m_palette->hide();
    connect(m_palette, &ThreadPaletteRow::chosen, this, [bloc](int code) {
        if (bloc)
            bloc->add(ChangeThreadColor{code});
    });
    m_paletteSlide.setDuration(kPaletteMs);
    m_paletteSlide.setStartValue(0.0);
    m_paletteSlide.setEndValue(1.0);
    connect(&m_paletteSlide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { placePalette(value.toDouble()); });
    // The row is hidden only here, after a closing slide has run to its end. Stopping a slide
    // halfway does not bring this signal, so a row that is reopened while closing stays visible.
    connect(&m_paletteSlide, &QVariantAnimation::finished, this, [this] {
        placePalette(m_paletteShown ? 1.0 : 0.0);
        m_palette->setVisible(m_paletteShown);
    });

    PageHeaderBar::Options header;
    header.title = title();
    header.titleIcon = AppIcon::mdi(u"messageBulleted"_s);
    // The arrow must not close the route by itself, as back first lets the thread use the step.
    header.backClosesRoute = false;
    m_frame = new PageFrame({.header = header, .body = m_body});
    connect(m_frame->headerBar(), &PageHeaderBar::backTapped, this, &FileNotesPage::back);
    auto *scaffold = new PageScaffold({.key = u"file_note"_s, .body = m_frame}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    if (DesktopTab *tab = DesktopTabScope::tabOf(this))
        m_tabLabel = TabLabel{tab->title(), tab->iconKey(), tab->iconKind()};
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    draw(m_bloc->state());
    m_bloc->add(LoadFileNotes{query});
}

FileNotesPage::~FileNotesPage()
{
    // The holder's listeners go with the page; its close does not wait for anything.
    [[maybe_unused]] QCoro::Task<> closing = m_bloc->close();
}

QString FileNotesPage::title() const
{
    const auto &file = m_bloc->state().file;
    return kTitle.toString() + u' ' + (file ? file->autoCode() : QString());
}

bool FileNotesPage::isWide() const
{
    return window()->width() > kWideLayout;
}

// Puts the whole state into the widgets each time, so it can be called again with the same state,
// as a resize does; only a change of paletteOpen starts a slide.
void FileNotesPage::draw(const FileNotesState &state)
{
    m_frame->headerBar()->titleText()->setText(title());
    m_header->setFile(state.file, state.accessRights);
    m_wallpaper->setColorCode(state.threadColor);
    m_palette->setCurrent(state.threadColor);

    MessageThread::Inputs inputs;
    inputs.messages = *state.messages;
    inputs.currentUser = state.author.value_or(ThreadAuthor{});
    inputs.showAvatars = true;
    inputs.showNames = true;
    inputs.canPost = true;
    inputs.textController = state.textController.get();
    inputs.editingMessage = state.editingMessage;
    inputs.replyingTo = state.replyTarget;
    inputs.colorCode = state.threadColor;
    inputs.maxBubbleWidth = window()->width();
    m_thread->setInputs(std::move(inputs));
    m_empty->setVisible(state.messages->empty());

    if (state.paletteOpen != m_paletteShown) {
        m_paletteShown = state.paletteOpen;
        m_paletteSlide.stop();
        m_paletteSlide.setEasingCurve(m_paletteShown ? notesBezier({0.19, 1.0}, {0.22, 1.0})
                                                     : notesBezier({0.95, 0.05}, {0.795, 0.035}));
        // The slide starts from where the row now stands: one closed while only 0.4 open runs from
        // 0.4 to 0 and does not jump to 1 first.
        m_paletteSlide.setStartValue(m_paletteAt);
        m_paletteSlide.setEndValue(m_paletteShown ? 1.0 : 0.0);
        m_palette->show();
        m_palette->raise();
        m_paletteSlide.start();
    }
}

void FileNotesPage::place()
{
    const QRect all = m_body->rect();
    if (isWide()) {
        // The card takes three ninths and the area the rest, so rounding leaves no gap: 1000 gives
        // 333 and 667. Right to left, the area starts at 0 and the card at 667.
        const int cardWidth = all.width() * 3 / 9;
        const int areaWidth = all.width() - cardWidth;
        // The card stands at the start side: the right in a right-to-left layout.
        const bool rtl = isRightToLeft();
        const QRect card(rtl ? all.width() - cardWidth : 0, 0, cardWidth, all.height());
        m_header->setGeometry(card.adjusted(kNotesCardMargin, kNotesCardMargin, -kNotesCardMargin, -kNotesCardMargin));
        m_header->show();
        m_area->setGeometry(rtl ? 0 : cardWidth, 0, areaWidth, all.height());
    } else {
        m_header->hide();
        m_area->setGeometry(all);
    }
    const QRect area = m_area->rect();
    m_wallpaper->setGeometry(area);
    m_thread->setGeometry(area);
    m_empty->move((area.width() - kEmptyAnimation) / 2, (area.height() - kEmptyAnimation) / 2);
    m_empty->raise();
    // The palette is placed only now because it reads the new size of m_area, and it is raised
    // last so that it lies above the animation.
    placePalette(m_paletteAt);
    m_palette->raise();
}

// Turns the slide's progress into the height of the row's lower edge: 0 is kPaletteHiddenDrop
// below the area, 1 is kPaletteShownGap above its bottom, and 0.5 is halfway between. m_paletteAt
// keeps the progress for a resize or the next slide.
void FileNotesPage::placePalette(double shown)
{
    m_paletteAt = shown;
    const int height = m_area->height();
    const double hiddenBottom = height + kPaletteHiddenDrop;
    const double shownBottom = height - kPaletteShownGap;
    const double bottom = hiddenBottom + (shownBottom - hiddenBottom) * shown;
    m_palette->setGeometry(0, int(std::lround(bottom)) - ThreadPaletteRow::kHeight, m_area->width(),
                           ThreadPaletteRow::kHeight);
}

bool FileNotesPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize) {
        place();
        // The widths of the bubbles follow the window.
        if (m_bloc->state().file || !m_bloc->state().messages->empty())
            draw(m_bloc->state());
    }
    return QWidget::eventFilter(watched, event);
}

void FileNotesPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A label the constructor could not take, for want of a tab, is taken at the first showing
    // that has one. One already held is kept, as restoreDetailsTab needs the earliest.
    if (m_tabLabel)
        return;
    if (DesktopTab *tab = DesktopTabScope::tabOf(this))
        m_tabLabel = TabLabel{tab->title(), tab->iconKey(), tab->iconKind()};
}

void FileNotesPage::restoreDetailsTab()
{
    const FileNotesState &state = m_bloc->state();
    DesktopTab *tab = DesktopTabScope::tabOf(this);
    auto *tabs = DependencyScope::find<DesktopTabsController>(this);
    // Applies only to a tab in multi-window mode. The last test also makes sure there is a file
    // when no label was kept, which the reading of state.file below relies on.
    if (!AppGlobals::multiWindowMode() || !tab || !tabs || (!state.file && !m_tabLabel))
        return;
    // The tab shows again what it showed under this page: the file when the notes came
    // from its details, the list when they came from a file's menu there.
    TabLabel label = m_tabLabel.value_or(TabLabel{});
    if (!m_tabLabel)
        label = TabLabel{state.file->autoCode(), QString::number(state.file->file().label), u"file"_s};
    QPointer<DesktopTabsController> controller(tabs);
    const QString id = tab->id();
    // Runs from the event loop, after the caller has gone on with leaving. The page may be gone by
    // then, so the id and the label are copied and the controller is held weakly.
    QTimer::singleShot(0, tabs, [controller, id, label] {
        if (controller)
            controller->updateTab(id, label.title, label.iconKey, label.iconKind);
    });
}

// When the thread takes the back step for itself, the page stays; otherwise the tab's label is
// restored before the page goes.
QCoro::Task<bool> FileNotesPage::willPop()
{
    if (m_thread->handleBack())
        co_return false;
    restoreDetailsTab();
    co_return true;
}

void FileNotesPage::back()
{
    if (m_thread->handleBack())
        return;
    restoreDetailsTab();
    if (auto *navigator = PageNavigator::of(this))
        navigator->goBack();
}

// Without a session in the parent's scope there are no services to build the page from, so an
// empty widget takes its place.
QWidget *buildFileNotesPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new FileNotesPage(FileNotesServices::of(*session), routeText(request.value), nullptr, parent);
}

} // namespace dv

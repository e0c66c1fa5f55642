/*
 * Lays the files of a list out as a row of cards, pages through them and runs the action bar for
 * the shown file. FileDetailsPage creates the bloc and passes its states to the pager's setState;
 * a state with status removed closes the page instead and reports the removal to the opener. In
 * the pager m_current is a fractional page number: drags and animations write it through
 * setCurrent, which lays out the cards and tells the bloc of a new whole page. The page also
 * remembers its desktop tab's label before a route renames it, and restores it when shown again.
 */
#include "files/details/FileDetailsPage.h"

#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/dialogs/ListDialogs.h"
#include "common/frames/AppBackButton.h"
#include "common/frames/TabWindowButtons.h"
#include "common/geometry/Placement.h"
#include "common/media/MediaSaver.h"
#include "common/messages/AppToast.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/DesktopTabScope.h"
#include "common/routing/PageNavigator.h"
#include "common/routing/RouteHelpers.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "files/actions/FileActionDispatcher.h"
#include "files/details/FileDetailsActions.h"
#include "files/details/FilePeopleSheet.h"
#include "files/details/FileShareText.h"
#include "files/details/InfoDialog.h"
#include "files/publish/Publishing.h"
#include "files/publish/ShareText.h"
#include "platform/FolderReveal.h"
#include "services/hashtags/HashtagService.h"
#include "shell/DesktopTaskbar.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"
#include "store/entities/TradeTypes.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include <QtCore/QTimer>

#include <array>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Page numbers come out of interpolation and division, so a tiny rounding error must still count
// as standing on a page.
bool isWhole(double page) { return std::abs(page - std::round(page)) < 1e-6; }

// The bar under the pager: a card with rounded top corners.
class ActionBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The shape runs 16 pixels past the bottom and is clipped there, which leaves just the top
        // corners round.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 16), 16, 16);
        painter.setClipRect(rect());
        painter.fillPath(shape, AppPalette::color(PaletteSlot::card));
    }
};

} // namespace

// Trade types 1 to 4 and 9 to 12 give 2, the rest give 3: type 4 gives 2, type 5 gives 3, type 12
// gives 2. The conditional applies to the whole test, since it binds weaker than the or.
int fileEditPageType(qint64 tradeType)
{
    return (tradeType >= 1 && tradeType <= 4) || (tradeType >= 9 && tradeType <= 12) ? 2 : 3;
}

// Each item carries its choice as an int, which runShareChoice casts back to the enum. Text is
// offered for any file, the two picture items need at least one document, and the two link items
// need the right to publish; no rights object means no links.
QList<ListDialogItem> fileShareItems(const File &file, const std::optional<AccessRights> &rights)
{
    const auto item = [](const QString &title, FileShareChoice value, const QString &icon) {
        return ListDialogItem{title, int(value), AppIcon::mdi(icon), ThemeColor(PaletteSlot::accent), {}, {}};
    };
    QList<ListDialogItem> items{item(u"اشتراک متن"_s, FileShareChoice::text, u"contentCopy"_s)};
    if (file.documents && !file.documents->isEmpty()) {
        items.append(item(u"اشتراک تصاویر"_s, FileShareChoice::images, u"imageAlbum"_s));
        items.append(item(u"دانلود تصاویر"_s, FileShareChoice::download, u"downloadMultiple"_s));
    }
    if (rights && rights->canPublishPublicLink(file)) {
        items.append(item(u"اشتراک لینک عمومی"_s, FileShareChoice::publicLink, u"televisionClassic"_s));
        items.append(item(u"اشتراک لینک اختصاصی"_s, FileShareChoice::privateLink, u"shieldLinkVariant"_s));
    }
    return items;
}

// ---- the pager

FileDetailsPageState::FileDetailsPageState(FileDetailsBloc *bloc, FileDetailsServices services, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
    , m_hashtags(std::make_shared<HashtagService>(
          m_services.api, m_services.hub,
          m_services.tokens ? m_services.tokens : FileService::signedInUserTokens(m_services.hub)))
{
    // The services were moved into the member, so the parameter is empty-handed from here on.
    // m_services also has to be declared before m_hashtags, whose initializer reads it. The
    // fallback means toast can call showMessage without a check.
    if (!m_services.showMessage)
        m_services.showMessage = [](const QString &text) { showToast(text); };
    setFocusPolicy(Qt::StrongFocus);
    m_pager = new QWidget(this);
    m_pager->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    buildActionBar();
    const auto arrow = [this](const QString &icon) {
        auto *button = new AppIconButton({.radius = 22, .background = PaletteSlot::card, .icon = AppIcon::mdi(icon),
                                          .iconSize = 28, .iconColor = PaletteSlot::accent, .elevation = 2},
                                         this);
        button->setAccessibleName(icon);
        return button;
    };
    // The interface runs right to left, so the following file lies to the left and its button gets
    // the left chevron.
    m_next = arrow(u"chevronLeft"_s);
    m_previous = arrow(u"chevronRight"_s);
    connect(m_next, &TapArea::tapped, this, &FileDetailsPageState::next);
    connect(m_previous, &TapArea::tapped, this, &FileDetailsPageState::previous);

    m_paging.setDuration(kPageMs);
    // These control points are the curve known from CSS as ease: a quick start and a long, soft
    // stop.
    QEasingCurve ease(QEasingCurve::BezierSpline);
    ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1, 1));
    m_paging.setEasingCurve(ease);
    // Every animation step passes through setCurrent like a drag does, so cards and bar icons
    // follow while the page is still moving.
    connect(&m_paging, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setCurrent(value.toDouble()); });
}

// Stopped first, so that no further step calls setCurrent while the members are being destroyed.
FileDetailsPageState::~FileDetailsPageState() { m_paging.stop(); }

void FileDetailsPageState::buildActionBar()
{
    m_actionBar = new ActionBar(this);
    auto *row = new QHBoxLayout(m_actionBar);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(0);
    // The order here is the order on screen and also the index in m_buttons. updateBarIcons and
    // relatedFiles take the related-files button as number 3, so moving it means changing both.
    const std::vector<std::pair<QString, void (FileDetailsPageState::*)()>> buttons{
        {u"pencil"_s, &FileDetailsPageState::edit},          {u"messageBulleted"_s, &FileDetailsPageState::notes},
        {u"accountDetails"_s, &FileDetailsPageState::people}, {u"attachment"_s, &FileDetailsPageState::relatedFiles},
        {u"shareVariant"_s, &FileDetailsPageState::share},    {u"printer"_s, &FileDetailsPageState::print}};
    for (const auto &[icon, action] : buttons) {
        auto *button = new AppIconButton({.radius = 22, .background = QColor(Qt::transparent),
                                          .icon = AppIcon::mdi(icon), .iconSize = 26,
                                          .iconColor = PaletteSlot::actionIcon},
                                         m_actionBar);
        connect(button, &TapArea::tapped, this, action);
        row->addWidget(button, 1);
        m_buttons.push_back(button);
    }
}

void FileDetailsPageState::setState(const FileDetailsState &state)
{
    m_state = state;
    // The first state that is no longer open sets the starting page. Later states do not touch
    // m_current for their index, or an answer from the bloc would pull the user back in the middle
    // of a drag.
    if (!m_started && state.status != FileDetailsStatus::open) {
        m_started = true;
        m_current = state.index;
        // The arrow keys page: the pager takes the focus once the route has settled.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
    const int count = int(m_state.files.size());
    // When files left the list the position may lie past the end: at page 4 of five files, losing
    // one moves it to 3. An empty list gives 0, not -1.
    if (m_current > count - 1)
        m_current = std::max(0, count - 1);
    // Cards whose file was read again follow the new view.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (it->first >= count) {
            // Deleting the card here and taking the iterator that erase returns keeps the loop
            // valid.
            delete it->second;
            it = m_cards.erase(it);
            continue;
        }
        const FileViewModel &view = m_state.files[std::size_t(it->first)];
        // Compares addresses, not contents: a card is refreshed when the state holds a different
        // File object for its page. This spares the other cards a rebuild of their panels on each
        // state.
        if (&it->second->file().file() != &view.file())
            it->second->setFile(view, m_state);
        ++it;
    }
    layoutPages();
    updateBarIcons();
}

FileDetailsCard *FileDetailsPageState::cardAt(int page) const
{
    const auto found = m_cards.find(page);
    return found == m_cards.end() ? nullptr : found->second;
}

// The size shrinks with the distance from the current position: at 2.0 page 3 has 0.96, halfway
// there at 2.5 both pages have 0.98.
double FileDetailsPageState::scaleOf(int page) const
{
    return page == m_current ? 1.0 : 1.0 - 0.04 * std::abs(page - m_current);
}

// Between two pages the lower one counts, so 2.7 still gives the file of page 2. The result is
// null for an empty list, and it points into m_state, so it must not be kept past the next
// setState.
const FileViewModel *FileDetailsPageState::fileAtPage() const
{
    const int page = int(std::floor(m_current));
    return page >= 0 && std::size_t(page) < m_state.files.size() ? &m_state.files[std::size_t(page)] : nullptr;
}

void FileDetailsPageState::updateBarIcons()
{
    // Button 4 names what the related files are: offers for a request, requests for an offer.
    const FileViewModel *file = fileAtPage();
    // With no file at hand the button takes the look it has for a request.
    const bool request = !file || isRequestTrade(file->file().tradeType);
    m_buttons[3]->setIcon(AppIcon::mdi(request ? u"attachment"_s : u"clipboardAccount"_s));
    m_buttons[3]->setAccessibleName(request ? u"attachment"_s : u"clipboardAccount"_s);
}

// Keeps cards just for the pages near the current one and creates or deletes them as the position
// moves. It runs on each step of a drag, so existing cards are reused and merely get a new
// geometry.
void FileDetailsPageState::layoutPages()
{
    const int count = int(m_state.files.size());
    const QRect area = m_pager->rect();
    // Half the window's columns plus one spare on each side: a width of 1200 with columns of 390
    // gives 1.54, rounded up to 2, plus 1, so 3. At position 5.5 the pages 2 to 9 then have cards,
    // if the list is that long.
    const int sideCount = int(std::ceil(width() / kColumnWidth / 2)) + 1;
    const int from = std::max(0, int(std::floor(m_current)) - sideCount);
    // For an empty list this is -1, so the loop below deletes all cards and the later one does not
    // run.
    const int to = std::min(count - 1, int(std::ceil(m_current)) + sideCount);
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (it->first < from || it->first > to) {
            delete it->second;
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    const Placement placement(m_pager);
    // The left edge of the column in the middle; the other columns are counted from it.
    const double firstLeft = (area.width() - kColumnWidth) / 2;
    // The cards start under the back button's row.
    const double cardHeight = std::max(0, area.height() - kCardTop - 10);
    for (int page = from; page <= to; ++page) {
        FileDetailsCard *card = cardAt(page);
        if (!card) {
            card = new FileDetailsCard(m_state.files[std::size_t(page)], m_state, page,
                                       FileDetailsCardServices{m_bloc, &m_services.hub, m_hashtags}, m_pager);
            // While a card's converter slider is held, the mouse and wheel handlers leave paging
            // alone, so pulling the slider does not pull the page.
            connect(card, &FileDetailsCard::converterHeld, this, [this](bool held) { m_converterHeld = held; });
            m_cards.emplace(page, card);
            card->show();
        }
        // Each page takes a column of 390 from the start edge; the shown one stands in the
        // middle, its neighbours shrink by 4 % a page.
        const double scale = scaleOf(page);
        // In a pager 1170 wide firstLeft is 390, so the page after the current one starts at 780.
        // The positions are counted from the start edge, and Placement turns them into widget
        // coordinates at the end.
        const double left = firstLeft + (page - m_current) * kColumnWidth;
        const double w = (kColumnWidth - 12) * scale;
        const double h = cardHeight * scale;
        // The shrunken card is centred in its column and height: at a scale of 0.96 its width is
        // 362.88, which leaves 13.56 on each side.
        const QRectF slot(left + (kColumnWidth - w) / 2, kCardTop + (cardHeight - h) / 2, w, h);
        card->setGeometry(placement.place(slot.toAlignedRect()));
    }
}

// The pager gets its new size before layoutPages runs, because the cards are measured from its
// rectangle.
void FileDetailsPageState::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int barTop = height() - kActionBarHeight;
    m_pager->setGeometry(0, 0, width(), std::max(0, barTop));
    // The bar is as wide as a page, in the middle: margins of (width − 390) / 2.
    m_actionBar->setGeometry(int((width() - kColumnWidth) / 2), barTop, int(kColumnWidth), kActionBarHeight);
    const int y = (height() - 44) / 2;
    m_next->setGeometry(10, y, 44, 44);
    m_previous->setGeometry(width() - 10 - 44, y, 44, 44);
    // The arrows overlap the pager and have to lie above it to be seen and tapped.
    m_next->raise();
    m_previous->raise();
    layoutPages();
}

// The one place that moves the position. Cards and icons follow at once, without waiting for the
// bloc.
void FileDetailsPageState::setCurrent(double page)
{
    m_current = page;
    layoutPages();
    updateBarIcons();
    if (isWhole(page) && m_bloc) {
        const int whole = int(std::lround(page));
        // The bloc hears of whole pages alone, and just when the page differs from the index in
        // the last state received. Without this check, returning to the same page would send an
        // event that changes nothing.
        if (whole != m_state.index)
            m_bloc->add(FilePageChanged{whole});
    }
}

// Starts from the present position, which may lie between pages when a drag or an earlier
// animation was cut short.
void FileDetailsPageState::animateTo(double page)
{
    m_paging.stop();
    m_paging.setStartValue(m_current);
    m_paging.setEndValue(page);
    m_paging.start();
}

void FileDetailsPageState::jumpTo(double page) { setCurrent(page); }

void FileDetailsPageState::next()
{
    const int count = int(m_state.files.size());
    // On the last page nothing happens. From 2.4 the target is 3, since the floor is taken first.
    if (m_current < count - 1)
        animateTo(std::floor(m_current) + 1);
}

// Counts from the lower page, so from 2.4 it goes to 1 and not to 2. On page 0 nothing happens.
void FileDetailsPageState::previous()
{
    // Between pages 0 and 1 there is no page before the lower one: back to 0, never −1.
    if (m_current > 0)
        animateTo(std::max(0.0, std::floor(m_current) - 1));
}

void FileDetailsPageState::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hidden and shown again, the pager would otherwise be without the keyboard focus its arrow
    // keys need.
    setFocus(Qt::OtherFocusReason);
}

void FileDetailsPageState::keyPressEvent(QKeyEvent *event)
{
    // Right to left: the Left arrow goes on to the next file.
    if (event->key() == Qt::Key_Left)
        next();
    else if (event->key() == Qt::Key_Right)
        previous();
    else
        QWidget::keyPressEvent(event);
}

// A left press starts a possible drag by noting the mouse position and the page position together.
// m_dragFrom being set is what tells the other two handlers that a drag is on.
void FileDetailsPageState::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_converterHeld) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus();
    // A press during a page turn holds the cards where they are; a running animation would keep
    // writing the position against the drag.
    m_paging.stop();
    m_dragFrom = event->position();
    m_dragStart = m_current;
    m_dragged = false;
}

void FileDetailsPageState::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom || m_converterHeld)
        return;
    const double dx = event->position().x() - m_dragFrom->x();
    // Moves up to 4 pixels count as a click when the button is released, though the cards already
    // follow them.
    if (std::abs(dx) > 4)
        m_dragged = true;
    // forward() gives the sweep its sign, so the same code serves both text directions. Pulling
    // the cards towards the start brings the next file: with toEnd at -195 and a start at 2, the
    // position becomes 2.5.
    const double toEnd = dx * Placement(this).forward();
    const double last = std::max(0.0, double(m_state.files.size()) - 1);
    // Counted from where the drag began and not from the last step, so rounding does not add up.
    // The limits stop the drag at the first and last page.
    setCurrent(std::clamp(m_dragStart - toEnd / kColumnWidth, 0.0, last));
}

void FileDetailsPageState::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_dragFrom)
        return;
    // The drag ends here in either case, or later mouse moves would go on pulling the pages.
    m_dragFrom.reset();
    if (!m_dragged)
        return;
    // A short drag still turns the page the way it went.
    const double moved = m_current - m_dragStart;
    // Past half a page rounding already picks the neighbour: from 2 to 2.6 gives 3. From 2 to 2.3
    // it would give 2 again, but 0.3 is more than 0.15, so the direction decides and it becomes 3.
    // At 2.1 the page slides back to 2, at 1.8 it goes on to 1.
    double target = std::round(m_current);
    if (std::abs(moved) > 0.15 && target == std::round(m_dragStart))
        target = moved > 0 ? std::ceil(m_current) : std::floor(m_current);
    animateTo(std::clamp(target, 0.0, std::max(0.0, double(m_state.files.size()) - 1)));
}

void FileDetailsPageState::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // A sideways movement wins over an upright one. Turning the wheel down gives a negative y, so
    // the sign is swapped to make it mean the next file.
    const int step = delta.x() != 0 ? delta.x() : -delta.y();
    // A single turn of a wheel or touchpad can send many events; ignoring them while a page is
    // moving keeps one gesture from running through several files.
    if (m_converterHeld || step == 0 || m_paging.state() == QAbstractAnimation::Running)
        return;
    if (step > 0)
        next();
    else
        previous();
    event->accept();
}

// ---- the action bar

void FileDetailsPageState::toast(const QString &text) const { m_services.showMessage(text); }

// Shows the notice itself when it returns true, so callers simply stop.
bool FileDetailsPageState::refusesDraft(const FileViewModel &file) const
{
    if (!file.file().draft)
        return false;
    toast(kDraftText.toString());
    return true;
}

void FileDetailsPageState::edit()
{
    const FileViewModel *file = shownFile();
    if (!file)
        return;
    // The refusal is the text to show, so the user learns why the form does not open.
    if (const auto refusal = fileEditRefusal(m_state.accessRights, file->file())) {
        toast(*refusal);
        return;
    }
    // The task is not awaited: it starts at once and goes on after this method returned. The view
    // is passed by value, since the pointer into the state would not last that long.
    openEditForm(*file, m_state.index);
}

QCoro::Task<> FileDetailsPageState::openEditForm(FileViewModel file, int index)
{
    // The form may stay open for long, and the page can be closed meanwhile. Pager and bloc are
    // both checked again after the await, before either is used.
    QPointer self(this);
    QPointer<FileDetailsBloc> bloc = m_bloc;
    retitleDetailsTab(this, u"ویرایش "_s + file.autoCode(), u"edit"_s);
    // Shared between the coroutine and the result callback, so the callback has a valid place to
    // write to even if it runs when the coroutine is gone.
    auto edited = std::make_shared<std::optional<FileViewModel>>();
    // Named before the await: g++ 12 mishandles temporaries made inside a co_await.
    PendingRouteResult receive =
        routeResultOf<FileViewModel>([edited](const FileViewModel &view) { *edited = view; });
    co_await pushRouteForResult(this, u"file"_s, fileFormArguments(file), std::move(receive));
    // The form handed back its view, or nothing: then the holder reads the file again.
    if (self && bloc)
        bloc->add(FileViewChanged{*edited, index});
}

void FileDetailsPageState::notes()
{
    const FileViewModel *file = shownFile();
    // The draft test comes before the tab is renamed, so a refused action leaves the title as it
    // was.
    if (!file || refusesDraft(*file))
        return;
    retitleDetailsTab(this, u"یادداشت "_s + file->autoCode(), u"noteFile"_s);
    pushRoute(this, u"file_note"_s, fileNoteArguments(*file));
}

void FileDetailsPageState::people()
{
    const FileViewModel *file = fileAtPage();
    // The sheet takes the rights by reference, so without them there is nothing to open.
    if (!file || !m_state.accessRights)
        return;
    showFilePeopleSheet(*file, *m_state.accessRights, this);
}

void FileDetailsPageState::relatedFiles()
{
    const FileViewModel *file = shownFile();
    if (!file)
        return;
    // The button's accessible name equals its icon name, so the tab gets the same icon as the
    // button. updateBarIcons has to keep the two alike.
    retitleDetailsTab(this, u"فایل مرتبط با "_s + file->autoCode(), m_buttons[3]->accessibleName());
    pushRoute(this, u"file_list"_s, matchListArguments(*file));
}

void FileDetailsPageState::share()
{
    const FileViewModel *file = shownFile();
    if (!file || refusesDraft(*file))
        return;
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = kShareTitle.toString();
    dialog->icon = HeaderIcon{AppIcon::mdi(u"share"_s)};
    dialog->entries = fileShareItems(file->file(), m_state.accessRights);
    // The dialog can outlive the pager, so its answer goes through this guard.
    QPointer self(this);
    dialog->onSelect = [self](int value) {
        if (self)
            self->runShareChoice(value);
    };
    SearchableListDialog::show(dialog, this);
}

void FileDetailsPageState::runShareChoice(int value)
{
    // Asked for again, because a state may have come in while the dialog was open. The copy below
    // then keeps the file steady during the actions, whatever happens to m_state.
    const FileViewModel *shown = shownFile();
    if (!shown)
        return;
    const FileViewModel file = *shown;
    switch (FileShareChoice(value)) {
    case FileShareChoice::text:
        // The text is built according to the rights; without them nothing is copied.
        if (m_state.accessRights)
            copyText(buildFileShareHashtagText(file, *m_state.accessRights, m_services.hub), this);
        break;
    case FileShareChoice::images: {
        auto copies = copyCachedFilePictures(file.file(), sharedMediaFolder());
        // With no picture in the cache there is nothing to hand over, so the share call is
        // skipped.
        if (!copies.empty())
            shareFiles(std::move(copies));
        break;
    }
    case FileShareChoice::download: downloadImages(file); break;
    case FileShareChoice::publicLink: openChannelLinkSheet(this, file.file().id, m_state.accessRights); break;
    case FileShareChoice::privateLink: openPrivateLinkSheet(this, file, m_state.accessRights); break;
    }
}

QCoro::Task<> FileDetailsPageState::downloadImages(FileViewModel file)
{
    // The copies are made before the visibility test: the user asked for them, and just the
    // message depends on the page still being on screen.
    copyCachedFilePictures(file.file(), savedMediaFolder());
    if (!isVisible())
        co_return;
    InfoDialog::show({.title = kDownloadTitle.toString(),
                      .text = kDownloadText.toString(),
                      .headerIcon = {},
                      .icon = AppIcon::mdi(u"downloadMultiple"_s),
                      .buttonLabel = kShowFolder.toString(),
                      // The folder we wrote, shown by the file manager; the address
                      // opener would refuse a "file:" address, and should.
                      .action = [] { revealLocalFolder(savedMediaFolder()); }},
                     this);
    co_return;
}

void FileDetailsPageState::print()
{
    const FileViewModel *file = shownFile();
    if (!file || refusesDraft(*file))
        return;
    retitleDetailsTab(this, u"چاپ "_s + file->autoCode(), u"print"_s);
    // The print route is given the server id, which becomes an empty string when the file has
    // none.
    pushRoute(this, u"print"_s, fileIdArguments(file->file().serverId.value_or(QString())));
}

// ---- the page's frame

FileDetailsPage::FileDetailsPage(FileDetailsServices services, const QString &params, QWidget *parent)
    : QWidget(parent), m_bloc(new FileDetailsBloc(services, this)), m_opener(takePendingRouteResult())
{
    // The bloc and the pager each got their own copy of the services, but the store and API
    // session in them are references to the same objects and have to outlive the page. The pending
    // route result was taken during construction, so that it belongs to this page.
    fillBackground(this, PaletteSlot::detailsBackground);
    m_pager = new FileDetailsPageState(m_bloc, services, this);
    m_back = new AppBackButton(PaletteSlot::accent, true, this);
    connect(m_back, &TapArea::tapped, this, &FileDetailsPage::goBack);
    m_tabButtons = new TabWindowButtons(PaletteSlot::accent, this);
    // Focus given to the page goes on to the pager, where the arrow keys are handled.
    setFocusProxy(m_pager);
    // Connected before the start event is added, so that the first change of state is already
    // drawn.
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    m_bloc->add(FileDetailsStarted{params});
}

FileDetailsPage::~FileDetailsPage() = default;

// A removed state is not passed to the pager, which keeps the last picture until the page has
// gone.
void FileDetailsPage::draw(const FileDetailsState &state)
{
    if (state.status != FileDetailsStatus::removed) {
        m_pager->setState(state);
        followTabTitle(state);
        return;
    }
    // Further removed states may follow while the page is closing; without this flag they would go
    // back a second time and close the page beneath.
    if (m_closing)
        return;
    m_closing = true;
    // The page goes first (with a text, so the list does not read the file again), then
    // the opener hears which file left.
    const auto opener = std::exchange(m_opener, std::nullopt);
    // Opener and removal are held in locals because going back may end this page. After that call
    // the code touches no member.
    const auto removal = state.lastRemoval;
    if (auto *navigator = PageNavigator::of(this))
        navigator->goBack(QVariant(QString()));
    if (opener && removal)
        handRemovalBack(*opener, *removal);
}

void FileDetailsPage::followTabTitle(const FileDetailsState &state)
{
    // A binder's list gave its tab the code of the file it opened: paging moves the tab's
    // title (code and label) with the file shown.
    const FileViewModel *shown = state.current();
    if (!shown || state.pageType != FileListPageType::dravonel || !AppGlobals::multiWindowMode())
        return;
    const QString code = QString::number(shown->file().autoCode);
    const QString label = QString::number(shown->file().label);
    // Code and label together, such as 1203/4, since the label is the tab's icon key: a new colour
    // has to update the tab even when the code stays the same. An equal key skips the update on
    // the many states that change neither.
    const QString key = code + u'/' + label;
    if (m_tabFile == key)
        return;
    m_tabFile = key;
    DesktopTab *tab = DesktopTabScope::tabOf(this);
    auto *tabs = DependencyScope::find<DesktopTabsController>(this);
    if (tab && tabs)
        tabs->updateTab(tab->id(), code, label, u"file"_s);
}

// Called by retitleDetailsTab before its delayed rename, so the tab still has the page's own label
// here. Title, icon key and icon kind are the three values updateTab needs to put it back.
void FileDetailsPage::keepTabLabel()
{
    // The first rename counts: a second one before the page shows again is over a route.
    if (m_ownTabLabel)
        return;
    if (DesktopTab *tab = DesktopTabScope::tabOf(this))
        m_ownTabLabel = std::array<QString, 3>{tab->title(), tab->iconKey(), tab->iconKind()};
}

void FileDetailsPage::restoreTabLabel()
{
    // Emptied whether or not a tab is found, so an old label cannot come back after a later route.
    const auto label = std::exchange(m_ownTabLabel, std::nullopt);
    DesktopTab *tab = DesktopTabScope::tabOf(this);
    auto *tabs = DependencyScope::find<DesktopTabsController>(this);
    if (!label || !tab || !tabs)
        return;
    // The stored label goes back first, because followTabTitle does nothing for page types other
    // than the binder's and those would otherwise keep the route's title.
    tabs->updateTab(tab->id(), (*label)[0], (*label)[1], (*label)[2]);
    // A file edited meanwhile may have a new label: the tab follows the file again.
    m_tabFile.reset();
    followTabTitle(m_bloc->state());
}

// Reads what it needs from the state before it navigates. Page types with neither a binder nor a
// channel leave the tab as it is.
void FileDetailsPage::goBack()
{
    const FileDetailsState &state = m_bloc->state();
    DesktopTab *tab = DesktopTabScope::tabOf(this);
    auto *tabs = DependencyScope::find<DesktopTabsController>(this);
    if (AppGlobals::isDesktop() && tab && tabs) {
        // The tab shows the list under this page again once it is back.
        std::optional<std::array<QString, 3>> look;
        if (state.pageType == FileListPageType::dravonel)
            look = std::array<QString, 3>{state.binderName.value_or(QString()), state.binderColor.value_or(QString()),
                                          u"dravonel"_s};
        else if (state.pageType == FileListPageType::channel)
            look = std::array<QString, 3>{u"آگهی های کانال"_s, u"channel"_s, u"icon"_s};
        if (look) {
            // The rename waits until the navigation below is done, when the page and perhaps the
            // tab no longer exist. It therefore holds the tab's id and a guarded controller, not
            // the tab itself.
            QPointer<DesktopTabsController> controller(tabs);
            const QString id = tab->id();
            QTimer::singleShot(0, tabs, [controller, id, look] {
                if (controller)
                    controller->updateTab(id, (*look)[0], (*look)[1], (*look)[2]);
            });
        }
    }
    if (auto *navigator = PageNavigator::of(this))
        navigator->goBack();
}

// Both rectangles are brought into window coordinates before they are compared. A taskbar from 860
// to 900 under a page that reaches 900 covers 40, so the pager ends 40 higher; without an overlap
// the intersection is empty and the height stays whole.
void FileDetailsPage::place()
{
    // The desktop's taskbar lies over the bottom of the window: the action bar stays above it.
    int covered = 0;
    if (auto *taskbar = window()->findChild<DesktopTaskbar *>(); taskbar && taskbar->isVisible()) {
        const QRect bar(taskbar->mapTo(window(), QPoint(0, 0)), taskbar->size());
        const QRect mine(mapTo(window(), QPoint(0, 0)), size());
        covered = mine.intersected(bar).height();
    }
    m_pager->setGeometry(0, 0, width(), height() - covered);
    const QSize back = m_back->sizeHint();
    m_back->setGeometry(10, 10, back.width(), back.height());
    const QSize buttons = m_tabButtons->sizeHint();
    m_tabButtons->setGeometry(width() - 10 - buttons.width(), 10, buttons.width(), buttons.height());
    // The pager fills the page from the top, so the back and window buttons have to be raised
    // above it.
    m_back->raise();
    m_tabButtons->raise();
}

void FileDetailsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The taskbar may have come or gone while the page was hidden, and that sends no resize.
    place();
    // Shown again under a route that closed: after that route's own renames of the tab.
    if (m_ownTabLabel) {
        QPointer self(this);
        // By the time this runs the page may be hidden or deleted again; then the stored label
        // stays for the next show.
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible())
                self->restoreTabLabel();
        });
    }
}

void FileDetailsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Without a session the route still gets a widget, an empty one, so the caller has no null to deal
// with.
QWidget *buildFileDetailsPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new FileDetailsPage(FileDetailsServices::of(*session), routeText(request.value), parent);
}

} // namespace dv

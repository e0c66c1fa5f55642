/*
 * Shows one file as a card of the pager and turns taps into events for the bloc. The constructor
 * and setFile both run refresh, which takes rights, user id, pin mark and menu entries from the
 * state and rebuilds the panels, body and badge from them. The menu button and the badge slide
 * their panels; an entry or colour then goes through send, or opens a dialog or route. A tap does
 * not change the card's own file: the new look arrives with setFile. Geometry lives in place,
 * which runs again on animation steps, resizes and theme changes.
 */
#include "files/details/FileDetailsCard.h"

#include "common/assets/AssetImage.h"
#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/geometry/Placement.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/DesktopTabScope.h"
#include "common/routing/PageNavigator.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"
#include "common/theme/ThemeChange.h"
#include "files/actions/FileConfirmations.h"
#include "files/details/FileDetailsActions.h"
#include "files/details/FileDetailsBloc.h"
#include "files/details/FileDetailsPage.h"
#include "widgets/details/FileDetailsBody.h"
#include "files/details/FileHashtagChoice.h"
#include "services/files/LabelColor.h"
#include "services/hashtags/HashtagService.h"
#include "store/entities/Settings.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include <boost/json/object.hpp>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The panels have no palette slot of their own.
QColor menuPanelColor() { return isDarkMode() ? QColor(0x1D, 0x27, 0x33) : QColor(0x15, 0x65, 0xC0); }
QColor labelPanelColor() { return isDarkMode() ? QColor(0x11, 0x19, 0x24) : QColor(0x0D, 0x47, 0xA1); }
// The design's shade 900 of the menu button.
const QColor kShade900(0x0D, 0x47, 0xA1);

// Without application settings the look keeps its default file colour, so a colour comes back
// either way.
QColor barColorOf(const File &file)
{
    FileCardLook look;
    if (const auto settings = AppGlobals::appSettings())
        look.fileColor = settings->fileColor;
    return fileBackgroundColor(int(file.label), look);
}

// Gives an empty string when there are no rights, no user or no server id, so callers need no
// check of their own.
QString userIdOf(const std::optional<AccessRights> &rights)
{
    return rights && rights->user() ? rights->user()->serverId.value_or(QString()) : QString();
}

} // namespace

// The keys are what runEntry matches a tap against, and the icons are names for AppIcon::mdi.
// Being pinned changes the icon but not the key, since runEntry works out the new pin value
// itself.
std::vector<DetailsMenuEntry> detailsMenuEntries(const File &file, const std::optional<AccessRights> &rights,
                                                 bool pinned)
{
    std::vector<DetailsMenuEntry> entries;
    if (file.recycleBin) {
        entries.push_back({u"restore"_s, u"restore"_s});
        // Deleting for ever needs the same right as binning, as in the list's menu.
        if (rights && rights->canDelete(file))
            entries.push_back({u"delete"_s, u"deleteForever"_s});
        return entries;
    }
    entries.push_back({u"pin"_s, pinned ? u"pinOff"_s : u"pin"_s});
    if (rights && rights->canDelete(file))
        entries.push_back({u"bin"_s, u"deleteVariant"_s});
    if (rights && rights->canArchive(file))
        entries.push_back({u"archive"_s, u"archive"_s});
    // fileEditRefusal yields a text when the file may not be edited, so an empty result is what
    // lets the hashtag entry in. The pager's edit button asks the same question.
    if (!fileEditRefusal(rights, file))
        entries.push_back({u"hashtag"_s, u"poundBox"_s});
    if (rights && rights->isMainAccount())
        entries.push_back({u"send"_s, u"fileSend"_s});
    entries.push_back({u"instagram"_s, u"instagram"_s});
    return entries;
}

void retitleDetailsTab(QWidget *context, const QString &title, const QString &iconKey)
{
    // With the mode off it leaves before the page stores its tab label, so there is nothing to
    // restore later.
    if (!context || !AppGlobals::multiWindowMode())
        return;
    // The details page gives its tab back what it showed once the route over it closes.
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *page = qobject_cast<FileDetailsPage *>(w)) {
            page->keepTabLabel();
            break;
        }
    }
    // The label is stored above, at once, while the rename waits for the event loop; the other way
    // round the page would remember the new title. The context may be deleted in between, hence
    // the guard.
    QPointer<QWidget> guard(context);
    QTimer::singleShot(0, context, [guard, title, iconKey] {
        DesktopTab *tab = guard ? DesktopTabScope::tabOf(guard) : nullptr;
        auto *tabs = guard ? DependencyScope::find<DesktopTabsController>(guard) : nullptr;
        if (tab && tabs)
            tabs->updateTab(tab->id(), title, iconKey, u"icon"_s);
    });
}

// ---- the top bar: its colour follows the file's label; the menu button at its start

class FileDetailsCard::TopBar : public QWidget {
public:
    explicit TopBar(FileDetailsCard *card) : QWidget(card), m_card(card)
    {
        m_menu = new AppIconButton({.radius = 20, .background = QColor(Qt::transparent),
                                    .icon = AppIcon::mdi(u"menu"_s), .iconSize = 26, .iconColor = kShade900},
                                   this);
        m_menu->setAccessibleName(u"menu"_s);
    }
    AppIconButton *menu() const { return m_menu; }
    void placeButton()
    {
        // At the start edge: the right in the right-to-left interface.
        m_menu->setGeometry(Placement(this).place(QRect(5, 5, 40, 40)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The rounded shape reaches 12 pixels below the widget and is clipped to it, so the lower
        // corners fall outside and just the upper two look round.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 12), 12, 12);
        painter.setClipRect(rect());
        painter.fillPath(shape, m_card->m_barColor);
    }
    void resizeEvent(QResizeEvent *) override { placeButton(); }

private:
    FileDetailsCard *m_card;
    AppIconButton *m_menu;
};

// ---- the badge: the label's picture with the file's code over it

class FileDetailsCard::Badge : public TapArea {
public:
    explicit Badge(FileDetailsCard *card) : TapArea(card), m_card(card)
    {
        setAccessibleName(u"code"_s);
        // A widget has whole pixels: the height of 42.5 becomes 43, while the painting below still
        // uses the exact 42.5.
        setFixedSize(int(kBadgeWidth), int(std::ceil(kBadgeHeight)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, kBadgeWidth, kBadgeHeight);
        if (!m_card->m_badge.isNull()) {
            painter.drawPixmap(box, m_card->m_badge, QRectF(m_card->m_badge.rect()));
        } else {
            // Without the downloaded picture: a ribbon in the label's colour.
            QPainterPath ribbon;
            ribbon.addRoundedRect(box.adjusted(6, 0, -6, 0), 12, 12);
            const qint64 label = m_card->m_file.file().label;
            // Labels 1 to 6 have a colour of their own; a value outside that range, such as 0, is
            // painted as 3.
            painter.fillPath(ribbon, labelColor(label >= 1 && label <= 6 ? label : 3));
        }
        QFont font = AppText(QString()).textFont();
        font.setPixelSize(20);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(Qt::white));
        painter.drawText(box, Qt::AlignCenter, m_card->m_file.autoCode());
    }

private:
    FileDetailsCard *m_card;
};

// ---- the card

FileDetailsCard::FileDetailsCard(const FileViewModel &file, const FileDetailsState &state, int index,
                                 FileDetailsCardServices services, QWidget *parent)
    : QWidget(parent), m_file(file), m_index(index), m_services(std::move(services))
{
    // The children are built before refresh runs, because it uses the body, both panels, the top
    // bar and the badge without checking them for null.
    setAttribute(Qt::WA_StyledBackground, false);
    m_body = new FileDetailsBody(*m_services.hub, this);
    connect(m_body, &FileDetailsBody::converterHeld, this, &FileDetailsCard::converterHeld);
    connect(m_body, &FileDetailsBody::agentAvatarTapped, this, [this] {
        if (m_services.bloc)
            m_services.bloc->add(AgentAvatarTapped{m_file});
    });
    m_menuPanel = new QWidget(this);
    m_labelPanel = new QWidget(this);
    for (QWidget *panel : {m_menuPanel, m_labelPanel}) {
        panel->setAutoFillBackground(false);
        panel->setAttribute(Qt::WA_StyledBackground, true);
    }
    m_topBar = new TopBar(this);
    m_badgeView = new Badge(this);
    connect(m_topBar->menu(), &TapArea::tapped, this, &FileDetailsCard::toggleMenu);
    connect(m_badgeView, &TapArea::tapped, this, &FileDetailsCard::toggleLabels);

    // Start and end are both 2, the hidden position, so currentValue already has a number when
    // place reads it before the first slide. The values are ints, which place relies on through
    // toInt.
    for (QVariantAnimation *slideAnimation : {&m_menuSlide, &m_labelSlide}) {
        slideAnimation->setDuration(kDurationMs);
        slideAnimation->setStartValue(2);
        slideAnimation->setEndValue(2);
        connect(slideAnimation, &QVariantAnimation::valueChanged, this, [this] { place(); });
    }
    m_barFade.setDuration(kDurationMs);
    // The fade writes m_barColor itself and the top bar paints from that field, so a new fade can
    // begin from the colour now on screen.
    connect(&m_barFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_barColor = value.value<QColor>();
        m_topBar->update();
    });

    // Set directly, so a new card appears in its colour without a fade.
    m_barColor = barColorOf(m_file.file());
    refresh(state);

    // Showing a file the user has not seen marks it seen, once per card.
    const QString userId = userIdOf(state.accessRights);
    // The check uses the user id from the state given at construction; setFile does not repeat it,
    // so a file read again raises no second event from this card.
    if (m_file.file().notSeen && m_file.file().notSeen->contains(userId) && m_services.bloc)
        m_services.bloc->add(MarkFileSeen{m_file, m_index});
}

FileDetailsCard::~FileDetailsCard() = default;

// The fade starts from the colour shown now, which may lie between two label colours when an
// earlier fade is still running. Stopping that one first keeps it from writing over the new one.
void FileDetailsCard::setFile(const FileViewModel &file, const FileDetailsState &state)
{
    m_file = file;
    const QColor target = barColorOf(m_file.file());
    if (target != m_barColor) {
        m_barFade.stop();
        m_barFade.setStartValue(m_barColor);
        m_barFade.setEndValue(target);
        m_barFade.start();
    }
    refresh(state);
}

// The order matters: the user id decides the pin mark, the pin mark goes into the entries, and the
// menu panel is built from the entries. place comes after the rebuild so that the panels get their
// geometry and colours again.
void FileDetailsCard::refresh(const FileDetailsState &state)
{
    m_rights = state.accessRights;
    m_userId = userIdOf(m_rights);
    const auto &pins = m_file.file().pin;
    m_pinned = pins && !pins->isEmpty() && pins->contains(m_userId);
    m_entries = detailsMenuEntries(m_file.file(), m_rights, m_pinned);
    // A draft loses the menu button and both panels, but its badge and body stay.
    const bool draft = m_file.file().draft;
    m_topBar->menu()->setVisible(!draft);
    m_menuPanel->setVisible(!draft);
    m_labelPanel->setVisible(!draft);
    buildMenuPanel();
    buildLabelPanel();
    m_body->setFile(m_file, m_rights);
    loadBadge();
    place();
    m_badgeView->update();
}

void FileDetailsCard::buildMenuPanel()
{
    // Direct children are enough: each button deletes its own children, and listing those here as
    // well would delete them twice.
    qDeleteAll(m_menuPanel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // Qt refuses a second layout on a widget that still has one, so the old one has to go before
    // the new row is made.
    delete m_menuPanel->layout();
    auto *row = new QHBoxLayout(m_menuPanel);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    for (const DetailsMenuEntry &entry : m_entries) {
        auto *button = new AppIconButton({.radius = 20, .background = QColor(Qt::transparent),
                                          .icon = AppIcon::mdi(entry.icon), .iconSize = 24,
                                          .iconColor = QColor(Qt::white)},
                                         m_menuPanel);
        button->setAccessibleName(entry.key);
        // The lambda needs its own copy of the key, as m_entries is replaced on the next refresh.
        const QString key = entry.key;
        connect(button, &TapArea::tapped, this, [this, key] { runEntry(key); });
        row->addWidget(button, 1);
    }
}

// Rebuilt with each refresh, so the check follows the file's label. A label outside 1 to 6 leaves
// all marks unchecked, and checkedLabel then returns 0.
void FileDetailsCard::buildLabelPanel()
{
    qDeleteAll(m_labelPanel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    delete m_labelPanel->layout();
    // The colours stand left to right whatever the text direction.
    m_labelPanel->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(m_labelPanel);
    row->setContentsMargins(8, 0, 8, 0);
    for (int value = 1; value <= 6; ++value) {
        auto *mark = new ColorDotButton({.value = value,
                                         .colorOfValue = [](int v) { return labelColor(v); },
                                         .diameter = 35,
                                         .ringWidth = 1.5,
                                         .selected = m_file.file().label == value,
                                         .ringColor = QColor(Qt::white)},
                                        m_labelPanel);
        mark->setAccessibleName(u"label_"_s + QString::number(value));
        connect(mark, &TapArea::tapped, this, [this, value] { chooseLabel(value); });
        row->addWidget(mark, 1, Qt::AlignCenter);
    }
}

// A hidden panel has its top at 2 and is 48 high, so it ends at 50, exactly behind the top bar.
// Shown, it covers 50 to 98 and lies over the top of the body, which starts at 52 and does not
// move. Changing one of the heights means checking the others.
void FileDetailsCard::place()
{
    const int w = width();
    m_body->setGeometry(0, kBodyTop, w, std::max(0, height() - kBodyTop));
    m_menuPanel->setGeometry(0, m_menuSlide.currentValue().toInt(), w, kPanelHeight);
    m_labelPanel->setGeometry(0, m_labelSlide.currentValue().toInt(), w, kPanelHeight);
    // The colours are set here again because they depend on dark mode; a theme change reaches the
    // panels through this call.
    m_menuPanel->setStyleSheet(u"background:"_s + menuPanelColor().name());
    m_labelPanel->setStyleSheet(u"background:"_s + labelPanelColor().name());
    m_topBar->setGeometry(0, 0, w, kTopBarHeight);
    // Centred on the card: at a width of 378 the badge of 160 starts at 109.
    m_badgeView->move((w - m_badgeView->width()) / 2, 0);
    // The raise order is the stacking order. The panels must be over the body but under the top
    // bar, or they would show while hidden; the badge comes last because it stands on the bar.
    m_menuPanel->raise();
    m_labelPanel->raise();
    m_topBar->raise();
    m_badgeView->raise();
}

// Starts from where the panel is now, so a second tap during a slide turns it round on the spot.
// If it is at 30 on the way down, it goes from 30 back to 2 and does not jump to 50 first.
void FileDetailsCard::slide(QVariantAnimation &animation, bool shown)
{
    const int from = animation.currentValue().isValid() ? animation.currentValue().toInt() : 2;
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(shown ? kTopBarHeight : 2);
    animation.start();
}

// The two panels open independently of each other and share the same place. With both open, the
// label panel covers the menu panel, since place raises it later.
void FileDetailsCard::toggleMenu()
{
    m_menuOpen = !m_menuOpen;
    slide(m_menuSlide, m_menuOpen);
}

void FileDetailsCard::toggleLabels()
{
    m_labelsOpen = !m_labelsOpen;
    slide(m_labelSlide, m_labelsOpen);
}

int FileDetailsCard::menuPanelTop() const { return m_menuPanel->y(); }

int FileDetailsCard::labelPanelTop() const { return m_labelPanel->y(); }

QWidget *FileDetailsCard::menuButton() const { return m_topBar->menu(); }

QWidget *FileDetailsCard::codeBadge() const { return m_badgeView; }

// Reads the marks on the panel and not the file, so it tells what the user sees.
int FileDetailsCard::checkedLabel() const
{
    for (auto *mark : m_labelPanel->findChildren<ColorDotButton *>()) {
        if (mark->options().selected)
            return mark->options().value;
    }
    return 0;
}

QString FileDetailsCard::badgeAsset() const { return fileLabelBadgeAsset(m_file.file().label, isDarkMode()); }

// The picture may arrive after the card was deleted, which the guard catches. Until one arrives,
// the badge paints what m_badge holds, or the ribbon when that is null.
void FileDetailsCard::loadBadge()
{
    QPointer self(this);
    loadAssetImage(badgeAsset(), true, this, [self](const QPixmap &picture) {
        if (!self)
            return;
        self->m_badge = picture;
        self->m_badgeView->update();
    });
}

// The value is a bool for pin, bin and delete, and a number for label and archive; the date goes
// with archive alone. If the bloc is already gone, the request is dropped.
void FileDetailsCard::send(const QString &key, std::variant<bool, qint64> value, std::optional<qint64> date)
{
    if (m_services.bloc)
        m_services.bloc->add(FileActionRequested{FileActionRequest{key, fileServerId(), value, date}, m_index});
}

// The cast picks the number alternative of the variant. The check stays on the old colour until
// setFile brings a view with the new label.
void FileDetailsCard::chooseLabel(int value) { send(u"label"_s, qint64(value)); }

void FileDetailsCard::runEntry(const QString &key)
{
    // Only what the menu offers runs: a key the rights took away does nothing.
    const bool offered = std::any_of(m_entries.begin(), m_entries.end(),
                                     [&](const DetailsMenuEntry &entry) { return entry.key == key; });
    if (!offered)
        return;
    // The dialogs below answer later, when the card may no longer exist, so their callbacks go
    // through this guard and not through a bare this.
    QPointer self(this);
    const QString code = m_file.autoCode();
    if (key == u"pin") {
        // Pinning asks no question and sends the opposite of the present state: a pinned file
        // sends false.
        send(key, !m_pinned);
    } else if (key == u"bin") {
        askConfirmation(FileConfirmation::moveToBin, this, [self] {
            if (self)
                self->send(u"bin"_s, true);
        });
    } else if (key == u"restore") {
        // Restoring has no action key of its own: it is the bin action with false, where moving to
        // the bin sends true.
        askConfirmation(FileConfirmation::restore, this, [self] {
            if (self)
                self->send(u"bin"_s, false);
        });
    } else if (key == u"delete") {
        // True, as the list sends it: with false the server would keep what the device deletes.
        askConfirmation(FileConfirmation::deleteForever, this, [self] {
            if (self)
                self->send(u"delete"_s, true);
        });
    } else if (key == u"archive") {
        askArchive(m_file.file().tradeType, this, [self](qint64 trade, qint64 date) {
            if (self)
                self->send(u"archive"_s, trade, date);
        });
    } else if (key == u"hashtag") {
        // Without a hashtag service the entry does nothing, because the choice dialog takes the
        // service by reference.
        if (m_services.hashtags)
            chooseFileHashtags(this, *m_services.hashtags, m_services.bloc, m_file, m_index);
    } else if (key == u"send") {
        retitleDetailsTab(this, u"ارسال فایل "_s + code, u"fileSend"_s);
        sendFileToColleaguesFrom(this, m_services.bloc, fileServerId());
    } else if (key == u"instagram") {
        retitleDetailsTab(this, u"قالب استوری فایل "_s + code, u"instagram"_s);
        // The story route is given the file's id field, while requests to the bloc and the
        // colleague sheet use the server id.
        pushRoute(this, u"instagram"_s, queryArguments(boost::json::object{{"file_id", m_file.file().id}}));
    }
}

void FileDetailsCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by one pixel so that the outline, drawn centred on the path, is not cut off at the
    // widget's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    painter.fillPath(shape, AppPalette::color(PaletteSlot::card));
    painter.setPen(QPen(AppPalette::color(PaletteSlot::cardOutline), 1));
    painter.drawPath(shape);
}

void FileDetailsCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Bar colour, badge picture and panel colours depend on dark mode or the palette and are stored in
// the card, so a repaint alone would keep the old ones. The bar changes without a fade here. The
// event still goes on to QWidget.
bool FileDetailsCard::event(QEvent *event)
{
    if (isThemeChange(event)) {
        m_barColor = barColorOf(m_file.file());
        loadBadge();
        place();
    }
    return QWidget::event(event);
}

} // namespace dv

/*
 * Runs the sheet that edits a file's public advertisement through five steps and then saves it or
 * posts it to a channel. The members hold the state: load fills them from the server, the
 * controls' handlers change them, and render copies them to the widgets, so a handler that changes
 * state ends in render. The description is the exception, as its text lives in the field itself.
 * change gathers the parts and finish sends them. Code after a co_await checks a QPointer first,
 * since the dialog may have been closed meanwhile.
 */
#include "files/publish/PublicAdEditor.h"

#include "common/clock/KitSleep.h"
#include "common/clock/KitTimer.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "common/controls/Indicators.h"
#include "common/controls/ListDialogRow.h"
#include "common/controls/ScrollStyle.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/ModalRoute.h"
#include "common/frames/AppBackButton.h"
#include "common/geometry/Placement.h"
#include "common/icons/IconView.h"
#include "common/map/MapGeometry.h"
#include "common/map/MapPageArgs.h"
#include "common/map/MapPreviewBox.h"
#include "common/media/AppImage.h"
#include "common/media/MediaGrid.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "files/publish/PublicDistrictPicker.h"
#include "widgets/publish/PublishWidgets.h"
#include "repositories/AccountRepository.h"
#include "server/JsonFields.h"
#include "services/channel/ChannelRepository.h"
#include "services/files/FileService.h"
#include "shell/SessionManager.h"
#include "store/entities/Location.h"
#include "store/entities/User.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <boost/json/array.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

const QColor kGreen(0x17, 0xA8, 0x1A);
const QColor kRed(0xE5, 0x39, 0x35);

struct PageLook {
    const char *icon;
    QStringView title;
};
// Indexed by m_page, so the order must match the addPage calls in the constructor and the page
// numbers tested in pressMain, pressBack, render and finish. The last page has no title.
constexpr PageLook kPages[PublicAdEditor::kPageCount] = {
    {"map", u"محله فایل"},
    {"imageAlbum", u"نمایش تصاویر در کانال"},
    {"mapMarker", u"نقشه"},
    {"fileDocument", u"توضیحات عمومی"},
    {"fileDocumentCheck", u""},
};

AppText *caption(const QString &text, QWidget *parent)
{
    return new AppText(text, {.size = 16, .align = Qt::AlignCenter}, parent);
}

// A picture tile: the picture with 5 of space around it and the check over it when chosen.
// The picture is drawn at the size it is made with, so it is made again when the tile's
// size changes.
class MediaChoiceTile : public TapArea {
public:
    // The picture is not made here because the tile has no size yet; resizeEvent makes it. The
    // check lets the mouse through so that a tap on it still reaches the tile.
    MediaChoiceTile(const QString &address, QWidget *parent) : TapArea(parent), m_address(address)
    {
        m_tick = new IconView(AppIcon::mdi(u"check"_s), 25, kGreen, this);
        m_tick->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    IconView *tick() const { return m_tick; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // A tile of 110 by 110 leaves an inner picture of 100 by 100. At 10 or less in either
        // direction nothing is left to draw and the old children stay as they are.
        const QRect inner = rect().adjusted(5, 5, -5, -5);
        if (inner.width() <= 0 || inner.height() <= 0)
            return;
        // A resize that keeps the inner size reuses the picture and only moves it, which avoids
        // making the image again.
        if (!m_image || m_image->size() != inner.size()) {
            delete m_image;
            m_image = new AppImage({.url = m_address,
                                    .width = double(inner.width()),
                                    .height = double(inner.height()),
                                    .smooth = false,
                                    .placeholderIcon = AppIcon::mdi(u"imageAlbum"_s),
                                    .placeholderIconSize = 80,
                                    .radii = CornerRadii::all(5)},
                                   this);
            m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
            // A child added to a parent that is already visible stays hidden until it is shown.
            m_image->show();
        }
        m_image->move(inner.topLeft());
        // 12 is half of the 25 pixel icon, rounded down, so the check sits on the middle of the
        // picture: with the inner centre at (54, 54) its corner goes to (42, 42).
        m_tick->setGeometry(QRect(QPoint(0, 0), m_tick->sizeHint()).translated(inner.center() - QPoint(12, 12)));
        // A picture made just now is the newest child and would cover the check.
        m_tick->raise();
    }

private:
    QString m_address;
    AppImage *m_image = nullptr;
    IconView *m_tick;
};

} // namespace

// Takes the session from the context's ancestors and hands the editor to the dialog as a body
// builder. The builder keeps its own copies of the file, rights and handlers, because it can run
// after this function's arguments are gone.
AppDialog *PublicAdEditor::show(QWidget *context, const FileViewModel &file, std::optional<AccessRights> rights,
                                Handlers handlers, Ending ending)
{
    auto *session = sessionAbove(context);
    if (!session)
        return nullptr;
    AppDialogOptions options;
    options.width = kWidth;
    options.showHeader = false;
    options.showClose = false;
    options.showDivider = false;
    // Without the header the close handler has nothing to run it; the ad editor gives it
    // all the same, the post editor gives none.
    if (ending == Ending::save && handlers.onCancel)
        options.onClose = SharedCallback<void()>(handlers.onCancel);
    // The builder may outlive the session. The editor keeps a plain reference to it, so with the
    // session gone an empty widget is given instead.
    QPointer<SessionManager> guard(session);
    options.body = BodyBuilder([guard, file, rights, handlers, ending](QWidget *parent, const Redraw &) -> QWidget * {
        if (!guard)
            return new QWidget(parent);
        return new PublicAdEditor(*guard, file, rights, handlers, ending, parent);
    });
    return AppDialog::present(options, context);
}

// Builds all the widgets first, then renders, then starts loading. The order matters: m_map must
// exist before buildMapPage uses it, that page's start point reads m_rights, and render touches
// widgets from each page, so it cannot run before the last one is built.
PublicAdEditor::PublicAdEditor(SessionManager &session, FileViewModel file, std::optional<AccessRights> rights,
                               Handlers handlers, Ending ending, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_file(std::move(file))
    , m_rights(std::move(rights))
    , m_handlers(std::move(handlers))
    , m_ending(ending)
    , m_map(new MapController(this))
{
    // With the handler dropped, backing out of the first page of the post editor closes the dialog
    // and calls nothing.
    if (m_ending == Ending::post)
        m_handlers.onCancel = {};
    // The city of the agency's main account, even when the ad names another city's district.
    if (m_rights) {
        // Each link may be missing: no rights, no owner or no city leaves m_city empty, and the
        // user has to choose one before leaving the first page.
        if (const auto owner = m_rights->accountOwner(); owner && owner->city.target())
            m_city = *owner->city.target();
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(55);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(15, 0, 15, 0);
    m_icon = new IconView(AppIcon::mdi(QString::fromLatin1(kPages[0].icon)), 22, PaletteSlot::accent, header);
    m_title = new AppText(kPages[0].title.toString(), {.size = 20, .bold = true}, header);
    m_back = new AppBackButton(PaletteSlot::accent, true, header);
    headerRow->addWidget(m_icon);
    headerRow->addSpacing(8);
    headerRow->addWidget(m_title, 1);
    headerRow->addWidget(m_back);
    column->addWidget(header);
    column->addWidget(new FadingDivider(this));

    m_pages = new SlidingPages(this);
    m_pages->setDuration(kSlideMs);
    m_pages->addPage(buildDistrictPage());
    m_pages->addPage(buildPicturesPage());
    m_pages->addPage(buildMapPage());
    m_pages->addPage(buildDescriptionPage());
    m_pages->addPage(buildDonePage());
    m_pages->setContentsMargins(10, 0, 10, 0);
    column->addWidget(m_pages, 1);

    // Shares the stretch of the pages and takes their place until load succeeds; render shows one
    // or the other.
    m_loading = new AppSpinner(SpinnerSize::big, QColor(0x0D, 0x47, 0xA1), 4, this);
    column->addWidget(m_loading, 1, Qt::AlignCenter);
    m_main = new AppButton({.height = 65, .margin = QMargins(10, 0, 10, 0), .label = u"ادامه"_s, .labelSize = 20},
                           this);
    column->addWidget(m_main);
    m_savingSpinner = new AppSpinner(SpinnerSize::normal, QColor(0x0D, 0x47, 0xA1), 4, this);
    column->addSpacing(0);
    column->addWidget(m_savingSpinner, 0, Qt::AlignCenter);
    m_error = new AppText({}, {.color = kRed, .size = 20, .align = Qt::AlignCenter, .padding = QMargins(0, 15, 0, 15)},
                          this);
    column->addWidget(m_error);

    connect(m_main, &TapArea::tapped, this, &PublicAdEditor::pressMain);
    connect(m_back, &TapArea::tapped, this, &PublicAdEditor::pressBack);

    // Each animation step changes the editor's fixed height, then lets the widgets around it, up
    // to but not including the modal route, fit the new size. The dialog is placed last because
    // its position depends on the size it has reached.
    m_resize.setDuration(kResizeMs);
    connect(&m_resize, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) {
                setFixedHeight(value.toInt());
                for (QWidget *w = parentWidget(); w && !qobject_cast<ModalRoute *>(w); w = w->parentWidget())
                    w->adjustSize();
                placeDialogAgain(this);
            });
    setFixedHeight(kHeight);
    render();
    load();
}

// Clears the shared slot only while this editor is waiting for a map page, so a result another
// page is waiting for is left alone. A callback already taken out of the slot is covered by its
// own QPointer.
PublicAdEditor::~PublicAdEditor()
{
    // A map page still open must not hand its point to an editor that is gone.
    if (m_awaitingMap)
        pendingRouteResult().reset();
}

QWidget *PublicAdEditor::buildDistrictPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);
    column->addWidget(caption(u"نام محله و آدرس دقیق فایل\n(غیر قابل مشاهده برای دیگران)"_s, page));
    column->addSpacing(20);
    // The exact address is shown for reference and is not part of change(); of the place, only the
    // district's id and the optional map point are sent.
    column->addWidget(new RoundedTextBox(m_file.locationText(true), {.size = 16, .bold = true, .align = Qt::AlignCenter},
                                         10, QMargins(10, 10, 10, 10), page));
    column->addSpacing(20);
    column->addWidget(caption(u"نام محله جهت ثبت در آگهی را انتخاب کنید"_s, page));
    column->addSpacing(10);
    m_cityButton = new AppButton({.height = 65, .label = u"انتخاب شهر"_s, .labelSize = 20}, page);
    m_districtButton = new AppButton({.height = 65, .margin = QMargins(0, 10, 0, 0), .label = u"انتخاب محله"_s,
                                      .labelSize = 20},
                                     page);
    column->addWidget(m_cityButton);
    column->addWidget(m_districtButton);
    column->addStretch();
    connect(m_cityButton, &TapArea::tapped, this, [this] { chooseCity(); });
    connect(m_districtButton, &TapArea::tapped, this, &PublicAdEditor::chooseDistrict);
    return page;
}

// Makes one tile for each document of the file. m_tiles and m_ticks grow in the order of the
// documents, and render relies on that order to match a check with its address.
QWidget *PublicAdEditor::buildPicturesPage()
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    styleKitScrollBars(scroll);
    auto *grid = new MediaGrid(scroll);
    const QStringList documents = m_file.file().documents.value_or(QStringList());
    for (int i = 0; i < documents.size(); ++i) {
        auto *tile = new MediaChoiceTile(documents[i], grid);
        grid->add(tile);
        m_tiles.append(tile);
        m_ticks.append(tile->tick());
        // The address is copied into the handler, as the list is local to this method.
        connect(tile, &TapArea::tapped, this, [this, address = documents[i]] { toggleMedia(address); });
    }
    scroll->setWidget(grid);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns the background fill of its widget on.
    grid->setAutoFillBackground(false);
    return scroll;
}

QWidget *PublicAdEditor::buildMapPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_mapRow = new TapArea(page);
    m_mapRow->setFixedHeight(50);
    auto *row = new QHBoxLayout(m_mapRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new AppText(u"نمایش محدوده روی نقشه"_s, {.size = 18}, m_mapRow);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mapSwitch = new AppSwitch(false, m_mapRow);
    row->addWidget(label, 1);
    row->addWidget(m_mapSwitch);
    column->addWidget(m_mapRow);
    column->addWidget(caption(u"در صورت تمایل محدوده آگهی ملک را روی نقشه تعیین کنید"_s, page));
    column->addSpacing(10);
    // The advertisement is not loaded yet, so this is the work location or the default; load moves
    // the map once the saved point is known.
    const QPointF start = startPoint();
    m_preview = new MapPreviewBox(start.x(), start.y(), m_map, page);
    column->addWidget(m_preview, 1);
    m_pickPoint = new AppButton({.height = 45, .margin = QMargins(0, 10, 0, 0), .label = u"انتخاب محدوده"_s}, page);
    column->addWidget(m_pickPoint);
    // A tap on the row flips the current state, while the switch hands over its new value. Both
    // end in setShowOnMap, so the row and the switch cannot disagree.
    connect(m_mapRow, &TapArea::tapped, this, [this] { setShowOnMap(!m_showOnMap); });
    connect(m_mapSwitch, &AppSwitch::changed, this, &PublicAdEditor::setShowOnMap);
    connect(m_pickPoint, &TapArea::tapped, this, [this] { pickPoint(); });
    return page;
}

QWidget *PublicAdEditor::buildDescriptionPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);
    column->addWidget(caption(u"توضیحات فعلی فایل (به صورت پیش فرض برای عموم غیر قابل مشاهده می باشد.)"_s, page));
    column->addSpacing(10);
    auto *own = new RoundedTextBox(m_file.file().description.value_or(QString()), {.size = 16, .overflow = TextOverflow::ellipsis,
                                   .maxLines = 4},
                                   10, QMargins(10, 10, 10, 45), page);
    m_copyChip = new TapArea(own);
    auto *chip = new QHBoxLayout(m_copyChip);
    chip->setContentsMargins(8, 2, 8, 2);
    auto *chipIcon = new IconView(AppIcon::mdi(u"contentCopy"_s), 16, PaletteSlot::accent, m_copyChip);
    auto *chipText = new AppText(u"کپی متن"_s, {.size = 14}, m_copyChip);
    chipIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    chipText->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip->addWidget(chipIcon);
    chip->addWidget(chipText);
    own->layout()->addWidget(m_copyChip);
    own->layout()->setAlignment(m_copyChip, Qt::AlignLeading | Qt::AlignBottom);
    // The chip now fills the lower part of the box as a layout item, so a small bottom margin is
    // enough.
    own->layout()->setContentsMargins(10, 10, 10, 5);
    column->addWidget(own);
    column->addSpacing(15);
    column->addWidget(caption(u"توضیحاتی که می خواهید در آگهی نمایش داده شود را در اینحا بنویسید"_s, page));
    column->addSpacing(10);
    m_description = new AppTextField({.minLines = 3, .maxLines = 4, .textAlign = Qt::AlignLeading | Qt::AlignTop},
                                     page);
    column->addWidget(m_description);
    column->addStretch();
    connect(m_copyChip, &TapArea::tapped, this, &PublicAdEditor::copyFileDescription);
    return page;
}

QWidget *PublicAdEditor::buildDonePage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->addStretch();
    column->addWidget(new IconView(AppIcon::mdi(u"checkCircle"_s), 120, kGreen, page), 0, Qt::AlignCenter);
    // The ending is fixed for the editor's life, so the text is chosen once here and render leaves
    // it alone.
    m_doneText = new AppText(m_ending == Ending::save ? u"مشخصات آگهی با موفقیت ویرایش شد."_s
                                                      : u"فایل با موفقیت به کانال ارسال شد."_s,
                             {.size = 20, .bold = true, .align = Qt::AlignCenter}, page);
    column->addWidget(m_doneText);
    column->addStretch();
    return page;
}

QString PublicAdEditor::titleText() const { return m_title->text(); }

// The tall sheet makes room for the saving spinner or the notice: 600 while either is shown,
// otherwise 550.
int PublicAdEditor::targetHeight() const { return m_saving || m_errorShown ? kTallHeight : kHeight; }

// Gives a point only when both coordinates are set; half a location counts as none.
std::optional<QPointF> PublicAdEditor::workLocation() const
{
    if (!m_rights || !m_rights->user())
        return std::nullopt;
    const auto location = m_rights->user()->location.target();
    if (!location || !location->lat || !location->lng)
        return std::nullopt;
    return QPointF(*location->lat, *location->lng);
}

// Falls back step by step: the point picked or saved in the advertisement, then the user's work
// location, then the default map point.
QPointF PublicAdEditor::startPoint() const
{
    if (m_point)
        return *m_point;
    return workLocation().value_or(defaultMapPoint());
}

// Started by the constructor, which does not wait for it. m_loaded stays false until all the
// values are in, and this keeps the pages and the main button hidden, so nothing can be edited or
// sent from a half filled editor.
QCoro::Task<> PublicAdEditor::load()
{
    QPointer self(this);
    FileService files(m_session.apiSession(), m_session.store(), FileService::signedInUserTokens(m_session.store()));
    const auto ad = co_await files.loadPublicAd(m_file.file().serverId.value_or(QString()));
    // Nothing came: the client has told why; the sheet keeps its loading indicator.
    if (!self || !ad)
        co_return;
    m_district = ad->district;
    if (ad->map)
        m_point = QPointF(ad->map->lat.value_or(0), ad->map->lng.value_or(0));
    m_media = ad->media.value_or(QStringList());
    m_description->setText(ad->description.value_or(QString()));
    // The advertisement has no flag of its own for this: a saved point means that the map is on.
    m_showOnMap = m_point.has_value();
    if (m_point)
        m_map->moveTo(m_point->x(), m_point->y(), 14);
    m_loaded = true;
    render();
}

// Brings every widget in line with the members. It can be called at any time after the constructor
// has built the pages, and calling it again without a change has no further effect.
void PublicAdEditor::render()
{
    const PageLook &look = kPages[m_page];
    m_icon->setIcon(AppIcon::mdi(QString::fromLatin1(look.icon)));
    m_title->setText(look.title.toString());
    m_pages->setCurrentIndex(m_page);
    m_pages->setVisible(m_loaded);
    m_main->setVisible(m_loaded);
    m_loading->setVisible(!m_loaded);
    // Pages 0 to 2 continue, page 4 closes, and page 3 is named after the ending, as its press
    // starts the request.
    m_main->setLabel(m_page <= 2   ? u"ادامه"_s
                     : m_page == 4 ? u"خُب!"_s
                     : m_ending == Ending::save ? u"ویرایش اطلاعات"_s
                                                : u"لینک عمومی"_s);
    m_savingSpinner->setVisible(m_saving);
    m_error->setVisible(m_errorShown);
    m_error->setText(m_errorText);

    m_cityButton->setLabel(m_city ? u"شهر : "_s + m_city->title.value_or(QString()) : u"انتخاب شهر"_s);
    m_districtButton->setLabel(m_district ? u"محله : "_s + m_district->title : u"انتخاب محله"_s);
    const QStringList documents = m_file.file().documents.value_or(QStringList());
    for (int i = 0; i < m_ticks.size(); ++i)
        m_ticks[i]->setVisible(m_media.contains(documents.value(i)));
    m_mapSwitch->setShownValue(m_showOnMap);
    m_pickPoint->setVisible(m_showOnMap);

    const int target = targetHeight();
    // render runs often, so an animation already heading for the target is left to finish;
    // restarting it would stretch the move. A different target starts from the current height,
    // which may lie between 550 and 600.
    if (target != height() && (m_resize.state() != QAbstractAnimation::Running || m_resize.endValue() != target)) {
        m_resize.stop();
        m_resize.setStartValue(height());
        m_resize.setEndValue(target);
        m_resize.start();
    }
}

// Every page change comes through here. The number is held within 0 to 4, the notice and the
// saving state of the old page are dropped, and the signal goes out after render, so listeners
// find the new page already shown.
void PublicAdEditor::goTo(int page)
{
    m_page = std::clamp(page, 0, kPageCount - 1);
    m_saving = false;
    m_errorShown = false;
    render();
    Q_EMIT pageChanged(m_page);
}

void PublicAdEditor::closeDialog()
{
    if (auto *route = ModalRoute::of(this))
        route->close();
}

// The first page needs both a city and a district before it lets the user on. Pages 1 and 2 are
// optional and simply continue, page 3 sends the change, and page 4 closes the sheet.
void PublicAdEditor::pressMain()
{
    if (!m_loaded)
        return;
    switch (m_page) {
    case 0:
        if (!m_city || !m_district)
            showDistrictMissing();
        else
            goTo(1);
        return;
    case 1:
    case 2:
        goTo(m_page + 1);
        return;
    case 3:
        finish();
        return;
    default: {
        // Copied before closing, because the dialog owns the editor and m_handlers may go with it.
        auto onDone = m_handlers.onDone;
        closeDialog();
        if (onDone)
            onDone();
    }
    }
}

// Pages 1 to 3 step back by one. On the first page this is a cancel; on the last the work is
// already done, so it reports onDone just as the main button does.
void PublicAdEditor::pressBack()
{
    if (m_page >= 1 && m_page <= 3) {
        goTo(m_page - 1);
        return;
    }
    auto handler = m_page == 0 ? m_handlers.onCancel : m_handlers.onDone;
    closeDialog();
    if (handler)
        handler();
}

void PublicAdEditor::showDistrictMissing()
{
    m_errorText = kDistrictMissingText.toString();
    m_errorShown = true;
    m_saving = false;
    render();
    // A later notice restarts the wait rather than being cut short by this one.
    const int turn = ++m_noticeTurn;
    KitTimer::singleShot(kNoticeMs, this, [this, turn] {
        if (turn != m_noticeTurn)
            return;
        m_errorShown = false;
        m_errorText.clear();
        render();
    });
}

QCoro::Task<> PublicAdEditor::chooseCity()
{
    QPointer self(this);
    const std::vector<City> cities = AccountRepository(m_session.apiSession(), m_session.store()).loadCities();
    if (!self || !isVisible())
        co_return;
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = u"انتخاب شهر"_s;
    dialog->icon = HeaderIcon{AppIcon::mdi(u"city"_s), 22};
    // A city without a title still gets its row, which keeps the row numbers equal to the indexes
    // into cities.
    for (const City &city : cities)
        dialog->entries.append(ListDialogItem{.title = city.title.value_or(QString())});
    // The list is copied into the callback, as the choice comes after this method has ended.
    dialog->onSelect = [self, cities](int index) {
        if (self && index >= 0 && index < static_cast<int>(cities.size()))
            self->setCity(cities[static_cast<size_t>(index)]);
    };
    SearchableListDialog::show(dialog, this);
}

// A district belongs to its city, so a new city clears it. The first page then refuses to continue
// until a district is chosen again.
void PublicAdEditor::setCity(std::optional<City> city)
{
    m_city = std::move(city);
    m_district.reset();
    render();
}

void PublicAdEditor::chooseDistrict()
{
    QPointer self(this);
    const auto chosen = [self](const PublicDistrict &district) {
        if (self)
            self->setDistrict(district);
    };
    const QString cityId = m_city ? m_city->serverId.value_or(QString()) : QString();
    // An empty city id is passed when no city is known. Both callbacks of the picker lead to
    // setDistrict.
    PublicDistrictPicker::show(this, cityId, {}, chosen, chosen);
}

void PublicAdEditor::setDistrict(PublicDistrict district)
{
    m_district = std::move(district);
    render();
}

// Removes the address if it is chosen and otherwise adds it at the end, so change() sends the
// pictures in the order they were picked, after those already in the advertisement.
void PublicAdEditor::toggleMedia(const QString &address)
{
    if (!m_media.removeOne(address))
        m_media.append(address);
    render();
}

// Leaves m_point alone, so turning the map off and on again brings back the same point.
void PublicAdEditor::setShowOnMap(bool on)
{
    m_showOnMap = on;
    render();
}

// Opens the map page and waits until it is left. The point comes back through the shared pending
// result, not through the value of the awaited route, so leaving the page without confirming
// changes nothing.
QCoro::Task<> PublicAdEditor::pickPoint()
{
    QPointer self(this);
    const MapPageArgs args{.selectable = true, .place = startPoint()};
    m_awaitingMap = true;
    // Set before the route is pushed, because the map page takes the callback in its constructor.
    pendingRouteResult() = [self](const QVariant &value) {
        if (self)
            self->takeMapResult(value);
        pendingRouteResult().reset();
    };
    // The map page opens on the window's page stack, under this sheet: the sheet steps
    // aside until the page is left.
    QPointer<ModalRoute> route = ModalRoute::of(this);
    if (route)
        route->hide();
    co_await pushRoute(this, u"map"_s, queryArguments(args.toJson()));
    // The sheet comes back whether or not a point was picked. The route is checked apart from the
    // editor, as either may be gone after the wait.
    if (route)
        route->show();
    if (!self)
        co_return;
    m_awaitingMap = false;
    pendingRouteResult().reset();
}

void PublicAdEditor::takeMapResult(const QVariant &value)
{
    if (value.typeId() != QMetaType::QPointF)
        return;
    m_point = value.toPointF();
    m_map->moveTo(m_point->x(), m_point->y(), 14);
    render();
}

// Replaces whatever was typed. The text comes from the file and not from the box above, which cuts
// it after four lines.
void PublicAdEditor::copyFileDescription() { m_description->setText(m_file.description()); }

PublicAdChange PublicAdEditor::change() const
{
    PublicAdChange change;
    change.description = m_description->text();
    change.districtId = m_district ? m_district->id : QString();
    // A point is sent only while the switch is on; otherwise map stays unset even if m_point still
    // holds one.
    if (m_showOnMap && m_point)
        change.map = PublicMapPoint{m_point->x(), m_point->y()};
    change.media = m_media;
    return change;
}

// Sends the change by the way the ending asks for and moves to the last page on success. The
// saving flag goes up before the first wait, so a second press while the request runs returns at
// once.
QCoro::Task<> PublicAdEditor::finish()
{
    // One request at a time: a press while it runs would send the same change again.
    if (m_saving)
        co_return;
    QPointer self(this);
    m_saving = true;
    render();
    const QString fileId = m_file.file().serverId.value_or(QString());
    // A named value: g++ 12 destroys an aggregate temporary made inside co_await twice.
    const PublicAdChange parts = change();
    bool done = false;
    if (m_ending == Ending::save) {
        FileService files(m_session.apiSession(), m_session.store(),
                          FileService::signedInUserTokens(m_session.store()));
        done = co_await files.savePublicAd(fileId, parts);
    } else {
        ChannelRepository channels(m_session);
        const auto channel = channels.channel();
        // Without a channel the id is empty and the request is still made; its result decides what
        // follows.
        const QString channelId = channel ? channel->id : QString();
        done = co_await channels.addFileToChannel(channelId, fileId, parts);
    }
    if (!self)
        co_return;
    // A failure was told by the client; the values stay for another try.
    m_saving = false;
    render();
    if (!done)
        co_return;
    co_await kitSleep(std::chrono::milliseconds(kDonePauseMs));
    // The user may have gone back during the pause, and is then not pulled forward to the last
    // page.
    if (self && m_page == 3)
        goTo(4);
}

} // namespace dv

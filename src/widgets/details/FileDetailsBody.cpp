/*
 * Turns one file into a scrolling column of rows and builds that column anew when the file or the
 * theme changes. setFile() stores the view and the rights and calls rebuild(), which lets the
 * state derive colours, texts and form cards, asks it for the ordered rows, and makes one widget
 * per row inside a new content widget. load() has to run before rows(), since rows() reads what
 * load() left behind, and without form cards the list is empty. A held converter sets scrollLocked
 * through holdScroll(); the wheel filter reads it, and the body's owner hears of it through
 * converterHeld().
 */
#include "widgets/details/FileDetailsBody.h"

#include "common/controls/ScrollStyle.h"
#include "common/controls/TapArea.h"
#include "common/desktop/AppGlobals.h"
#include "common/map/MapGeometry.h"
#include "common/map/MapPageArgs.h"
#include "common/map/MapPreviewBox.h"
#include "common/media/MediaGrid.h"
#include "common/media/MediaThumbnail.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppText.h"
#include "common/text/LinkifiedText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"
#include "common/theme/ThemeChange.h"
#include "widgets/details/CardChipsBox.h"
#include "widgets/details/DetailPairRow.h"
#include "widgets/details/FileAgentRow.h"
#include "widgets/form/FormCardFrame.h"
#include "widgets/details/RentDepositConverter.h"
#include "repositories/FormCardRepository.h"
#include "repositories/ServiceLocator.h"
#include "services/files/FileFormTexts.h"
#include "services/files/FileLabels.h"
#include "store/entities/City.h"
#include "store/entities/FileItemTemplate.h"
#include "store/entities/Location.h"
#include "store/entities/Settings.h"

#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// One maker shared by all bodies, kept in a function-local static so that it exists at first use.
// It is empty until setPictureTileMaker() is called, which buildRow() tests before calling it.
FileDetailsBody::PictureTileMaker &pictureTileMaker()
{
    static FileDetailsBody::PictureTileMaker maker;
    return maker;
}

// Maps a code above 8 to its counterpart below: 10 becomes 2, while 8 and less stay as they are.
// load() compares the result, so a file whose trade goes from 2 to 10 keeps its loaded cards.
qint64 unarchivedTrade(qint64 trade) { return trade > 8 ? trade - 8 : trade; }

// A strip with a notice across the body.
QWidget *noticeStrip(const QString &text, QColor color, QWidget *parent)
{
    auto *strip = new FilledBox(color, 0, parent);
    auto *line = new QVBoxLayout(strip);
    line->setContentsMargins(10, 8, 10, 8);
    line->addWidget(new AppText(text, {.size = 16, .bold = true, .align = Qt::AlignCenter}, strip));
    return strip;
}

} // namespace

void FileDetailsBody::setPictureTileMaker(PictureTileMaker maker) { pictureTileMaker() = std::move(maker); }

// ---- look and state

DetailsLook DetailsLook::current()
{
    // Without settings, or without a chosen design in them, the defaults of the struct stay: label
    // colours on, no shade 50 and #90caf9 as shade 200.
    DetailsLook look;
    look.dark = isDarkMode();
    if (const auto settings = AppGlobals::appSettings()) {
        look.fileColor = settings->fileColor;
        if (const auto design = settings->fileItemTemplate.target()) {
            look.shade50 = design->shade50;
            look.shade200 = design->shade200;
        }
    }
    return look;
}

std::vector<PairCells> pairRowLayout(int count)
{
    std::vector<PairCells> rows;
    const int total = (count + 1) / 2;
    // The lone input moves up from three on. With 3 inputs there are 2 rows, (0) and (1, 2); with
    // 7 there are 4, (0, 1), (2, 3), (4) and (5, 6). A single input has no row before the last, so
    // it falls to the final branch and stands alone in row 0.
    const bool oddMoved = count % 2 == 1 && count >= 3;
    for (int r = 0; r < total; ++r) {
        if (oddMoved && r == total - 2)
            rows.push_back({count - 3, std::nullopt});
        else if (oddMoved && r == total - 1)
            rows.push_back({count - 2, count - 1});
        else if (2 * r + 1 < count)
            rows.push_back({2 * r, 2 * r + 1});
        else
            rows.push_back({2 * r, std::nullopt});
    }
    return rows;
}

bool FileDetailsBodyState::canConvertRentDeposit(const FileViewModel &file)
{
    return RentDepositConversion::appliesTo(file);
}

// Decides which inputs of the first form card go into the pair rows. An input without a parent key
// counts as group "" and passes the group tests. The price group drops out when the converter is
// shown, because that panel displays the deposit and rent itself.
bool FileDetailsBodyState::isTopInput(const FormInput &input, bool converter)
{
    static const QStringView skippedGroups[] = {u"district", u"customer", u"guard", u"code"};
    const QString group = input.parentKey.value_or(QString());
    for (const QStringView skipped : skippedGroups) {
        if (group == skipped)
            return false;
    }
    if (input.key == u"address" || input.key == u"city")
        return false;
    return !(converter && group == u"price");
}

QColor FileDetailsBodyState::headerColor(const FileViewModel &file, const DetailsLook &look)
{
    // The dark appearance wins over both settings below, so neither the label nor the design
    // changes the header there.
    if (look.dark)
        return QColor(0x60, 0x7D, 0x8B);
    // The fallback is the default shade #90caf9 times 0.6, rounded per channel: 0x90 is 144, 144 *
    // 0.6 = 86.4, and 86 is 0x56.
    if (!look.fileColor)
        return colorFromHexScaled(look.shade200, 0.6).value_or(QColor(0x56, 0x79, 0x95));
    // Shade 200 of the label's accent: red, deep purple, blue, green, orange, deep orange.
    return darkenColor(labelSwatchShade(int(file.file().label)), 0.4);
}

QColor FileDetailsBodyState::rowColorOf(const FileViewModel &file, const DetailsLook &look)
{
    return fileBackgroundColor(int(file.file().label), FileCardLook{look.fileColor, look.shade50});
}

// Gives "city - place", or just the part that is there, or an empty string when both are missing,
// in which case rows() adds no location row. Absent rights count as not being allowed to see
// sensitive information.
QString FileDetailsBodyState::locationTextOf(const FileViewModel &file, const std::optional<AccessRights> &rights)
{
    const QString place = file.locationText(rights && rights->canSeeSensitiveInfo(file.file()));
    const QString city = file.cityTitle();
    if (city.isEmpty())
        return place;
    return place.isEmpty() ? city : city + u" - "_s + place;
}

QPointF FileDetailsBodyState::mapPointOf(const File &file, const std::optional<AccessRights> &rights)
{
    const auto own = file.location.target();
    std::shared_ptr<Location> users;
    if (rights && rights->user())
        users = rights->user()->location.target();
    // Each coordinate is looked up by itself. A file with a latitude but no longitude therefore
    // takes the longitude from the user's place, or from the default when that lacks one too, and
    // keeps its own latitude.
    const auto pick = [&](std::optional<double> Location::*coordinate, double fallback) {
        if (own && (*own).*coordinate)
            return *((*own).*coordinate);
        if (users && (*users).*coordinate)
            return *((*users).*coordinate);
        return fallback;
    };
    return QPointF(pick(&Location::lat, kDefaultMapLatitude), pick(&Location::lng, kDefaultMapLongitude));
}

void FileDetailsBodyState::load(LocalStore &hub, const FileViewModel &file, const std::optional<AccessRights> &rights,
                                const DetailsLook &look)
{
    const File &f = file.file();
    rowColor = rowColorOf(file, look);
    sectionHeaderColor = headerColor(file, look);
    // Has to be known before the top inputs are filtered below, as isTopInput() leaves out the
    // price group on its account.
    showConverter = canConvertRentDeposit(file);
    const std::pair<qint64, qint64> kind{unarchivedTrade(f.tradeType), f.propertyType};
    // An empty card list is asked for again on the next load even when trade and property type are
    // the same, so a structure that arrives later is still picked up.
    if (formCards.empty() || m_loadedFor != kind) {
        formCards = ServiceLocator::get<FormCardRepository>(hub)->cardsForTrade(f.tradeType, f.propertyType);
        m_loadedFor = kind;
    } else {
        // A file read again may have other options set: its chips are worked out anew.
        for (FormCard &card : formCards)
            card.valueTexts.clear();
    }
    // The values derived below keep their earlier state here; rows() returns nothing without
    // cards, so they are not laid out.
    if (formCards.empty())
        return;
    topInputs.clear();
    for (const FormInput &input : formCards.front().inputs) {
        if (isTopInput(input, showConverter))
            topInputs.push_back(input);
    }
    topInputCount = int(topInputs.size());
    // Rounds up, as pairRowLayout() does for its number of rows. The two must agree, because
    // rows() numbers the pair rows from this value and buildPairRow() looks each number up in that
    // layout.
    pairRows = (topInputCount + 1) / 2;
    locationText = locationTextOf(file, rights);
    description = file.description();
    // The point may come from the user's place or the default, but the map row needs a location of
    // the file's own and the right to see it.
    showMap = f.location.target() != nullptr && rights && rights->canSeeSensitiveInfo(f);
    mapPoint = mapPointOf(f, rights);
    hashtags = hashtagCard(file);
}

std::vector<DetailsRow> FileDetailsBodyState::rows(const FileViewModel &file) const
{
    std::vector<DetailsRow> out;
    if (formCards.empty())
        return out;
    const File &f = file.file();
    if (f.recycleBin)
        out.push_back({DetailsRowKind::binnedNotice});
    if (f.draft)
        out.push_back({DetailsRowKind::draftNotice});
    out.push_back({DetailsRowKind::summary});
    out.push_back({DetailsRowKind::type});
    for (int r = 0; r < pairRows; ++r)
        out.push_back({DetailsRowKind::pair, r});
    // The converter panel carries the location text below its slider, so a separate location row
    // would show it twice.
    if (showConverter)
        out.push_back({DetailsRowKind::converter});
    else if (!locationText.isEmpty())
        out.push_back({DetailsRowKind::location});
    // Card 0 is skipped: its inputs supply the pair rows.
    for (int c = 1; c < int(formCards.size()); ++c)
        out.push_back({DetailsRowKind::section, c});
    // Added even when the file has no hashtags; buildRow() then makes a widget of height 0 for it.
    out.push_back({DetailsRowKind::hashtags});
    if (!description.isEmpty())
        out.push_back({DetailsRowKind::description});
    if (showMap)
        out.push_back({DetailsRowKind::map});
    if (f.documents && !f.documents->isEmpty())
        out.push_back({DetailsRowKind::pictures});
    out.push_back({DetailsRowKind::space});
    return out;
}

// ---- the body

FileDetailsBody::FileDetailsBody(LocalStore &hub, QWidget *parent) : QWidget(parent), m_hub(hub)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = cardScrollArea(this);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter sees wheel events before the viewport does, which lets eventFilter() swallow them
    // during a converter drag.
    m_scroll->viewport()->installEventFilter(this);
    column->addWidget(m_scroll);
}

FileDetailsBody::~FileDetailsBody() = default;

void FileDetailsBody::setFile(const FileViewModel &file, const std::optional<AccessRights> &rights)
{
    m_file = file;
    m_rights = rights;
    rebuild();
}

// Returns null for an index outside the rows. The pointer holds until the next rebuild, which
// deletes the widgets of the old rows.
QWidget *FileDetailsBody::rowWidget(int i) const
{
    return i >= 0 && i < int(m_rowWidgets.size()) ? m_rowWidgets[std::size_t(i)] : nullptr;
}

void FileDetailsBody::rebuild()
{
    if (!m_file)
        return;
    // Kept for the end of this method: the new converter starts without a drag and would not
    // report a release for the old one, so the lock has to be lifted here.
    const bool held = m_state.scrollLocked;
    m_state.load(m_hub, *m_file, m_rights, DetailsLook::current());
    m_rows = m_state.rows(*m_file);
    // Cleared before building, because a converter row sets it again and a file without one must
    // not leave a pointer to the deleted panel.
    m_converter = nullptr;
    m_rowWidgets.clear();
    // The old rows go with their holder; a converter held at that moment lets go.
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    for (const DetailsRow &row : m_rows) {
        QWidget *widget = buildRow(row, content);
        list->addWidget(widget);
        // Kept in step with m_rows, one widget for each row, so that rowWidget(i) belongs to
        // rows()[i].
        m_rowWidgets.push_back(widget);
    }
    // Takes the spare height when the rows are shorter than the view, so that they stay together
    // at the top.
    list->addStretch(1);
    // QScrollArea owns its widget and deletes the previous one here, and the old rows with it. The
    // new content is complete by then.
    m_scroll->setWidget(content);
    m_content = content;
    if (held)
        holdScroll(false);
}

QWidget *FileDetailsBody::buildPairRow(int index, QWidget *parent) const
{
    const std::vector<PairCells> layout = pairRowLayout(m_state.topInputCount);
    // at() throws for an index outside the layout; the indexes from rows() run from 0 to pairRows
    // - 1 and fit it.
    const PairCells cells = layout.at(std::size_t(index));
    const qint64 trade = m_file->file().tradeType;
    // An absent second input gives an empty label and value, so the row widget still gets its four
    // texts.
    const auto cell = [&](std::optional<int> at) -> std::pair<QString, QString> {
        if (!at)
            return {};
        const FormInput &input = m_state.topInputs.at(std::size_t(*at));
        const QString value = m_file->valueOfField(input);
        return {formInputTitleForTrade(input, trade), input.currency ? groupThousands(value) : value};
    };
    const auto [label1, value1] = cell(cells.first);
    const auto [label2, value2] = cell(cells.second);
    return new DetailPairRow({label1, value1, label2, value2}, m_state.sectionHeaderColor, m_state.rowColor, parent);
}

QWidget *FileDetailsBody::buildRow(const DetailsRow &row, QWidget *parent)
{
    const FileViewModel &file = *m_file;
    const QColor rowColor = m_state.rowColor;
    const QColor headerColor = m_state.sectionHeaderColor;
    switch (row.kind) {
    case DetailsRowKind::binnedNotice:
        return noticeStrip(u"این فایل به سطل آشغال منتقل شده است!"_s, AppPalette::alertRowBackground(), parent);
    case DetailsRowKind::draftNotice:
        return noticeStrip(u"این فایل پیش نویس است!"_s, AppPalette::tintMuted(), parent);
    case DetailsRowKind::summary: {
        auto *summary = buildFileSummaryRow(file, rowColor, parent);
        connect(summary, &FileAgentRow::avatarTapped, this, &FileDetailsBody::agentAvatarTapped);
        return summary;
    }
    case DetailsRowKind::type:
        return new DetailPairRow({u"نوع معامله"_s, tradeTypeLabel(file.file().tradeType), u"نوع ملک"_s,
                                  propertyTypeName(file)},
                                 headerColor, rowColor, parent);
    case DetailsRowKind::pair:
        return buildPairRow(row.index, parent);
    case DetailsRowKind::converter: {
        // The state keeps the finished colours but not the look, so it is read again for the two
        // slider colours.
        const DetailsLook look = DetailsLook::current();
        m_converter = new RentDepositConverter(file, m_state.locationText,
                                               RentDepositConverter::colorsFor(look.dark, look.shade200), rowColor,
                                               headerColor, parent);
        connect(m_converter, &RentDepositConverter::held, this, &FileDetailsBody::holdScroll);
        return m_converter;
    }
    case DetailsRowKind::location:
        return new FileLocationBox(m_state.locationText, rowColor, parent);
    case DetailsRowKind::section:
    case DetailsRowKind::hashtags: {
        // For the hashtags row the card may be null; a section row takes its card from the state
        // by index, 1 or higher.
        FormCard *card = row.kind == DetailsRowKind::section ? &m_state.formCards.at(std::size_t(row.index))
                                                             : (m_state.hashtags ? &*m_state.hashtags : nullptr);
        if (card) {
            if (QWidget *section = buildDetailSection(file, *card, rowColor, headerColor, parent))
                return section;
        }
        // A card with nothing to show still needs a widget, or the later entries of m_rowWidgets
        // would shift against m_rows.
        auto *empty = new QWidget(parent);
        empty->setFixedHeight(0);
        return empty;
    }
    case DetailsRowKind::description: {
        auto *box = new FilledBox(rowColor, 0, parent);
        auto *line = new QVBoxLayout(box);
        line->setContentsMargins(10, 10, 10, 10);
        line->addWidget(buildLinkifiedText(PaletteSlot::text, 50, m_state.description, 16,
                                           {.lineHeight = 1.4, .bold = true, .align = Qt::AlignHCenter}, box));
        return box;
    }
    case DetailsRowKind::map: {
        auto *tap = new TapArea(parent);
        tap->setObjectName(u"mapPreview"_s);
        tap->setFixedHeight(kMapHeight);
        auto *frame = new QVBoxLayout(tap);
        frame->setContentsMargins(0, 0, 0, 0);
        // The point holds the latitude in x and the longitude in y, so x goes first here.
        auto *map = new MapPreviewBox(m_state.mapPoint.x(), m_state.mapPoint.y(), nullptr, tap);
        // Lets a click pass through the map to the tap area around it, which opens the full map.
        map->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->addWidget(map);
        connect(tap, &TapArea::tapped, this, [this] { openMap(); });
        return tap;
    }
    case DetailsRowKind::pictures: {
        auto *grid = new MediaGrid(parent, 4);
        const QStringList media = file.file().documents.value_or(QStringList());
        // The maker is looked up while the tiles are built, so one set later takes effect at the
        // next rebuild.
        for (int i = 0; i < media.size(); ++i)
            grid->add(pictureTileMaker() ? pictureTileMaker()(media, i) : new MediaThumbnail(media, i));
        return grid;
    }
    case DetailsRowKind::space: {
        auto *space = new QWidget(parent);
        space->setFixedHeight(kEndSpace);
        return space;
    }
    }
    // Each kind above returns from its own case. This serves a value outside the enum and keeps
    // the result non-null for the layout.
    return new QWidget(parent);
}

// Takes the converter's held signal, and is also called with false by rebuild() when a drag is cut
// off. Disabling the bar stops it from being dragged; the wheel is stopped separately in
// eventFilter().
void FileDetailsBody::holdScroll(bool held)
{
    m_state.scrollLocked = held;
    m_scroll->verticalScrollBar()->setEnabled(!held);
    Q_EMIT converterHeld(held);
}

bool FileDetailsBody::eventFilter(QObject *watched, QEvent *event)
{
    // While the converter's thumb is held the list stands still.
    if (watched == m_scroll->viewport() && m_state.scrollLocked && event->type() == QEvent::Wheel)
        return true;
    return QWidget::eventFilter(watched, event);
}

// The rebuild is queued so that it runs after this event has been handled. Run at once, it would
// delete child rows while Qt may still be passing the same change on to them. Before the first
// setFile() there is nothing to rebuild.
bool FileDetailsBody::event(QEvent *event)
{
    // The rows take their colours when they are built: a new appearance builds them again.
    if (isThemeChange(event) && m_file)
        QMetaObject::invokeMethod(this, &FileDetailsBody::rebuild, Qt::QueuedConnection);
    return QWidget::event(event);
}

QCoro::Task<> FileDetailsBody::openMap()
{
    // No program takes "geo:" addresses here: the app's own map shows the point.
    const MapPageArgs args{.selectable = false, .place = m_state.mapPoint};
    // The task starts as soon as openMap() is called, so the tap handler need not wait for it, and
    // nothing of the body is touched after the wait.
    co_await pushRoute(this, u"map"_s, queryArguments(args.toJson()));
}

} // namespace dv

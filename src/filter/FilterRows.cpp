/*
 * Turns filter criteria into editable rows and edits back into events. A row draws itself from a
 * FilterState passed in: the current criteria give the shown values and selected chips, while the
 * criteria as loaded decide what is locked. Edits travel the other way, from a text field, picker,
 * tile or chip through a handler that adds an event to the FilterBloc. The rows hold that bloc
 * through a QPointer and drop the edit when it is gone. Handlers that flip a chip or change the
 * district list read the bloc's state at that moment, not the one drawn.
 */
#include "filter/FilterRows.h"

#include "services/wardrobes/BinderCriteria.h"
#include "common/controls/Buttons.h"
#include "common/controls/TextFields.h"
#include "common/geometry/Placement.h"
#include "common/icons/IconView.h"
#include "common/pickers/DatePickerSheet.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "common/theme/MaterialSwatch.h"
#include "widgets/form/DistrictPicker.h"
#include "widgets/form/FormStepper.h"
#include "common/controls/FormToggleChip.h"
#include "services/files/FileFormTexts.h"
#include "services/files/FileLabels.h"
#include "server/JsonFields.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kRowChipHeight = 45;

// A missing half becomes empty text but the dot stays, so an input with the key build_year and no
// parent gives ".build_year". The lock lookup in fill() compares this text exactly.
QString dottedKeyOf(const FormInput &input)
{
    return input.parentKey.value_or(QString()) + u'.' + input.key.value_or(QString());
}

std::vector<FormToggle> cardToggles(const FormCard &card)
{
    std::vector<FormToggle> out;
    for (const auto &toggle : card.toggles.items())
        out.push_back(*toggle);
    return out;
}

// What a bound field admits: the digits of any script become ASCII, then the input type
// decides: 2 whole numbers, 3 a signed decimal; an amount only digits, grouped by thousands,
// its length counted in digits so that the separators take none of it.
InputFormatter boundFormatter(const FormInput &input)
{
    const qint64 type = input.inputType.value_or(0);
    const bool digitsOnly = input.currency || type == 2;
    // -1 means no limit here. Inputs that are not amounts get their limit from the text field's
    // own maxLength in makeField().
    const qsizetype maxDigits = input.currency && input.maxLength.value_or(0) > 0 ? *input.maxLength : -1;
    return [digitsOnly, type, maxDigits](const EditValue &old, const EditValue &edited) {
        QString text = normaliseDigits(edited.text);
        if (digitsOnly) {
            // isDigit() also accepts digits of other scripts, so the second test drops those that
            // normaliseDigits() left in place.
            text.removeIf([](QChar c) { return !c.isDigit() || c.unicode() > 0x7F; });
            if (maxDigits >= 0 && text.size() > maxDigits)
                text.truncate(maxDigits);
        } else if (type == 3) {
            // The pattern lets a number grow key by key: "12", "12." and "12.5" all match. Text
            // that does not match gives back the old value, which undoes the edit, and empty text
            // is let through so that the field can be cleared.
            static const QRegularExpression decimal(u"^[+-]?((\\d+(\\.\\d*)?)|(\\.\\d+))$"_s);
            if (!text.isEmpty() && !decimal.match(text).hasMatch())
                return old;
        }
        // An edit the rules left alone is returned whole, with its own positions. A rewritten text
        // gets its positions set to its end, because the old ones may lie beyond a shortened text.
        if (text == edited.text)
            return edited;
        const int end = int(text.size());
        return EditValue{text, end, end, -1, -1};
    };
}

// The shown text of a stored bound.
QString shownBound(const FormInput &input, const std::optional<QString> &value)
{
    if (!value)
        return QString();
    // A date bound is stored as epoch milliseconds in text form. Text that is not a number, or a
    // moment the formatter rejects by throwing, shows as an empty field instead of stopping the
    // page from being drawn.
    if (input.parentKey == u"date"_s) {
        bool ok = false;
        const qint64 millis = value->toLongLong(&ok);
        if (!ok)
            return QString();
        try {
            return formatJalaliDate(millis);
        } catch (const std::out_of_range &) {
            return QString();
        }
    }
    if (input.currency)
        return groupThousands(*value);
    return *value;
}

} // namespace

bool isDefaultCriterion(const std::vector<FilterCriterion> &loaded, const QString &key)
{
    const auto found = std::find_if(loaded.begin(), loaded.end(),
                                    [&](const FilterCriterion &criterion) { return criterion.key == key; });
    // The first criterion with the key decides; a key that was not loaded, or one without the
    // flag, counts as not locked.
    return found != loaded.end() && found->isDefault.value_or(false);
}

int filterChipsPerRow(const FormCard &card)
{
    const auto toggles = card.toggles.items();
    if (toggles.size() != 4)
        return 3;
    // Lengths of 12, 8, 5 and 4 add up to 29 and fit four in a row; 12, 8, 5 and 5 make 30 and
    // fall back to three. A single title of 13 ends the check early, whatever the sum.
    qsizetype total = 0;
    for (const auto &toggle : toggles) {
        const qsizetype length = toggle->title.value_or(QString()).size();
        if (length > 12)
            return 3;
        total += length;
    }
    return total <= 29 ? 4 : 3;
}

qint64 dayBoundMillis(qint64 picked, bool lower)
{
    QDateTime moment = QDateTime::fromMSecsSinceEpoch(picked).toLocalTime();
    const int millis = moment.time().msec();
    // A moment picked at 10:15:30.250 becomes 00:00:00.250 as the lower end and 23:59:59.250 as
    // the upper one, on the same local day.
    moment.setTime(lower ? QTime(0, 0, 0, millis) : QTime(23, 59, 59, millis));
    return moment.toMSecsSinceEpoch();
}

// Shapes the hashtags like any other form card so that FilterCardSection can draw them without a
// special case. A hashtag with id 7 becomes a toggle that is selected by a criterion with the key
// "hashtag_id" and the value "7".
FormCard hashtagCard(const std::vector<Hashtag> &hashtags)
{
    FormCard card;
    card.title = u"برچسب ها"_s;
    for (const Hashtag &hashtag : hashtags) {
        FormToggle toggle;
        toggle.parentKey = u"hashtag_id"_s;
        toggle.key = hashtag.id;
        toggle.title = hashtag.title;
        card.toggles.add(toggle);
    }
    return card;
}

// ---- FilterPickerRow

FilterPickerRow::FilterPickerRow(const QString &text, QWidget *parent) : TapArea(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setAccessibleName(text);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(8);
    m_text = new AppText(text, {.size = 20, .align = Qt::AlignCenter, .maxLines = 1}, this);
    // The text and the chevron let mouse events through, so a tap on either reaches the row, which
    // is the tap area.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_text, 1);
    auto *chevron = new IconView(AppIcon::mdi(u"chevronDown"_s), 25, PaletteSlot::text, this);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
}

QString FilterPickerRow::text() const { return m_text->text(); }

QSize FilterPickerRow::sizeHint() const { return QSize(300, kHeight); }

void FilterPickerRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -2);
    paintSurface(painter, card, CornerRadii::all(25), AppPalette::card(), 1);
    // The ink is given the same rounded outline as the card, so that it follows the corners and
    // not the widget's square bounds.
    paintInk(painter, roundedPath(card, CornerRadii::all(25)));
}

// ---- FilterRangeField

FilterRangeField::FilterRangeField(QPointer<FilterBloc> bloc, FormInput input, const FilterState &state,
                                   QWidget *parent)
    : FormCardFrame(parent, 15), m_bloc(std::move(bloc)), m_input(std::move(input))
{
    setObjectName(u"range:"_s + dottedKeyOf(m_input));
    auto *body = column();
    body->setSpacing(8);
    m_title = new AppText(formInputTitleForTrade(m_input, state.tradeType.value_or(0)), {.size = 20}, this);
    body->addWidget(m_title);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // One pass builds the lower half and the next the upper; the flag picks the label and the
    // member to set, and makeField() stores it in the handlers so that an edit reports the right
    // end.
    for (const bool lower : {true, false}) {
        auto *half = new QVBoxLayout;
        half->setSpacing(2);
        half->addWidget(new AppText(lower ? u"از"_s : u"تا"_s, {.color = PaletteSlot::textSecondary, .size = 16}, this));
        AppTextField *field = makeField(lower, this);
        half->addWidget(field);
        (lower ? m_lower : m_upper) = field;
        row->addLayout(half, 1);
    }
    body->addLayout(row);
    // This has to come last, since fill() writes to both text fields.
    fill(state);
}

bool FilterRangeField::isDate() const { return m_input.parentKey == u"date"_s; }

bool FilterRangeField::isYear() const { return m_input.key == u"build_year"_s; }

QString FilterRangeField::title() const { return m_title->text(); }

AppTextField *FilterRangeField::makeField(bool lower, QWidget *parent)
{
    AppTextField::Options options;
    // An amount's length counts its digits (boundFormatter), not its separators.
    if (m_input.maxLength && *m_input.maxLength > 0 && !m_input.currency)
        options.maxLength = int(*m_input.maxLength);
    options.keyboard = m_input.inputType == 2 ? KeyboardType::number : KeyboardType::phone;
    options.textSize = 20;
    options.textAlign = Qt::AlignCenter;
    // The order of the formatters matters for amounts: this one strips everything but digits,
    // including separators from the previous edit, and the one added below groups the bare digits
    // afresh.
    options.formatters.append(boundFormatter(m_input));
    if (m_input.currency) {
        options.formatters.append([](const EditValue &old, const EditValue &edited) {
            return ThousandsInputFormatter().edit(old, edited);
        });
    }
    auto *field = new AppTextField(options, parent);
    connect(field, &AppTextField::changed, this, [this, lower](const QString &text) { typed(lower, text); });
    // This is connected for plain fields too; openPicker() returns without a sheet for them, so a
    // tap there just edits the text.
    connect(field, &AppTextField::tapped, this, [this, lower] { openPicker(lower); });
    return field;
}

void FilterRangeField::fill(const FilterState &state)
{
    // The lock is looked up in the criteria as loaded, so editing the current ones cannot lift it.
    // The values come from the current criteria, and a missing end, or a missing criterion, clears
    // its field.
    m_locked = isDefaultCriterion(state.loadedCriteria, dottedKeyOf(m_input));
    const auto range = filterOptionValue(state.criteria, m_input);
    m_lower->setText(shownBound(m_input, range ? range->value1 : std::nullopt));
    m_upper->setText(shownBound(m_input, range ? range->value2 : std::nullopt));
    m_lower->setEnabled(!m_locked);
    m_upper->setEnabled(!m_locked);
}

void FilterRangeField::typed(bool lower, const QString &text)
{
    if (!isDate()) {
        send(lower, text);
        return;
    }
    // A date bound is a moment: a cleared field clears it, a typed whole day sets it,
    // and a day still being typed changes nothing yet.
    const QString day = normaliseDigits(text).trimmed();
    if (day.isEmpty()) {
        send(lower, QString());
        return;
    }
    const qint64 midnight = jalaliDateTextToEpochMillis(day);
    // A typed day goes through dayBoundMillis() just as a picked one does, so both ways of
    // entering a date store the same kind of bound.
    if (midnight >= 0)
        send(lower, QString::number(dayBoundMillis(midnight, lower)));
}

void FilterRangeField::send(bool lower, const QString &value)
{
    // The event carries the input itself along with the end and the value, which tells the bloc
    // which criterion changed. An empty value stands for a cleared field.
    if (m_bloc)
        m_bloc->add(RangeValueChanged{value, lower, m_input});
}

DatePickerSheet *FilterRangeField::openPicker(bool lower)
{
    // Besides plain fields this turns away locked ones, so a default bound cannot be changed
    // through the sheet either.
    if (m_locked || (!isDate() && !isYear()))
        return nullptr;
    AppTextField *field = lower ? m_lower : m_upper;
    // The starting point is read from the field's text and not from the state, with its digits
    // normalised so that Persian ones parse as well.
    const QString shown = normaliseDigits(field->text()).trimmed();
    DatePickerSheet::Options options;
    options.title = u"انتخاب تاریخ"_s;
    if (isDate()) {
        const qint64 initial = jalaliDateTextToEpochMillis(shown);
        // Text that yields no positive moment leaves initialValue unset, and the sheet opens
        // without a preset day.
        if (initial >= 1)
            options.initialValue = initial;
        options.mode = PDatePickerMode::day;
    } else {
        bool ok = false;
        const int year = shown.toInt(&ok);
        // An empty or unreadable year is passed as 0, and a start below 1 is not used. A shown
        // 1400 opens the sheet at the start of that year, in March 2021.
        const qint64 initial = jalaliYearStartMillis(ok ? year : 0);
        if (initial >= 1)
            options.initialValue = initial;
        options.mode = PDatePickerMode::year;
    }
    auto *sheet = new DatePickerSheet(options);
    const QPointer<FilterRangeField> self(this);
    const bool date = isDate();
    connect(sheet, &DatePickerSheet::selected, this, [self, lower, date](qint64 picked) {
        if (!self)
            return;
        AppTextField *target = lower ? self->m_lower : self->m_upper;
        if (date) {
            // The criterion stores the day's boundary in milliseconds while the field shows the
            // Jalali date, so the two are set separately from the same pick.
            self->send(lower, QString::number(dayBoundMillis(picked, lower)));
            target->setText(formatJalaliDate(picked));
            return;
        }
        // A year is sent as its plain number, just like a typed one; the day boundaries do not
        // apply to it.
        const QString year = QString::number(jalaliYearOf(picked));
        self->send(lower, year);
        target->setText(year);
    });
    sheet->show(this);
    return sheet;
}

// ---- FilterDistrictField

namespace {

// One chosen district: a pill with its close button and its title in up to two lines.
QWidget *districtTile(const District &district, AppIconButton **close, QWidget *parent)
{
    class Tile : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(MaterialSwatch::blue.shade(700));
            painter.drawPath(roundedPath(QRectF(rect()), CornerRadii::all(22.5)));
        }
    };
    auto *tile = new Tile(parent);
    tile->setObjectName(u"district:"_s + district.serverId.value_or(QString()));
    tile->setFixedHeight(FilterDistrictField::kTileHeight);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(10);
    *close = new AppIconButton({.radius = 14, .background = QColor(Qt::transparent), .icon = AppIcon::mdi(u"close"_s),
                                .iconSize = 18, .iconColor = QColor(Qt::white)},
                               tile);
    // The button is handed back through the out-parameter for the caller to connect; the tile
    // stays its parent and so deletes it.
    row->addWidget(*close);
    row->addWidget(fitText(QColor(Qt::white), 2, district.title.value_or(QString()), 16, tile), 1);
    return tile;
}

// Tiles in rows from the start edge, at most kTileWidth wide, kTileGap apart both ways.
class TileGrid : public QWidget {
public:
    explicit TileGrid(QWidget *parent) : QWidget(parent) {}
    void setTiles(QList<QWidget *> tiles)
    {
        m_tiles = std::move(tiles);
        place();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The division rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows, which need 3 *
        // 40 + 2 * 10 = 140. With no tiles the height is 0, where the formula alone would give
        // -10.
        const int rows = (int(m_tiles.size()) + columns(width) - 1) / columns(width);
        return rows == 0 ? 0 : rows * FilterDistrictField::kTileHeight + (rows - 1) * FilterDistrictField::kTileGap;
    }
    QSize sizeHint() const override { return QSize(FilterDistrictField::kTileWidth, heightForWidth(width())); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    static int columns(int width)
    {
        // A row of n tiles has n - 1 gaps, so one gap is added to the width before dividing: 620
        // gives 630 / 210 = 3 columns and 619 gives 2. The minimum of 1 keeps the callers from
        // dividing by zero in a narrow widget.
        return std::max(1, (width + FilterDistrictField::kTileGap) /
                               (FilterDistrictField::kTileWidth + FilterDistrictField::kTileGap));
    }
    void place()
    {
        const int perRow = columns(width());
        // Tiles shrink just in the single-column case: at a width of 150 the tile is 150 wide.
        // With more columns the full 200 fits, and the width left over stays empty.
        const int tileWidth = std::min(FilterDistrictField::kTileWidth,
                                       (width() - (perRow - 1) * FilterDistrictField::kTileGap) / perRow);
        const Placement placement(this);
        for (int i = 0; i < m_tiles.size(); ++i) {
            // With three full-width tiles a row, the tile at index 4 lands in the second column
            // and second row, at x = 210 and y = 50.
            const int x = (i % perRow) * (tileWidth + FilterDistrictField::kTileGap);
            const int y = (i / perRow) * (FilterDistrictField::kTileHeight + FilterDistrictField::kTileGap);
            m_tiles[i]->setGeometry(placement.place(QRect(x, y, tileWidth, FilterDistrictField::kTileHeight)));
        }
        // The height depends on the width and the number of tiles, so the parent layout is told to
        // ask for it again.
        updateGeometry();
    }
    QList<QWidget *> m_tiles;
};

// The list comes in by value, so the caller's own copy stays as it was. A district has to match in
// both ids; the first match is removed, and without one the list comes back unchanged.
std::vector<District> without(std::vector<District> districts, const District &gone)
{
    const auto found = std::find_if(districts.begin(), districts.end(), [&](const District &d) {
        return d.id == gone.id && d.serverId == gone.serverId;
    });
    if (found != districts.end())
        districts.erase(found);
    return districts;
}

} // namespace

FilterDistrictField::FilterDistrictField(QPointer<FilterBloc> bloc, const FilterState &state,
                                         std::function<QCoro::Task<std::optional<District>>(QString title)> create,
                                         QWidget *parent)
    : FormCardFrame(parent, 15), m_bloc(std::move(bloc)), m_create(std::move(create))
{
    setObjectName(u"districts"_s);
    auto *body = column();
    body->setSpacing(10);
    body->addWidget(new AppText(u"محله یا خیابان اصلی"_s, {.size = 20}, this));
    auto *grid = new TileGrid(this);
    QList<QWidget *> tiles;
    for (const District &district : state.selectedDistricts) {
        AppIconButton *close = nullptr;
        QWidget *tile = districtTile(district, &close, grid);
        tiles.append(tile);
        m_closes.append(close);
        const QPointer<FilterBloc> holder = m_bloc;
        // The district is captured by value because the loop variable refers to the state passed
        // in, which need not outlive the constructor.
        connect(close, &TapArea::tapped, this, [holder, district] {
            // The state's list without the tile's district: the next save uses the shorter one.
            if (holder)
                holder->add(DistrictsSelected{without(holder->state().selectedDistricts, district), std::nullopt});
        });
    }
    m_tiles = tiles;
    grid->setTiles(tiles);
    // A hidden grid takes no part in the layout, so with nothing chosen there is no extra gap
    // between the title and the button.
    grid->setVisible(!tiles.isEmpty());
    body->addWidget(grid);
    m_choose = new AppButton({.height = 55, .label = u"انتخاب محله"_s, .labelSize = 20}, this);
    connect(m_choose, &TapArea::tapped, this, [this] { openPicker(); });
    body->addWidget(m_choose);
}

std::shared_ptr<DistrictMultiPicker> FilterDistrictField::pickerFor(const FilterState &state) const
{
    auto picker = std::make_shared<DistrictMultiPicker>();
    picker->all = state.allDistricts;
    picker->multiSelect = true;
    picker->preselected = state.selectedDistricts;
    picker->canAdd = bool(m_create);
    picker->create = m_create;
    // The callbacks hold the bloc and not this field, so they keep working if a redraw replaces
    // the field while the picker is open.
    const QPointer<FilterBloc> holder = m_bloc;
    picker->onAdded = [holder](const District &added) {
        // A new district joins both lists, so that it stays chosen and offered.
        if (!holder)
            return;
        std::vector<District> chosen = holder->state().selectedDistricts;
        std::vector<District> all = holder->state().allDistricts;
        chosen.push_back(added);
        all.push_back(added);
        holder->add(DistrictsSelected{std::move(chosen), std::move(all)});
    };
    picker->onSubmit = [holder](const std::vector<District> &chosen) {
        // Submitting replaces the chosen list and sends no list of all districts, unlike onAdded,
        // where a new one has to be offered too.
        if (holder)
            holder->add(DistrictsSelected{chosen, std::nullopt});
    };
    return picker;
}

AppDialog *FilterDistrictField::openPicker()
{
    // Without the bloc there is no state to take the districts from, so no picker opens.
    if (!m_bloc)
        return nullptr;
    return showDistrictMultiPicker(pickerFor(m_bloc->state()), this);
}

// ---- FilterCardSection

bool FilterCardSection::isSelected(const std::vector<FilterCriterion> &criteria, const FormToggle &toggle)
{
    // A chip's criterion is named by the toggle's group alone, and the toggle's number is its
    // value in text form. A range input's lock, by contrast, is looked up under its dotted key.
    const QString key = toggle.parentKey.value_or(QString());
    const QString value = QString::number(toggle.key.value_or(0));
    return std::any_of(criteria.begin(), criteria.end(), [&](const FilterCriterion &criterion) {
        return criterion.key == key && criterion.value.value1 == value;
    });
}

bool FilterCardSection::isLocked(const std::vector<FilterCriterion> &loaded, const FormToggle &toggle)
{
    const QString key = toggle.parentKey.value_or(QString());
    const QString value = QString::number(toggle.key.value_or(0));
    // The key, the value and the flag must meet in one criterion: a default "hashtag_id" of 7
    // locks chip 7 and leaves the other hashtags free.
    return std::any_of(loaded.begin(), loaded.end(), [&](const FilterCriterion &criterion) {
        return criterion.key == key && criterion.value.value1 == value && criterion.isDefault.value_or(false);
    });
}

FilterCardSection::FilterCardSection(QPointer<FilterBloc> bloc, FormCard card, const FilterState &state,
                                     QWidget *parent)
    : FormCardFrame(parent, 10), m_bloc(std::move(bloc)), m_card(std::move(card))
{
    setObjectName(u"card:"_s + m_card.title.value_or(QString()));
    auto *body = column();
    body->setSpacing(8);
    m_title = new AppText(m_card.title.value_or(QString()), {.size = 20, .bold = true}, this);
    body->addWidget(m_title);
    const std::vector<FormToggle> toggles = cardToggles(m_card);
    const std::size_t perRow = std::size_t(filterChipsPerRow(m_card));
    // Five toggles at three a row give one row with toggles 0 to 2 and one with 3 and 4, the
    // latter filled up by one stretch. The step is 3 or 4, so the loop always moves on.
    for (std::size_t start = 0; start < toggles.size(); start += perRow) {
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        QList<FormToggleChip *> chips;
        for (std::size_t i = start; i < std::min(toggles.size(), start + perRow); ++i) {
            const FormToggle &toggle = toggles[i];
            auto *chip = new FormToggleChip({.selected = isSelected(state.criteria, toggle),
                                             .disabled = isLocked(state.loadedCriteria, toggle),
                                             .toggle = toggle},
                                            row);
            chip->setFixedHeight(kRowChipHeight);
            // Ignoring the width hint lets the equal stretch factors set the widths, so a long
            // title does not make its chip wider than its neighbours.
            chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            line->addWidget(chip, 1);
            chips.append(chip);
            const QPointer<FilterBloc> holder = m_bloc;
            // Whether the tap selects or clears is decided from the bloc's criteria at that
            // moment, so it stays right if they changed after the chip was drawn.
            connect(chip, &TapArea::tapped, this, [holder, toggle] {
                if (holder)
                    holder->add(ToggleCriterionChanged{!isSelected(holder->state().criteria, toggle), toggle});
            });
        }
        // A short last row keeps the chips as wide as those above it.
        for (std::size_t i = std::size_t(chips.size()); i < perRow; ++i)
            line->addStretch(1);
        m_rows.append(chips);
        body->addWidget(row);
    }
    // A card without a stepper input leaves m_stepper null, and stepper() then returns null.
    if (const auto input = m_card.stepper.target()) {
        const auto range = filterOptionValue(state.criteria, *input);
        // The flag stays false unless a lower bound exists and parses, so the stepper starts at 0
        // for a missing or unreadable value.
        bool ok = false;
        const qint64 start = range && range->value1 ? range->value1->toLongLong(&ok) : 0;
        m_stepper = new FormStepper(*input, formInputTitleForTrade(*input, state.tradeType.value_or(0)), ok ? start : 0,
                                    this);
        body->addWidget(m_stepper);
        const FormInput stepped = *input;
        const QPointer<FilterBloc> holder = m_bloc;
        // The stepper has a single number and reports it as the lower bound, which is the same end
        // its starting value is read from.
        connect(m_stepper, &FormStepper::changed, this, [holder, stepped](qint64 value) {
            if (holder)
                holder->add(RangeValueChanged{QString::number(value), true, stepped});
        });
    }
}

QString FilterCardSection::title() const { return m_title->text(); }

} // namespace dv

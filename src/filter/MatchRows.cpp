/*
 * Turns a loaded filter state into rows and chips, and their taps back into bloc events.
 * matchLayout picks what to show, MatchRange converts between stored bounds and the steps on the
 * buttons, and the widgets draw the result. A range row keeps its own MatchRange, changes it first
 * and then sends the new bounds. A chip section works the other way round: it sends the tap and
 * then reads the selection back from the bloc's criteria. The widgets hold the bloc through a
 * QPointer and check it before use, as it may be destroyed before them.
 */
#include "filter/MatchRows.h"

#include "services/wardrobes/BinderTexts.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "services/files/FileFormTexts.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

const QColor kSelectedChip(0x0D, 0x47, 0xA1);

double realOf(const std::optional<QString> &text)
{
    bool ok = false;
    const double number = text ? text->trimmed().toDouble(&ok) : 0;
    return ok && std::isfinite(number) ? number : 0;
}

// Keeps "no whole number" apart from 0: "12.5" and an empty text give nullopt, "0" gives 0. The
// range and the stepper chips both rely on the difference.
std::optional<qint64> wholeOf(const std::optional<QString> &text)
{
    bool ok = false;
    const qint64 number = text ? text->trimmed().toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

// ---- the range

bool MatchRange::isCountKey(const QString &key)
{
    return key == u"build_year" || key == u"room" || key == u"floor_one" || key == u"unit_one";
}

// Works the stored bounds back into steps, the reverse of lowerBound and upperBound. The value has
// to be set before the steps are worked out, because realValue and wholeValue read it.
MatchRange MatchRange::make(const FormInput &input, const std::optional<FilterCriterion> &criterion,
                            const QString &value, qint64 tradeCode)
{
    MatchRange range;
    range.input = input;
    range.value = value;
    range.tradeCode = tradeCode;
    range.enabled = criterion && criterion->enabled;
    range.percentMode = !isCountKey(input.key.value_or(QString()));
    if (range.percentMode) {
        const double v = range.realValue();
        range.lower = 10;
        range.upper = 20;
        if (criterion) {
            // Truncated, so a bound a hair inside a step reads as the wider step.
            const double lo = realOf(criterion->value.value1);
            const double hi = realOf(criterion->value.value2);
            // For a value of 1000, stored bounds of 900 and 1200 give 100 - 90 = 10 and 120 - 100
            // = 20. A bound or value that is not above 0 falls back to the default step, which
            // also keeps the division away from 0.
            range.lower = lo > 0 && v > 0 ? 100 - qint64(std::trunc(lo / v * 100)) : 10;
            range.upper = hi > 0 && v > 0 ? qint64(std::trunc(hi / v * 100)) - 100 : 20;
        }
    } else {
        const qint64 a = range.wholeValue();
        range.lower = 1;
        range.upper = 1;
        if (criterion) {
            const auto lo = wholeOf(criterion->value.value1);
            const auto hi = wholeOf(criterion->value.value2);
            // For 3 rooms, stored bounds of 2 and 5 give the steps 1 and 2. A missing bound gets
            // the step that puts it at 0: 3 - 3 below, 3 + (-3) above. With an upper bound of 0
            // the summary shows no range.
            range.lower = lo ? a - *lo : a;
            range.upper = hi ? *hi - a : -a;
        }
    }
    return range;
}

double MatchRange::realValue() const { return realOf(stripDigitGrouping(value)); }

qint64 MatchRange::wholeValue() const { return wholeOf(value).value_or(0); }

// In percent mode a value of 1000 with a lower step of 10 gives 90 * 1000 / 100 = 900. In count
// mode the step is simply taken off, so 3 with a step of 1 gives 2. The result is what the row
// sends to the bloc and what make reads back on the next rebuild.
qint64 MatchRange::lowerBound() const
{
    if (!percentMode)
        return wholeValue() - lower;
    return std::llround(double(100 - lower) * realValue() / 100);
}

qint64 MatchRange::upperBound() const
{
    if (!percentMode)
        return wholeValue() + upper;
    return std::llround(double(upper + 100) * realValue() / 100);
}

// The range is written only when the lower bound is at least 0 and the upper one above 0. The unit
// is added in either case, so a percent value of 0 leaves the unit alone.
QString MatchRange::summary() const
{
    const qint64 low = lowerBound();
    const qint64 high = upperBound();
    QString text;
    const bool shown = low >= 0 && high > 0;
    if (!percentMode) {
        if (shown)
            text = u"بین "_s + QString::number(low) + u" تا "_s + QString::number(high);
        if (input.key == u"build_year")
            text += u" سال"_s;
        return text;
    }
    if (shown) {
        text = u"بین "_s;
        text += input.currency ? compactAmount(QString::number(low)) : QString::number(low);
        text += u" تا "_s;
        text += input.currency ? compactAmountWithUnit(QString::number(high)) : QString::number(high);
    }
    // The metre test comes first, so a money input whose title for this trade is per metre ends in
    // the metre unit and not in the currency.
    if (formInputTitleForTrade(input, tradeCode).contains(u"متر"))
        text += u" متر"_s;
    else if (input.currency)
        text += u" تومان"_s;
    return text;
}

QString MatchRange::lowerLabel() const
{
    if (percentMode)
        return QString::number(lower) + u" %"_s;
    return lower == 0 ? u"0"_s : QString::number(lower) + u'-';
}

QString MatchRange::upperLabel() const
{
    if (percentMode)
        return QString::number(upper) + u" %"_s;
    return upper == 0 ? u"0"_s : QString::number(upper) + u'+';
}

// Percentages go 10, 20, 30, 40, 50 and back to 10; a stored 45 goes to 55 and then to 10. Counts
// go from 0 to 7 and back to 0.
void MatchRange::stepUpper()
{
    if (percentMode)
        upper = upper >= 50 ? 10 : upper + 10;
    else
        upper = upper > 6 ? 0 : upper + 1;
}

void MatchRange::stepLower()
{
    if (percentMode) {
        lower = lower >= 50 ? 10 : lower + 10;
        return;
    }
    // The lower bound never goes below 0.
    if (lower > 6)
        lower = 0;
    else
        lower = lower + 1 <= wholeValue() ? lower + 1 : 0;
}

// ---- the page's rows

FormInput totalRentInput()
{
    FormInput input;
    input.key = u"total_price"_s;
    input.parentKey = u"price"_s;
    input.title = u"اجاره کل"_s;
    // Without this flag matchLayout would skip the input. Its key makes matchLayout read the value
    // from the file's total price instead of from a form field.
    input.filter = true;
    input.filterType = 2;
    input.currency = true;
    return input;
}

// The first card gives the range rows and the later cards the chip sections, with the districts
// ahead of them. Before the load there are no cards and the layout stays empty. Inputs and toggles
// without a value in the file are left out, and so is a section that ends up with no chips.
MatchLayout matchLayout(const MatchFilterState &state, const std::optional<FormInput> &extraInput)
{
    MatchLayout layout;
    if (state.cards.empty())
        return layout;
    const std::vector<FilterCriterion> &criteria = *state.criteria;
    std::vector<FormInput> inputs;
    for (const auto &input : state.cards.front().inputs.items())
        inputs.push_back(*input);
    if (extraInput)
        inputs.push_back(*extraInput);
    for (const FormInput &input : inputs) {
        QString value;
        if (input.key == u"total_price") {
            if (state.file && state.file->file().totalPrice)
                value = QString::number(*state.file->file().totalPrice);
        } else if (state.file) {
            value = state.file->valueOfField(input);
        }
        if (!input.filter || value.isEmpty())
            continue;
        const QString key = matchRangeKey(input);
        std::optional<FilterCriterion> criterion;
        // Takes the first criterion of the key, the same one the bloc's handlers change, so that
        // the row shows what they edit.
        const auto found =
            std::find_if(criteria.begin(), criteria.end(), [&](const FilterCriterion &c) { return c.key == key; });
        if (found != criteria.end())
            criterion = *found;
        layout.ranges.push_back({input, criterion, value});
    }
    if (!state.districts.empty()) {
        MatchSectionSpec districts{u"محله"_s, {}};
        for (const District &district : state.districts) {
            FormToggle chip;
            chip.parentKey = u"district_array"_s;
            // All district chips share this key. What tells them apart is the server id in
            // requestTitle, which the bloc stores and searches for.
            chip.key = 0;
            chip.title = district.title;
            chip.requestTitle = district.serverId;
            districts.chips.push_back(std::move(chip));
        }
        layout.sections.push_back(std::move(districts));
    }
    for (std::size_t i = 1; i < state.cards.size(); ++i) {
        const FormCard &card = state.cards[i];
        MatchSectionSpec section{card.title.value_or(QString()), {}};
        for (const auto &toggle : card.toggles.items()) {
            if (state.file && !state.file->valueOfField(*toggle).isEmpty())
                section.chips.push_back(*toggle);
        }
        if (const auto stepper = card.stepper.target(); stepper && state.file) {
            const QString value = state.file->valueOfField(*stepper);
            // A count that is no whole number above 0 gives no chip.
            if (const auto count = wholeOf(value); count && *count > 0) {
                FormToggle chip;
                // The chip carries the count as its key, so a stepper value of 2 is stored as a
                // criterion "np" with the value "2".
                chip.parentKey = u"np"_s;
                chip.key = *count;
                chip.title = stepper->title.value_or(QString()) + u' ' + value.trimmed();
                section.chips.push_back(std::move(chip));
            }
        }
        if (!section.chips.empty())
            layout.sections.push_back(std::move(section));
    }
    return layout;
}

// ---- the range row

MatchRangeRow::MatchRangeRow(QPointer<MatchingBloc> bloc, const MatchRowSpec &shape, qint64 tradeCode, QWidget *parent)
    : QWidget(parent), m_bloc(std::move(bloc)),
      m_range(MatchRange::make(shape.input, shape.criterion, shape.value, tradeCode))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_band = new QWidget(this);
    m_band->setFixedHeight(30);
    m_band->setAutoFillBackground(true);
    auto *band = new QHBoxLayout(m_band);
    band->setContentsMargins(15, 0, 15, 0);
    band->setSpacing(0);
    m_check = new AppCheckBox(m_range.enabled, m_band);
    m_check->setFixedSize(30, 30);
    band->addWidget(m_check);
    band->addSpacing(8);
    m_label = new AppText(formInputTitleForTrade(shape.input, tradeCode), {.size = 15}, m_band);
    band->addWidget(m_label);
    band->addStretch(1);
    const QString shownValue = shape.input.currency ? groupThousands(stripDigitGrouping(shape.value)) : shape.value;
    band->addWidget(new AppText(shownValue, {.size = 15}, m_band));
    column->addWidget(m_band);
    column->addSpacing(8);

    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    m_lowerButton = new AppButton({.width = 60, .height = 40, .label = m_range.lowerLabel(), .labelSize = 15}, this);
    m_upperButton = new AppButton({.width = 60, .height = 40, .label = m_range.upperLabel(), .labelSize = 15}, this);
    m_lowerButton->setFixedSize(60, 40);
    m_upperButton->setFixedSize(60, 40);
    m_summary = new AppText(QString(), {.size = 15, .align = Qt::AlignCenter}, this);
    line->addWidget(m_lowerButton);
    line->addWidget(m_summary, 1);
    line->addWidget(m_upperButton);
    column->addLayout(line);
    column->addSpacing(18);

    connect(m_lowerButton, &TapArea::tapped, this, [this] { stepped(true); });
    connect(m_upperButton, &TapArea::tapped, this, [this] { stepped(false); });
    connect(m_check, &AppCheckBox::changed, this, [this](bool enabled) {
        m_range.enabled = enabled;
        redraw();
        // The bounds go along because a row without a stored criterion gets one from this event.
        // With a value of 1000 and the default steps it would be stored as 900 to 1200.
        if (m_bloc)
            m_bloc->add(MatchRangeToggled{m_range.input, enabled, m_range.minimumText(), m_range.maximumText()});
    });
    // The band's colour is copied into its palette by redraw, so a theme change has to run it
    // again.
    followTheme(this, [this] { redraw(); });
    redraw();
}

QString MatchRangeRow::summaryText() const { return m_summary->text(); }

QString MatchRangeRow::labelText() const { return m_label->text(); }

// Steps the range before sending, so that the event carries the new bounds: for 1000, a lower step
// going from 10 to 20 sends 800 as the minimum. An unchecked row ignores the press.
void MatchRangeRow::stepped(bool lower)
{
    if (!m_range.enabled)
        return;
    if (lower)
        m_range.stepLower();
    else
        m_range.stepUpper();
    if (m_bloc)
        m_bloc->add(MatchPriceRangeChanged{m_range.input, m_range.minimumText(), m_range.maximumText()});
    redraw();
}

// Brings every changing part of the row in line with m_range. It is called after each change of
// the range, and the stepper buttons work only while the box is checked.
void MatchRangeRow::redraw()
{
    QPalette palette = m_band->palette();
    palette.setColor(QPalette::Window,
                     AppPalette::color(m_range.enabled ? PaletteSlot::highlight : PaletteSlot::fieldBackground));
    m_band->setPalette(palette);
    m_check->setValue(m_range.enabled);
    m_summary->setText(m_range.summary());
    m_lowerButton->setLabel(m_range.lowerLabel());
    m_upperButton->setLabel(m_range.upperLabel());
    m_lowerButton->setButtonEnabled(m_range.enabled);
    m_upperButton->setButtonEnabled(m_range.enabled);
}

// ---- chips

MatchChip::MatchChip(FormToggle chip, bool selected, QWidget *parent)
    : TapArea(parent), m_chip(std::move(chip)), m_selected(selected)
{
    setFixedHeight(kHeight);
    m_fade.setDuration(250);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setToolTip(m_chip.title.value_or(QString()));
}

// The section calls this for all its chips after each tap, so an unchanged chip must return early
// or it would fade again. The stop is needed because start does nothing on a running animation;
// after it the fade begins again from 0.
void MatchChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_fade.stop();
    m_fade.start();
}

// While the fade runs, mixes the other state's colour with the target by the animation's value: 0
// gives the old colour, 0.5 the middle, 1 the target. The last step therefore meets the resting
// colour without a jump.
QColor MatchChip::shownColor() const
{
    const QColor target = m_selected ? kSelectedChip : AppPalette::color(PaletteSlot::chipBackground);
    if (m_fade.state() != QAbstractAnimation::Running)
        return target;
    const QColor from = m_selected ? AppPalette::color(PaletteSlot::chipBackground) : kSelectedChip;
    const double t = m_fade.currentValue().toDouble();
    return QColor::fromRgbF(float(from.redF() + (target.redF() - from.redF()) * t),
                            float(from.greenF() + (target.greenF() - from.greenF()) * t),
                            float(from.blueF() + (target.blueF() - from.blueF()) * t));
}

QSize MatchChip::sizeHint() const { return QSize(80, kHeight); }

void MatchChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    // The radius is half of kHeight, which makes the ends round.
    path.addRoundedRect(pill, 17.5, 17.5);
    painter.fillPath(path, shownColor());
    QFont font = this->font();
    font.setFamily(u"IranBakhFarsi"_s);
    font.setPixelSize(13);
    // The title shrinks until it fits on one line.
    const QRectF box = pill.adjusted(5, 6, -5, -6);
    const QString title = m_chip.title.value_or(QString());
    // Tries sizes from 13 down to 7 pixels. A title still too wide at 7 is cut with an ellipsis
    // when it is drawn.
    while (font.pixelSize() > 7 && QFontMetricsF(font).horizontalAdvance(title) > box.width())
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.setPen(m_selected ? AppPalette::white() : AppPalette::color(PaletteSlot::text));
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(title, Qt::ElideRight, box.width()));
    TapArea::paintEvent(nullptr);
}

// ---- chip sections

MatchCriteriaSection::MatchCriteriaSection(QPointer<MatchingBloc> bloc, const MatchSectionSpec &shape, QWidget *parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_title(shape.title)
{
    // Rounds up: 7 chips give (7 + 2) / 3 = 3 rows, and no chips give 0. The divider is then 3 *
    // 45 = 135 high, 45 being a chip's 35 and the cell's margins of 5 above and below.
    m_state.rows = int((shape.chips.size() + kChipsPerRow - 1) / kChipsPerRow);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 5, 0, 0);
    auto *band = new QWidget(this);
    fillBackground(band, PaletteSlot::card);
    outer->addWidget(band);
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(10, 2, 10, 2);
    row->setSpacing(0);
    row->addWidget(new AppText(m_title, {.size = 15, .align = Qt::AlignCenter, .maxLines = 2}, band), 1);
    row->addSpacing(5);
    m_divider = new QWidget(band);
    m_divider->setFixedSize(2, kDividerPerRow * m_state.rows);
    fillBackground(m_divider, PaletteSlot::divider);
    row->addWidget(m_divider);
    row->addSpacing(5);
    auto *chips = new QWidget(band);
    auto *rows = new QVBoxLayout(chips);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Stands in for the criteria when the bloc is gone. It is a named local because the reference
    // below must stay valid through the chip loop.
    const std::vector<FilterCriterion> none;
    const std::vector<FilterCriterion> &criteria = m_bloc ? *m_bloc->state().criteria : none;
    QHBoxLayout *line = nullptr;
    for (std::size_t i = 0; i < shape.chips.size(); ++i) {
        if (i % kChipsPerRow == 0) {
            // The last row holds the rest, each chip an equal part of it.
            line = new QHBoxLayout;
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(0);
            rows->addLayout(line);
            m_rows.append(QList<MatchChip *>());
        }
        auto *cell = new QWidget(chips);
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(2, 5, 2, 5);
        // The selection is passed at construction and not through setSelected, so a rebuilt page
        // shows its chips without a fade.
        auto *chip = new MatchChip(shape.chips[i], matchChipSelected(criteria, shape.chips[i]), cell);
        cellLayout->addWidget(chip);
        line->addWidget(cell, 1);
        m_rows.last().append(chip);
        connect(chip, &TapArea::tapped, this, [this, chip] {
            if (m_bloc)
                m_bloc->add(MatchCriterionToggled{chip->chip(), !chip->isSelected()});
            // The chip does not flip itself; redraw reads the criteria again. This counts on the
            // bloc having handled the event inside add, as the chip handler publishes no state
            // that would redraw the chips later.
            redraw();
        });
    }
    row->addWidget(chips, 3);
    followTheme(this, [this] { update(); });
}

void MatchCriteriaSection::redraw()
{
    if (!m_bloc)
        return;
    const std::vector<FilterCriterion> &criteria = *m_bloc->state().criteria;
    for (const auto &row : m_rows)
        for (MatchChip *chip : row)
            chip->setSelected(matchChipSelected(criteria, chip->chip()));
}

} // namespace dv

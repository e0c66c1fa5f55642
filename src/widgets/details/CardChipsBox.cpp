/*
 * Turns a form card and a file's stored values into short texts and lays them out as chips in a
 * grid under a title. buildCardChipsBox joins the two halves: it takes the texts already on the
 * card, or has cardChipTexts work them out and stores them there, then hands them to the widget. A
 * card from hashtagCard brings its texts along and so skips that work. Because texts stay on the
 * card, a card used again for another file would show the first file's chips.
 */
#include "widgets/details/CardChipsBox.h"

#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "services/files/FileFormTexts.h"
#include "services/files/FileViewModel.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The content of the value is not looked at: whatever is not empty counts as set.
bool isSet(const FileViewModel &file, const FormToggle &toggle) { return !file.valueOfField(toggle).isEmpty(); }

// A whole number above zero, or none.
std::optional<qint64> positive(const QString &text)
{
    // The conversion clears ok for empty text, for non-numbers and on overflow, so these end as
    // none just like zero and negatives: " 12 " gives 12, while "0", "-3" and "2.5" give none.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value > 0 ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QStringList cardChipTexts(const FileViewModel &file, const FormCard &card)
{
    const qint64 trade = file.file().tradeType;
    QStringList chips;
    // A structure without a title for the trade would leave a blank chip.
    const auto add = [&chips](const QString &chip) {
        if (!chip.trimmed().isEmpty())
            chips.append(chip);
    };
    for (const FormToggle &toggle : card.toggles) {
        const QString group = toggle.parentKey.value_or(QString());
        // These options stand for names, not for stored fields, so they are added without asking
        // the file for a value, and their attached options and inputs are passed over.
        if (group == u"hashtag" || group == u"district") {
            add(formToggleTitleForTrade(toggle, trade));
            continue;
        }
        if (isSet(file, toggle))
            add(formToggleTitleForTrade(toggle, trade));
        // Sub-options and attached numbers are examined even when the toggle itself is not set, so
        // a set sub-option can appear without its parent.
        for (const FormToggle &sub : toggle.attachedToggles) {
            if (isSet(file, sub))
                add(formToggleTitleForTrade(sub, trade));
        }
        for (const FormInput &input : toggle.attachedInputs) {
            // The key test is a case-sensitive substring match; an input without a key reads as
            // empty text and is kept.
            if (input.parentKey == u"tenant" || input.key.value_or(QString()).contains(u"price"))
                continue;
            const QString value = file.valueOfField(input);
            if (!positive(value))
                continue;
            add(formInputTitleForTrade(input, trade) + u' '
                + (input.currency ? groupThousands(value.trimmed()) : value.trimmed()));
        }
    }
    if (const auto stepper = card.stepper.target()) {
        const QString value = file.valueOfField(*stepper);
        if (positive(value))
            add(formInputTitleForTrade(*stepper, trade) + u' ' + value);
    }
    return chips;
}

std::optional<FormCard> hashtagCard(const FileViewModel &file)
{
    const File &f = file.file();
    // The hashtags field decides whether there is a card, but the texts come from hashtagNames.
    // With hashtags and no names the card has neither toggles nor texts, and buildCardChipsBox
    // then returns null for it.
    if (!f.hashtags || f.hashtags->isEmpty())
        return std::nullopt;
    FormCard card;
    card.title = u"برچسب ها"_s;
    // The names are stored as one text: "a#,#,#,#b" gives "a" and "b". Skipping empty parts keeps
    // a trailing separator from adding a blank name.
    for (const QString &name : f.hashtagNames.value_or(QString()).split(u"#,#,#,#"_s, Qt::SkipEmptyParts)) {
        FormToggle toggle;
        toggle.parentKey = u"hashtag"_s;
        toggle.title = name;
        toggle.requestTitle = name;
        card.toggles.add(toggle);
        card.valueTexts.append(name);
    }
    return card;
}

CardChipsBox::CardChipsBox(const QString &title, const QStringList &chips, QColor boxColor, QColor titleColor,
                           QWidget *parent)
    : FilledBox(boxColor, 0, parent), m_title(title), m_chips(chips)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 8);
    column->setSpacing(4);
    column->addWidget(new AppText(title, {.color = titleColor, .size = 18, .bold = true, .align = Qt::AlignCenter},
                                  this));
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(0);
    // Equal stretch on all three columns keeps a chip at a third of the width even when its row is
    // not full.
    for (int c = 0; c < kColumns; ++c)
        grid->setColumnStretch(c, 1);
    for (int i = 0; i < chips.size(); ++i) {
        auto *cell = new QWidget(this);
        cell->setMinimumHeight(kRowHeight);
        auto *inner = new QVBoxLayout(cell);
        inner->setContentsMargins(0, 0, 0, 0);
        auto *chip = new FilledBox(isDarkMode() ? AppPalette::panel() : AppPalette::card(), kChipHeight / 2.0, cell);
        // A text of two lines makes its chip taller than the usual 35.
        chip->setMinimumHeight(kChipHeight);
        auto *line = new QVBoxLayout(chip);
        line->setContentsMargins(8, 2, 8, 2);
        auto *text = new AppText(chips[i], {.size = 16, .align = Qt::AlignCenter, .overflow = TextOverflow::ellipsis,
                                            .maxLines = 2},
                                 chip);
        line->addWidget(text);
        inner->addWidget(chip);
        // Chips fill row by row: index 4 lands in row 1, column 1, counted from zero.
        grid->addWidget(cell, i / kColumns, i % kColumns);
    }
    column->addLayout(grid);
}

CardChipsBox *buildCardChipsBox(const FileViewModel &file, FormCard &card, QColor boxColor, QColor titleColor,
                                QWidget *parent)
{
    // An empty list also means "not worked out yet", so a card that yields no text is evaluated
    // again on each call.
    if (card.valueTexts.isEmpty())
        card.valueTexts = cardChipTexts(file, card);
    // Callers must be ready for null and leave the section out.
    if (card.valueTexts.isEmpty())
        return nullptr;
    return new CardChipsBox(card.title.value_or(QString()), card.valueTexts, boxColor, titleColor, parent);
}

} // namespace dv

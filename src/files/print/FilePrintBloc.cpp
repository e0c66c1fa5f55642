/*
 * Gathers what one file's printed sheet shows and republishes it when an option changes. A load
 * request finds the file, fetches the form cards for its trade and property type, turns the first
 * card into the detail grid and the later ones into lines of text, and publishes all of it as one
 * new state. A settings change works on a copy of the current state and rebuilds the grid just
 * when the price option flips. The free functions hold the selection and row rules and touch no
 * state, so both handlers can share them.
 */
#include "files/print/FilePrintBloc.h"

#include "common/text/NumberTexts.h"
#include "repositories/FormCardRepository.h"
#include "repositories/ServiceLocator.h"
#include "services/files/FileFormTexts.h"

#include <QtCore/QFile>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

QString textOf(const std::optional<QString> &text) { return text.value_or(QString()); }

std::vector<qint64> idsOf(const std::vector<FormInput> &inputs)
{
    std::vector<qint64> ids;
    ids.reserve(inputs.size());
    for (const FormInput &input : inputs)
        ids.push_back(input.id);
    return ids;
}

// Compares the parts that reach the sheet: id, title and print lines, in order. The four-iterator
// std::equal also returns false when the lengths differ. Toggles and inputs of a card are left
// out, so a difference there counts only once it shows in valueTexts.
bool sameCards(const std::vector<FormCard> &a, const std::vector<FormCard> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FormCard &x, const FormCard &y) {
        return x.id == y.id && x.title == y.title && x.valueTexts == y.valueTexts;
    });
}

// Stands in for the whole rights object in the state comparison: no rights and rights without a
// user both give nullopt and so compare equal.
std::optional<qint64> userIdOf(const std::optional<AccessRights> &rights)
{
    if (!rights || !rights->user())
        return std::nullopt;
    return rights->user()->id;
}

// A positive whole number, as the attached inputs of a card must hold to be printed.
bool isPositiveWholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value > 0;
}

} // namespace

bool operator==(const FilePrintState &a, const FilePrintState &b)
{
    // Files are compared by the address of the File object, not by its contents, and a state
    // without a file differs from any state with one.
    const auto fileKey = [](const FilePrintState &s) {
        return s.file ? std::optional<const File *>(&s.file->file()) : std::nullopt;
    };
    return a.status == b.status && userIdOf(a.accessRights) == userIdOf(b.accessRights) && fileKey(a) == fileKey(b)
           && idsOf(a.detailInputs) == idsOf(b.detailInputs) && sameCards(a.cards, b.cards)
           && a.detailCount == b.detailCount && a.detailRowCount == b.detailRowCount
           && a.showDescription == b.showDescription && a.showOwnerInfo == b.showOwnerInfo
           && a.showPrices == b.showPrices && a.showAddress == b.showAddress
           && a.showContactInfo == b.showContactInfo && a.logo == b.logo;
}

// The archived codes sit eight above the live ones: 9 becomes 1 and 16 becomes 8, while 1 to 8
// pass through unchanged.
qint64 activeTradeCode(qint64 tradeType) { return tradeType > 8 ? tradeType - 8 : tradeType; }

std::vector<FormInput> printDetailInputs(const FormCard &firstCard, bool showPrices)
{
    static const QStringList kOwnBlockGroups{u"district"_s, u"customer"_s, u"guard"_s, u"code"_s};
    std::vector<FormInput> kept;
    for (const FormInput &input : firstCard.inputs) {
        // A missing group or key reads as an empty text, which matches none of the names below, so
        // such an input is kept. Form order is preserved, and the grid relies on it to fill its
        // cells.
        const QString group = textOf(input.parentKey);
        const QString key = textOf(input.key);
        if (kOwnBlockGroups.contains(group) || key == u"address" || key == u"city")
            continue;
        if (!showPrices && group == u"price")
            continue;
        kept.push_back(input);
    }
    return kept;
}

// Rounds the inputs beyond the first two up to rows of four: 6 inputs give (6 - 2 + 3) / 4 = 1
// row, 7 give 8 / 4 = 2. Two or fewer need no further row.
int printDetailRowCount(int detailCount) { return detailCount <= 2 ? 0 : (detailCount - 2 + 3) / 4; }

// Walks the toggles in form order and adds a title for each choice the file holds a value for,
// then the toggle's attached toggles and inputs in the same way. The result may be empty; onLoad
// then drops the card.
QStringList cardPrintLines(const FormCard &card, const FileViewModel &file)
{
    const qint64 trade = file.file().tradeType;
    QStringList lines;
    for (const FormToggle &toggle : card.toggles) {
        const QString group = textOf(toggle.parentKey);
        const QString title = formToggleTitleForTrade(toggle, trade);
        // Hashtags and districts name the card's subject: they print whatever the file holds.
        if (group == u"hashtag" || group == u"district") {
            lines.append(title);
            continue;
        }
        // Toggle keys are numbers, while detailValue looks values up by text; a toggle without a
        // key is looked up as "0".
        if (!file.detailValue(QString::number(toggle.key.value_or(0)), group).isEmpty())
            lines.append(title);
        for (const FormToggle &attached : toggle.attachedToggles) {
            if (!file.detailValue(QString::number(attached.key.value_or(0)), textOf(attached.parentKey)).isEmpty())
                lines.append(formToggleTitleForTrade(attached, trade));
        }
        for (const FormInput &input : toggle.attachedInputs) {
            const QString inputGroup = textOf(input.parentKey);
            const QString key = textOf(input.key);
            // Tenant details and prices are left out here whatever the options say, which is why
            // onSettings need not rebuild the cards when showPrices changes.
            if (inputGroup == u"tenant" || key.contains(u"price"))
                continue;
            const QString value = file.detailValue(key, inputGroup);
            // A value of "3" prints as the title followed by 3; an empty text, "0" or "2.5" prints
            // nothing.
            if (!isPositiveWholeNumber(value))
                continue;
            lines.append(formInputTitleForTrade(input, trade) + u' ' + (input.currency ? groupThousands(value) : value));
        }
    }
    return lines;
}

// m_files is built from m_services, since the parameter has already been moved from. That needs
// m_services to stay declared before m_files in the class. Without a token source of its own, the
// service uses the signed-in user's tokens from the hub.
FilePrintBloc::FilePrintBloc(FileDetailsServices services, QObject *parent)
    : Bloc(FilePrintState{}, u"file_print_page_"_s, parent)
    , m_services(std::move(services))
    , m_files(m_services.api, m_services.hub,
              m_services.tokens ? m_services.tokens : FileService::signedInUserTokens(m_services.hub))
{
    on(&FilePrintBloc::onLoad);
    on(&FilePrintBloc::onSettings);
}

std::vector<FormCard> FilePrintBloc::cardsOf(const FileViewModel &file) const
{
    return ServiceLocator::get<FormCardRepository>(m_services.hub)
        ->cardsForTrade(file.file().tradeType, file.file().propertyType);
}

// An empty id, an unknown file or a missing form returns before anything is published, so on a
// first load the status stays open and the page keeps its empty view.
QCoro::Task<> FilePrintBloc::onLoad(FilePrintLoadRequested event)
{
    std::optional<FileViewModel> file =
        event.fileId.isEmpty() ? std::nullopt : m_files.findFileViewModel(event.fileId);
    if (!file)
        co_return;
    std::vector<FormCard> cards = cardsOf(*file);
    // Without a form structure there is nothing to lay out: the page stays empty.
    if (cards.empty())
        co_return;

    // Starting from the current state keeps options that were set before the load; showPrices
    // already decides the grid here.
    FilePrintState next = state();
    next.detailInputs = printDetailInputs(cards.front(), next.showPrices);
    next.detailCount = int(next.detailInputs.size());
    next.detailRowCount = printDetailRowCount(next.detailCount);
    next.cards.clear();
    // Card 0 has become the detail grid, so the text cards start at 1. Cards without a line are
    // dropped, which lets the layout treat the last one in the list as the last one drawn.
    for (std::size_t i = 1; i < cards.size(); ++i) {
        cards[i].valueTexts = cardPrintLines(cards[i], *file);
        if (!cards[i].valueTexts.isEmpty())
            next.cards.push_back(std::move(cards[i]));
    }
    QFile logo(kLogoAsset.toString());
    next.logo = logo.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(logo.readAll()) : std::nullopt;
    next.status = PrintStatus::normal;
    next.accessRights = AccessRights::ofCurrentUser(m_services.hub);
    // The file is moved last, because the card lines above still read from it.
    next.file = std::move(file);
    publish(std::move(next));
    co_return;
}

// Options arriving before a file is loaded are just stored, and onLoad applies them later.
QCoro::Task<> FilePrintBloc::onSettings(PrintSettingsChanged event)
{
    FilePrintState next = state();
    // Compared before next.showPrices is overwritten below. The grid inputs and both counts must
    // change together, as the layout derives its rows from them.
    if (event.showPrices != next.showPrices && next.file) {
        const std::vector<FormCard> cards = cardsOf(*next.file);
        next.detailInputs = cards.empty() ? std::vector<FormInput>() : printDetailInputs(cards.front(), event.showPrices);
        next.detailCount = int(next.detailInputs.size());
        next.detailRowCount = printDetailRowCount(next.detailCount);
    }
    next.showDescription = event.showDescription;
    next.showOwnerInfo = event.showOwnerInfo;
    next.showPrices = event.showPrices;
    next.showAddress = event.showAddress;
    next.showContactInfo = event.showContactInfo;
    publish(std::move(next));
    co_return;
}

} // namespace dv

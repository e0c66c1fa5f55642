/*
 * Works out the texts a file form shows: an input's value, the way that value is displayed, and
 * the titles of inputs and toggles for a trade type. The functions keep no state, and values that
 * are missing come out as empty text.
 */
#include "services/files/FileFormTexts.h"

#include "common/text/NumberTexts.h"
#include "services/files/FileViewModel.h"
#include "store/entities/District.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"
#include "store/entities/TradeTypes.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

QString fileFormInputText(const FileViewModel *file, const std::vector<District> &chosenDistricts,
                          const FormInput &input)
{
    // Answered before the file is tested, because the title comes from the chosen districts and
    // can be shown without a file. Only the first of them is used.
    if (input.parentKey == u"district")
        return chosenDistricts.empty() ? QString() : chosenDistricts.front().title.value_or(QString());
    if (!file)
        return QString();
    if (input.key == u"city")
        return file->cityTitle();
    return file->valueOfInput(input);
}

QString formInputFieldText(const QString &value, const FormInput &input)
{
    // The due date is held as milliseconds in text; text that is no whole number shows as empty,
    // not as a date.
    if (input.parentKey == u"tenant" && input.key == u"due_date") {
        bool ok = false;
        const qint64 millis = value.toLongLong(&ok, 10);
        return ok ? formatJalaliDate(millis) : QString();
    }
    if (input.currency)
        return groupThousands(value);
    return value;
}

QString formInputTitleForTrade(const FormInput &input, qint64 tradeType)
{
    const qint64 live = liveTradeType(tradeType);
    // For the live types 2 and 6 the price inputs get fixed titles: "price_1" under 6 takes the
    // second wording, while "price_3" matches none of them and falls through to the input's own
    // title.
    if (input.parentKey == u"price" && (live == 2 || live == 6)) {
        if (input.key == u"price_1")
            return live == 2 ? u"مبلغ رهن"_s : u"سقف مبلغ رهن"_s;
        if (input.key == u"price_2")
            return live == 2 ? u"مبلغ اجاره"_s : u"سقف مبلغ اجاره"_s;
        if (input.key == u"total_price")
            return u"اجاره کل"_s;
    }
    if (live == 7 && input.key == u"price_2")
        return u"سقف مبلغ مشارکت"_s;
    // Live types up to 4 take the plain title and higher ones the request title, so 3 reads title
    // and 5 reads requestTitle.
    return (live <= 4 ? input.title : input.requestTitle).value_or(QString());
}

QString formToggleTitleForTrade(const FormToggle &toggle, qint64 tradeType)
{
    return (isRequestTrade(tradeType) ? toggle.requestTitle : toggle.title).value_or(QString());
}

} // namespace dv

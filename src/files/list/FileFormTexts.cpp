/*
 * Picks the raw text of a form input from the chosen districts or the file, and separately formats
 * such a value for its field.
 */
#include "files/list/FileFormTexts.h"

#include "common/text/NumberTexts.h"
#include "files/list/FileViewModel.h"
#include "store/entities/District.h"
#include "store/entities/FormInput.h"

namespace dv {

QString fileFormInputText(const FileViewModel *file, const std::vector<District> &chosenDistricts,
                          const FormInput &input)
{
    // Comes before the null check, so a district shows even without a file.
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
    // Milliseconds that do not parse as a base-10 integer give an empty field.
    if (input.parentKey == u"tenant" && input.key == u"due_date") {
        bool ok = false;
        const qint64 millis = value.toLongLong(&ok, 10);
        return ok ? formatJalaliDate(millis) : QString();
    }
    if (input.currency)
        return groupThousands(value);
    return value;
}

} // namespace dv

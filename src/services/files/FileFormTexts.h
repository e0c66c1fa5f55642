#pragma once

#include <QtCore/QString>

#include <vector>

namespace dv {

class FileViewModel;
struct District;
struct FormInput;
struct FormToggle;

// The value that an input of the file form starts with: the first chosen district for
// the district input, the file's city for the city input, else the file's own value.
// Without a file (a form still loading) every input but the districts is "".
QString fileFormInputText(const FileViewModel *file, const std::vector<District> &chosenDistricts,
                          const FormInput &input);

// The text an input's field shows for its value: the tenant's vacate date as a Jalali
// date ("" when the value is no number), a price grouped by thousands, else the value.
QString formInputFieldText(const QString &value, const FormInput &input);

// The label of an input for a trade code (an archived code counts as its live one): the
// prices of rent files and rent requests and a partnership request's ceiling (its
// "price_2" in whichever group) have labels of their own; otherwise the title for offers,
// the request title for requests.
// "" when the chosen text is missing.
QString formInputTitleForTrade(const FormInput &input, qint64 tradeType);
// The title of a toggle for a trade code: the request title for requests, else the title.
QString formToggleTitleForTrade(const FormToggle &toggle, qint64 tradeType);

} // namespace dv

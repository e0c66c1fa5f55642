#include "repositories/FormCardRepository.h"

namespace dv {

std::optional<FormInput> FormCardRepository::findInput(const QString &key, const QString &parentKey) const
{
    return box<FormInput>()
        .query(FormInput_::key.equals(key) & FormInput_::parentKey.equals(parentKey))
        .build()
        .findFirst();
}

std::optional<FormToggle> FormCardRepository::findToggle(qint64 key, const QString &parentKey) const
{
    return box<FormToggle>()
        .query(FormToggle_::key.equals(key) & FormToggle_::parentKey.equals(parentKey))
        .build()
        .findFirst();
}

} // namespace dv

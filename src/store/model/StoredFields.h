#pragma once

// Getters and setters for the properties kept in memory in another form than on disk.

#include "store/entities/StoredEnum.h"

#include <QtCore/QString>

#include <optional>

namespace dv::model {

// An enumeration member, stored as its code.
template <class T, class E>
auto enumCode(std::optional<E> T::*member)
{
    return [member](const T &object) { return dbCodeOf(object.*member); };
}

template <class T, class E>
auto setEnumCode(std::optional<E> T::*member)
{
    return [member](T &object, std::optional<qint64> code) { object.*member = valueOfDbCode<E>(code); };
}

// A secret member, stored sealed with the installation's token key; one that cannot be
// unsealed reads as null.
std::optional<QString> sealText(const std::optional<QString> &plain);
std::optional<QString> unsealText(const std::optional<QString> &sealed, const char *what);

template <class T>
auto sealed(std::optional<QString> T::*member)
{
    return [member](const T &object) { return sealText(object.*member); };
}

template <class T>
auto unseal(std::optional<QString> T::*member, const char *what)
{
    return [member, what](T &object, std::optional<QString> stored) { object.*member = unsealText(stored, what); };
}

} // namespace dv::model

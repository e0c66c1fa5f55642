#pragma once

#include <QtCore/QString>

#include <optional>

namespace dv {

// The contact channels of one user.
struct PersonalInfo {
    qint64 id = 0;
    std::optional<QString> email;
    std::optional<QString> site;
    std::optional<QString> address;
    std::optional<QString> mobile1;
    std::optional<QString> mobile2;
    std::optional<QString> phone1;
    std::optional<QString> phone2;
    std::optional<QString> telegram;
    std::optional<QString> instagram;
    std::optional<QString> whatsapp;
};

} // namespace dv

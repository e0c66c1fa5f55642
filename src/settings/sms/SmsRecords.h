#pragma once

#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <optional>
#include <vector>

namespace dv {

// The SMS panel's records as the server sends them. A missing key, a null or a value of
// another type reads as none; a number read into an integer keeps its whole part. Each
// writes itself back with its keys in the same order, leaving out what it does not hold.
//
// The token and the password are the provider account's secrets: they live in these
// records and the settings form only, and no record is ever printed or stored.
struct SmsProvider {
    std::optional<qint64> id;
    std::optional<QString> type; // "tokenBased" for a provider reached with an API key
    std::optional<QString> name;

    static constexpr QStringView kTokenBased = u"tokenBased";
    bool isTokenBased() const { return type == kTokenBased; }

    static SmsProvider fromJson(const boost::json::object &record);
    boost::json::object toJson() const;
    bool operator==(const SmsProvider &) const = default;
};

struct SmsProviderConfig {
    std::optional<qint64> provider;
    std::optional<QString> token;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> sender;
    std::optional<qint64> updatedAt; // only ever compared with other configurations

    static SmsProviderConfig fromJson(const boost::json::object &record);
    boost::json::object toJson() const;
    bool operator==(const SmsProviderConfig &) const = default;
};

struct SmsTemplate {
    // Below 10 (or none) the server's default templates, 10 the agent's own.
    static constexpr qint64 kPersonalType = 10;

    std::optional<QString> id;
    std::optional<QString> subject;
    std::optional<QString> content; // placeholders written as "[key]"
    std::optional<qint64> type;

    bool isDefault() const { return !type || *type < kPersonalType; }
    bool isPersonal() const { return type == kPersonalType; }

    static SmsTemplate fromJson(const boost::json::object &record);
    boost::json::object toJson() const;
    bool operator==(const SmsTemplate &) const = default;
};

// The agent's SMS document: every answer of the panel's calls but the provider list.
struct SmsPanelConfig {
    QString id;
    std::optional<QString> userRef;
    std::optional<std::vector<SmsProviderConfig>> configs;
    std::optional<std::vector<SmsTemplate>> templates;

    static SmsPanelConfig fromJson(const boost::json::object &record);
    boost::json::object toJson() const;
    bool operator==(const SmsPanelConfig &) const = default;
};

// The configuration in use: the greatest updatedAt (none counts as 0), the last of equals;
// none for an empty list.
std::optional<SmsProviderConfig> activeConfig(const std::vector<SmsProviderConfig> &configs);

// What the page shows of the active configuration over a provider list.
struct ActivePanel {
    static constexpr QStringView kNoPanelText = u"در حال حاضر پنل فعالی وجود ندارد!";
    QString name;         // the matching provider's name; empty when none matches or it has none
    qint64 providerId = -1; // the configuration's provider, -1 without one
};
ActivePanel activePanelOf(const std::vector<SmsProviderConfig> &configs, const std::vector<SmsProvider> &providers);

} // namespace dv

#pragma once

#include <QtCore/QString>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace dv {

// The server's account records as the client reads and writes them. Reading: a missing
// key and null are both absent; integers take any JSON number, truncated toward zero;
// any other type mismatch is a JsonTypeError that fails the whole record. Writing gives
// every key in the server's order, null for what is absent.

// A record held by value inside another of its own kind (an account's agency account).
// Copies share the immutable inside; equality compares the contents.
template <class T>
class Nested {
public:
    Nested() = default;
    Nested(T value) : m_value(std::make_shared<const T>(std::move(value))) {}
    explicit operator bool() const { return m_value != nullptr; }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    friend bool operator==(const Nested &a, const Nested &b)
    {
        if (!a.m_value || !b.m_value)
            return !a.m_value && !b.m_value;
        return *a.m_value == *b.m_value;
    }

private:
    std::shared_ptr<const T> m_value;
};

struct AccountPoint {
    std::optional<double> lat;
    std::optional<double> lng;
    bool operator==(const AccountPoint &) const = default;
};

struct AccountInfo {
    std::optional<QString> email, site, address, mobile1, mobile2, phone1, phone2, telegram, instagram, whatsapp;
    bool operator==(const AccountInfo &) const = default;
};

struct AccountStatus {
    std::optional<qint64> type;
    std::optional<QString> text;
    bool operator==(const AccountStatus &) const = default;
};

struct AccountSetting {
    std::optional<QString> form;
    std::optional<qint64> rentRate;
    bool operator==(const AccountSetting &) const = default;
};

struct AccountDates {
    std::optional<qint64> create, edit, colleague;
    bool operator==(const AccountDates &) const = default;
};

// One installation an account is signed in on.
struct AccountDevice {
    std::optional<QString> id, app, model, os, ip, token, currentVersion;
    std::optional<qint64> lastSeen;
    std::optional<QString> notificationToken;
    std::optional<qint64> platform;
    bool operator==(const AccountDevice &) const = default;
};

struct Account {
    QString id;
    std::optional<qint64> localId;
    std::optional<QString> profileImage;
    QString mobile;
    std::optional<QString> cityRef, provinceRef, nameFamily, businessName, unionCode;
    std::optional<AccountPoint> map;
    std::optional<AccountInfo> info;
    std::optional<QString> desc;
    std::optional<std::vector<AccountDevice>> device;
    std::optional<qint64> type;
    Nested<Account> userRef;
    std::optional<AccountStatus> status;
    std::optional<qint64> countryCode;
    std::optional<AccountSetting> setting;
    std::optional<qint64> access;
    std::optional<bool> offline;
    std::optional<AccountDates> date;
    std::optional<std::vector<qint64>> reset;
    std::optional<bool> loginPopup;
    std::optional<QString> nationalCode;
    std::optional<qint64> emailVerified;

    static Account fromJson(const boost::json::object &object);
    boost::json::object toJson() const;
    bool operator==(const Account &) const = default;
};

// A person's membership of an agency: the person's own account and the agency's.
struct AgentLink {
    std::optional<qint64> type;
    std::optional<qint64> access;
    std::optional<AccountStatus> status;
    std::optional<AccountDates> date;
    std::optional<bool> checked;
    Nested<Account> agentRef;
    Nested<Account> userRef;
    std::optional<std::vector<AccountDevice>> device;
    std::optional<std::vector<qint64>> reset;

    static AgentLink fromJson(const boost::json::object &object);
    boost::json::object toJson() const;
    bool operator==(const AgentLink &) const = default;
};

// What "auth/verify-code" offers for a mobile number: its own account and its agencies.
struct AccountBundle {
    std::optional<Account> account;
    std::optional<std::vector<AgentLink>> agent;
    bool operator==(const AccountBundle &) const = default;
};

// What "account/mine" lists for the signed-in mobile numbers.
struct AccountList {
    std::optional<std::vector<Account>> account;
    std::optional<std::vector<AgentLink>> agent;
    bool operator==(const AccountList &) const = default;
};

// The reply wrappers read only the envelope's data and write {data}.
struct CodeRequestReply {
    std::optional<bool> data;
    static CodeRequestReply fromJson(const boost::json::object &envelope);
    boost::json::object toJson() const;
};

struct AccountBundleReply {
    std::optional<AccountBundle> data;
    static AccountBundleReply fromJson(const boost::json::object &envelope);
    boost::json::object toJson() const;
};

struct AccountListReply {
    std::optional<AccountList> data;
    static AccountListReply fromJson(const boost::json::object &envelope);
    boost::json::object toJson() const;
};

// The data of an "auth/login" answer, kept as plain JSON for the store's account reader.
struct LoginAnswer {
    boost::json::object account;
    std::optional<boost::json::object> agent;
    QString refreshToken;
    QString accessToken;

    // Raises JsonTypeError unless the data reads whole: the account in the account
    // format, the agent an object or absent, both tokens texts.
    static LoginAnswer fromJson(const boost::json::object &data);

    // The account as the store keeps it: for a membership (an agent with an id) the
    // agency, devices, resets, rights, role, dates and status come from the agent.
    boost::json::object accountWithAgentOverride() const;
    // Whether the answer is the account that was chosen: the owner userId, or the
    // person agentId inside the agency userId.
    bool isAccountChosen(const QString &userId, const std::optional<QString> &agentId) const;
};

} // namespace dv

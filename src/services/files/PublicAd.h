#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <optional>
#include <vector>

namespace dv {

// The readers below raise JsonTypeError (server/JsonFields.h) for a record that lacks a
// required key or holds a value of another type: a broken record is refused whole.

// A district of the server's public list of one city, apart from the agency's own.
struct PublicDistrict {
    QString id;      // "_id"
    QString cityRef; // "city_ref": the city's server id
    QString title;
    qint64 status = 0;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    static PublicDistrict fromJson(const boost::json::object &record);
    boost::json::object toJson() const;
    bool operator==(const PublicDistrict &) const = default;
};

// The answer of the list call: "data" holds the districts in server order; none when absent.
struct PublicDistrictList {
    std::optional<std::vector<PublicDistrict>> data;

    static PublicDistrictList fromJson(const boost::json::object &envelope);
    boost::json::object toJson() const;
};

// The one writer of the wrappers that hold a single value: {"data": value}.
boost::json::object dataEnvelopeToJson(boost::json::value value);

// The point of an advertisement on the map; a plain value, never stored locally.
struct PublicMapPoint {
    std::optional<double> lat;
    std::optional<double> lng;

    static PublicMapPoint fromJson(const boost::json::object &record);
    boost::json::object toJson() const;
    bool operator==(const PublicMapPoint &) const = default;
};

// What the public sees of a file besides its own data.
struct PublicAd {
    std::optional<QString> description;        // "public_description"
    std::optional<PublicMapPoint> map;          // "public_map"
    std::optional<PublicDistrict> district;     // "public_district"
    std::optional<QStringList> media;           // "public_media": picture addresses

    static PublicAd fromJson(const boost::json::object &record);
    boost::json::object toJson() const;
};

// The agent's channel as the server sends it ("data" of GET "channel/").
struct AgentChannel {
    QString userRef; // "user_ref"
    QString id;      // "_id"
    QString title;
    QString image;
    QString link; // the channel's name in its public address
    QString description;
    qint64 permission = 0;
    std::optional<QStringList> agents;

    static AgentChannel fromJson(const boost::json::object &record);
    boost::json::object toJson() const;
};

// The optional parts of an advertisement as the client sends them: each key only when it
// has a value, never as null.
struct PublicAdChange {
    QString description;
    QString districtId;
    std::optional<PublicMapPoint> map;
    QStringList media;

    void writeTo(boost::json::object &body) const;
};

class ApiClient;

// A broken record in an answer that came: the call counts as failed, and the user hears
// of it as of any other failed call.
void reportBrokenAnswer(ApiClient &client, const char *why);

// The reader's record, or none (told to the user) when the reader finds it broken.
template <class Read>
auto readAnswerOrReport(ApiClient &client, Read read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const std::exception &error) {
        reportBrokenAnswer(client, error.what());
        return std::nullopt;
    }
}

// The number of a record's key read as an integer: any JSON number, a real truncated.
qint64 truncatedNumber(const boost::json::object &record, std::string_view key);

} // namespace dv

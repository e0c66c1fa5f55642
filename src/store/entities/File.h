#pragma once

#include "store/entities/Enumerations.h"

#include "objectdb/ToMany.h"
#include "objectdb/ToOne.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace dv {

struct City;
struct Contact;
struct FileInfo;
struct FileMeter;
struct FileNote;
struct Location;
struct Tenant;
struct User;
struct Visit;

// One property file: an offer or an applicant's request.
struct File {
    qint64 id = 0;
    ToOne<User> user;
    ToOne<User> agent;
    std::optional<QString> serverId;
    qint64 tradeType = 0;
    qint64 propertyType = 0;
    // Milliseconds since the epoch.
    qint64 date = 0;
    qint64 editDate = 0;
    std::optional<qint64> createDate;
    qint64 viewCount = 0;
    bool isPrivate = false;
    bool draft = false;
    bool recycleBin = false;
    qint64 label = 0;
    std::optional<QStringList> pin;
    std::optional<QStringList> notSeen;
    std::optional<QStringList> documents;
    ToOne<Contact> customer;
    ToOne<Contact> guard;
    ToOne<Location> location;
    std::optional<QStringList> hashtags;
    std::optional<QStringList> districts;
    // Each title followed by the separator "#,#,#,#", in the order of the id lists.
    std::optional<QString> districtNames;
    std::optional<QString> hashtagNames;
    qint64 autoCode = 0;
    std::optional<QString> manualCode;
    std::optional<QString> description;
    std::optional<QString> address;
    std::optional<QString> cover;
    std::optional<double> area;
    std::optional<double> home;
    std::optional<qint64> price1;
    std::optional<qint64> price2;
    std::optional<qint64> price3;
    std::optional<qint64> price4;
    std::optional<qint64> loan;
    std::optional<qint64> room;
    std::optional<QString> customerName;
    std::optional<QString> customerMobile;
    ToOne<FileInfo> info;
    ToOne<FileMeter> meter;
    ToOne<Tenant> tenant;
    ToOne<Visit> visit;
    ToOne<City> city;
    std::optional<QStringList> toggles;
    std::optional<AdStatus> adStatus;
    // Of rent files only: price2 plus 3 % of price1.
    std::optional<qint64> totalPrice;
    ToMany<FileNote> notes;

    // Never stored: answers to "has this option" and the matching count, kept while the
    // object lives.
    QHash<QString, bool> toggleCache;
    std::optional<qint64> matchCount;

    std::optional<qint64> dbAdStatus() const { return dbCodeOf(adStatus); }
    void setDbAdStatus(std::optional<qint64> code) { adStatus = valueOfDbCode<AdStatus>(code); }

    // The same server record: both server ids equal and not empty. A file without a server
    // id is the same as no file, itself included, which is why this is not operator==.
    bool isSameServerFile(const File &other) const
    {
        return serverId && other.serverId && !serverId->isEmpty() && *serverId == *other.serverId;
    }
};

// Query property handles.
struct File_ {
    static constexpr IntegerProperty<File> id{1};
    static constexpr ToOneProperty<File, User> userId{2};
    static constexpr ToOneProperty<File, User> agentId{3};
    static constexpr StringProperty<File> serverId{4};
    static constexpr IntegerProperty<File> tradeType{5};
    static constexpr IntegerProperty<File> propertyType{6};
    static constexpr IntegerProperty<File> date{7};
    static constexpr IntegerProperty<File> editDate{8};
    static constexpr BoolProperty<File> isPrivate{11};
    static constexpr BoolProperty<File> draft{12};
    static constexpr BoolProperty<File> recycleBin{13};
    static constexpr IntegerProperty<File> label{14};
    static constexpr StringListProperty<File> pin{15};
    static constexpr StringListProperty<File> notSeen{16};
    static constexpr ToOneProperty<File, Contact> customerId{18};
    static constexpr ToOneProperty<File, Contact> guardId{19};
    static constexpr ToOneProperty<File, Location> locationId{20};
    static constexpr StringListProperty<File> hashtags{21};
    static constexpr StringListProperty<File> districts{22};
    static constexpr StringProperty<File> districtNames{23};
    static constexpr StringProperty<File> hashtagNames{24};
    static constexpr IntegerProperty<File> autoCode{25};
    static constexpr StringProperty<File> manualCode{26};
    static constexpr StringProperty<File> description{27};
    static constexpr StringProperty<File> address{28};
    static constexpr DoubleProperty<File> area{30};
    static constexpr DoubleProperty<File> home{31};
    static constexpr IntegerProperty<File> price1{32};
    static constexpr IntegerProperty<File> price2{33};
    static constexpr IntegerProperty<File> room{37};
    static constexpr StringProperty<File> customerName{38};
    static constexpr StringProperty<File> customerMobile{39};
    static constexpr ToOneProperty<File, FileInfo> infoId{40};
    static constexpr ToOneProperty<File, City> cityId{44};
    static constexpr StringListProperty<File> toggles{45};
    static constexpr IntegerProperty<File> dbAdStatus{46};
    static constexpr IntegerProperty<File> totalPrice{47};
};

} // namespace dv

#pragma once

// The agency of the file benchmarks: 100 000 property files with the fields a real file has,
// and the same files in SQLite with the indexes ours keeps. bench_files and bench_binder_load
// measure their cases on it.

#include "SqliteValues.h"

#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "store/LocalStore.h"
#include "store/entities/File.h"
#include "store/entities/User.h"

#include <sqlite3.h>

#include <array>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace dv::filebench {

inline sqlite3 *g_sqlite = nullptr;
inline ObjectId g_account = 0;

inline const std::array<const char *, 24> kDistricts{
    "سعادت‌آباد", "ونک",       "پونک",   "تهرانپارس", "نیاوران", "شهرک غرب", "جردن",   "یوسف‌آباد",
    "پاسداران",  "ستارخان",    "جنت‌آباد", "نارمک",     "اکباتان", "امیرآباد", "قیطریه", "زعفرانیه",
    "الهیه",     "شهرآرا",     "گیشا",    "مرزداران",  "تجریش",  "فرمانیه",  "اقدسیه", "ولنجک",
};
inline const std::array<const char *, 8> kNames{"علی رضایی",  "مریم احمدی", "حسین کریمی", "زهرا موسوی",
                                         "رضا محمدی", "سارا کریمی", "امید صالحی", "نسرین فرهادی"};
inline const std::array<const char *, 6> kStreets{"خیابان سرو غربی", "بلوار فرحزادی", "خیابان ولیعصر",
                                           "کوچه بهار", "بلوار دریا", "خیابان گلستان"};

inline QString districtId(int index) { return QStringLiteral("d-%1").arg(index, 2, 10, QLatin1Char('0')); }

// Files as they come from an agency: mostly sale and rent offers and requests, flats first.
inline std::vector<File> makeFiles(int count)
{
    std::mt19937_64 random(42);
    const auto pick = [&](qint64 below) { return qint64(random() % quint64(below)); };
    const qint64 now = 1735000000000;
    std::vector<File> files(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        File &file = files[std::size_t(i)];
        file.serverId = QStringLiteral("65f%1").arg(i, 21, 16, QLatin1Char('0'));
        const qint64 tradeRoll = pick(100);
        file.tradeType = tradeRoll < 35 ? 1 : tradeRoll < 60 ? 2 : tradeRoll < 70 ? 5 : tradeRoll < 80 ? 6
                         : tradeRoll < 85 ? 3 : tradeRoll < 90 ? 4 : 9 + pick(8);
        const qint64 propertyRoll = pick(100);
        file.propertyType = propertyRoll < 55 ? 1 : propertyRoll < 70 ? 2 : propertyRoll < 80 ? 3 : 4 + pick(3);
        file.user.setTargetId(g_account);
        file.date = now - pick(3LL * 365 * 86400000);
        file.editDate = file.date + pick(30LL * 86400000);
        file.createDate = file.date;
        file.viewCount = pick(400);
        file.isPrivate = pick(100) < 5;
        file.draft = pick(100) < 1;
        file.recycleBin = pick(100) < 3;
        file.label = pick(7);
        file.autoCode = 1000 + i;
        const int first = int(pick(qint64(kDistricts.size())));
        file.districts = QStringList{districtId(first)};
        file.districtNames = QString::fromUtf8(kDistricts[std::size_t(first)]) + QStringLiteral("#,#,#,#");
        if (pick(4) == 0) {
            const int second = int(pick(qint64(kDistricts.size())));
            file.districts->append(districtId(second));
            *file.districtNames += QString::fromUtf8(kDistricts[std::size_t(second)]) + QStringLiteral("#,#,#,#");
        }
        const bool rent = file.tradeType == 2 || file.tradeType == 6 || file.tradeType == 10 || file.tradeType == 14;
        if (rent) {
            file.price1 = (50 + pick(3000)) * 1000000;
            file.price2 = (5 + pick(150)) * 1000000;
            file.totalPrice = qint64(double(*file.price1) * 0.03 + double(*file.price2));
        } else {
            file.price1 = (2 + pick(60)) * 1000000000;
            file.price2 = *file.price1 / (60 + pick(200));
        }
        file.area = double(40 + pick(360));
        file.home = *file.area * 0.9;
        file.room = pick(6);
        file.address = QString::fromUtf8(kStreets[std::size_t(pick(qint64(kStreets.size())))])
                       + QStringLiteral("، پلاک %1").arg(1 + pick(200));
        file.description = QStringLiteral("آپارتمان %1 متری، %2 خواب، نورگیر و بازسازی شده").arg(*file.area).arg(*file.room);
        file.customerName = QString::fromUtf8(kNames[std::size_t(pick(qint64(kNames.size())))]);
        file.customerMobile = QStringLiteral("0912%1").arg(pick(10000000), 7, 10, QLatin1Char('0'));
        file.toggles = QStringList{QStringLiteral("joints.%1").arg(250 + pick(10)), QStringLiteral("parking.%1").arg(pick(3)),
                                   QStringLiteral("condition.%1").arg(700 + pick(5))};
        file.notSeen = QStringList();
        file.adStatus = AdStatus::unpublished;
    }
    return files;
}

// ---- SQLite

inline void check(int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(g_sqlite));
}

inline void exec(const char *sql) { check(sqlite3_exec(g_sqlite, sql, nullptr, nullptr, nullptr), sql); }

inline sqlite3_stmt *prepare(const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(g_sqlite, sql, -1, &statement, nullptr), sql);
    return statement;
}

// Lists are stored as "|a|b|" so that an element is found as "|a|".
inline QByteArray listText(const std::optional<QStringList> &list)
{
    if (!list)
        return {};
    return (QLatin1Char('|') + list->join(QLatin1Char('|')) + QLatin1Char('|')).toUtf8();
}

inline constexpr const char *kColumns =
    "serverId, userId, agentId, tradeType, propertyType, date, editDate, createDate, viewCount, isPrivate, draft, "
    "recycleBin, label, pin, notSeen, documents, districts, districtNames, hashtagNames, autoCode, manualCode, "
    "description, address, cover, area, home, price1, price2, price3, price4, loan, room, customerName, "
    "customerMobile, toggles, adStatus, totalPrice";

inline void openSqlite(const QString &path)
{
    check(sqlite3_open(path.toUtf8().constData(), &g_sqlite), "open");
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE files (id INTEGER PRIMARY KEY, serverId TEXT UNIQUE, userId INTEGER, agentId INTEGER, "
         "tradeType INTEGER, propertyType INTEGER, date INTEGER, editDate INTEGER, createDate INTEGER, "
         "viewCount INTEGER, isPrivate INTEGER, draft INTEGER, recycleBin INTEGER, label INTEGER, pin TEXT, "
         "notSeen TEXT, documents TEXT, districts TEXT, districtNames TEXT, hashtagNames TEXT, autoCode INTEGER, "
         "manualCode TEXT, description TEXT, address TEXT, cover TEXT, area REAL, home REAL, price1 INTEGER, "
         "price2 INTEGER, price3 INTEGER, price4 INTEGER, loan INTEGER, room INTEGER, customerName TEXT, "
         "customerMobile TEXT, toggles TEXT, adStatus INTEGER, totalPrice INTEGER)");
    exec("CREATE INDEX files_tradeType ON files(tradeType)");
    exec("CREATE INDEX files_propertyType ON files(propertyType)");
    exec("CREATE INDEX files_userId ON files(userId)");
    exec("CREATE INDEX files_agentId ON files(agentId)");
    // The order indexes ours keeps: the sort fields of the file lists.
    for (const char *column : {"editDate", "date", "autoCode", "home", "area", "room", "price2", "price1"}) {
        const std::string sql = std::string("CREATE INDEX files_") + column + " ON files(" + column + ")";
        exec(sql.c_str());
    }
}

inline void insertSqlite(const std::vector<File> &files)
{
    const QByteArray sql = QByteArray("INSERT INTO files (id, ") + kColumns
                           + ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    sqlite3_stmt *insert = prepare(sql.constData());
    exec("BEGIN");
    for (const File &file : files) {
        int n = 1;
        sqlite3_bind_int64(insert, n++, file.id);
        bindText(insert, n++, file.serverId);
        sqlite3_bind_int64(insert, n++, file.user.targetId());
        sqlite3_bind_int64(insert, n++, file.agent.targetId());
        sqlite3_bind_int64(insert, n++, file.tradeType);
        sqlite3_bind_int64(insert, n++, file.propertyType);
        sqlite3_bind_int64(insert, n++, file.date);
        sqlite3_bind_int64(insert, n++, file.editDate);
        bindOptional(insert, n++, file.createDate);
        sqlite3_bind_int64(insert, n++, file.viewCount);
        sqlite3_bind_int(insert, n++, file.isPrivate);
        sqlite3_bind_int(insert, n++, file.draft);
        sqlite3_bind_int(insert, n++, file.recycleBin);
        sqlite3_bind_int64(insert, n++, file.label);
        for (const auto *list : {&file.pin, &file.notSeen, &file.documents, &file.districts}) {
            const QByteArray bytes = listText(*list);
            if (*list)
                sqlite3_bind_text(insert, n++, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(insert, n++);
        }
        bindText(insert, n++, file.districtNames);
        bindText(insert, n++, file.hashtagNames);
        sqlite3_bind_int64(insert, n++, file.autoCode);
        bindText(insert, n++, file.manualCode);
        bindText(insert, n++, file.description);
        bindText(insert, n++, file.address);
        bindText(insert, n++, file.cover);
        bindOptional(insert, n++, file.area);
        bindOptional(insert, n++, file.home);
        bindOptional(insert, n++, file.price1);
        bindOptional(insert, n++, file.price2);
        bindOptional(insert, n++, file.price3);
        bindOptional(insert, n++, file.price4);
        bindOptional(insert, n++, file.loan);
        bindOptional(insert, n++, file.room);
        bindText(insert, n++, file.customerName);
        bindText(insert, n++, file.customerMobile);
        const QByteArray toggles = listText(file.toggles);
        sqlite3_bind_text(insert, n++, toggles.constData(), int(toggles.size()), SQLITE_TRANSIENT);
        bindOptional(insert, n++, file.dbAdStatus());
        bindOptional(insert, n++, file.totalPrice);
        check(sqlite3_step(insert), "insert");
        sqlite3_reset(insert);
    }
    exec("COMMIT");
    sqlite3_finalize(insert);
    exec("ANALYZE");
}

// The account holder of the files, signed in.
inline ObjectId storeOwner(LocalStore &hub)
{
    const auto users = ServiceLocator::get<UserRepository>(hub);
    User owner;
    owner.serverId = QStringLiteral("u-aftab");
    owner.fullName = QStringLiteral("املاک آفتاب");
    owner.userType = UserType::user;
    owner.current = true;
    users->save(owner);
    g_account = owner.id;
    return owner.id;
}

} // namespace dv::filebench

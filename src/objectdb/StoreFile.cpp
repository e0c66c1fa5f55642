#include "objectdb/StoreFile.h"

#include "objectdb/StoreError.h"

#include <QtCore/QFile>

#include <cstring>
#include <optional>

namespace dv::detail {

namespace {

// LMDB's two meta pages open the file: a 16-byte page header, then the meta record with
// its magic, format version, the free and main database records (the free one's first
// word is the page size), the last page number in use and the transaction id.
constexpr quint32 kMagic = 0xBEEFC0DE;
constexpr quint32 kDataVersion = 1;
constexpr int kMagicAt = 16;
constexpr int kPageSizeAt = 40;
constexpr int kLastPageAt = 136;
constexpr int kTxnIdAt = 144;
constexpr int kMetaEnd = 152;

struct Meta {
    quint64 pageSize = 0;
    quint64 lastPage = 0;
    quint64 txnId = 0;
};

template <class V>
V readAt(const QByteArray &bytes, qsizetype at)
{
    V value{};
    std::memcpy(&value, bytes.constData() + at, sizeof(V));
    return value;
}

bool isPageSize(quint64 size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

std::optional<Meta> metaAt(const QByteArray &bytes, qsizetype page, quint64 pageSize)
{
    if (page + kMetaEnd > bytes.size())
        return std::nullopt;
    if (readAt<quint32>(bytes, page + kMagicAt) != kMagic || readAt<quint32>(bytes, page + kMagicAt + 4) != kDataVersion)
        return std::nullopt;
    Meta meta;
    meta.pageSize = readAt<quint32>(bytes, page + kPageSizeAt);
    if (!isPageSize(meta.pageSize) || (pageSize != 0 && meta.pageSize != pageSize))
        return std::nullopt;
    meta.lastPage = readAt<quint64>(bytes, page + kLastPageAt);
    meta.txnId = readAt<quint64>(bytes, page + kTxnIdAt);
    return meta;
}

} // namespace

void checkDataFileLength(const QString &folder)
{
    QFile file(folder + QStringLiteral("/data.mdb"));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const qint64 length = file.size();
    if (length == 0)
        return;
    const QByteArray head = file.read(65536 + kMetaEnd);
    // The first meta page gives the page size, which places the second; when the first is
    // damaged, the second is looked for at every page size LMDB allows.
    std::optional<Meta> newest = metaAt(head, 0, 0);
    const auto consider = [&](const std::optional<Meta> &meta) {
        if (meta && (!newest || meta->txnId > newest->txnId))
            newest = meta;
    };
    if (newest) {
        consider(metaAt(head, qsizetype(newest->pageSize), newest->pageSize));
    } else {
        for (quint64 size = 512; size <= 65536; size *= 2)
            consider(metaAt(head, qsizetype(size), size));
    }
    if (!newest)
        return;
    const quint64 needed = (newest->lastPage + 1) * newest->pageSize;
    if (newest->lastPage > (quint64(1) << 40) || quint64(length) < needed) {
        throw StoreError(StoreError::Kind::corruptRecord,
                         QStringLiteral("the database file in %1 holds %2 bytes but its header claims %3: it was cut short")
                             .arg(folder)
                             .arg(length)
                             .arg(needed));
    }
}

} // namespace dv::detail

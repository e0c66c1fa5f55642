#include "ArchiveExtraction.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroTimer>

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace dv {

namespace {

// Entries are written in pieces of this size, never held whole.
constexpr zip_uint64_t kPieceBytes = 256 * 1024;
// The unpacking is staged in a folder of this name inside the target, so that a refused or
// broken archive leaves nothing of itself behind and the target's files are replaced only
// once every entry has been read whole.
constexpr QStringView kStagingPrefix = u".unpacking-";

struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

struct Entry {
    QString name;
    zip_uint64_t index = 0;
    zip_uint64_t size = 0;
    bool folder = false;
    bool encrypted = false;
};

QString zipErrorText(zip_error_t &error)
{
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

std::optional<Archive> openFile(const QString &path, QString &failure)
{
    int code = 0;
    zip_t *archive = nullptr;
    if (QFileInfo(path).size() == 0) {
        // An archive without entries is written as an empty file, which libzip opens only
        // from memory.
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source = zip_source_buffer_create(nullptr, 0, 0, &error);
        archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
        if (!archive && source)
            zip_source_free(source);
        code = zip_error_code_zip(&error);
        zip_error_fini(&error);
    } else {
        archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    }
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        failure = u"not a readable archive: " + zipErrorText(error);
        return std::nullopt;
    }
    return Archive(archive);
}

// Streams an entry into a new file at path; its length must be the one the archive declares.
bool writeEntry(zip_t *archive, const Entry &entry, const QString &path, QString &failure)
{
    std::unique_ptr<zip_file_t, FileCloser> source(zip_fopen_index(archive, entry.index, 0));
    if (!source) {
        failure = QString::fromUtf8(zip_strerror(archive));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failure = u"cannot write: " + file.errorString();
        return false;
    }
    QByteArray piece(qsizetype(kPieceBytes), Qt::Uninitialized);
    zip_uint64_t done = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(source.get(), piece.data(), kPieceBytes);
        if (got < 0) {
            // A wrong password surfaces here with the traditional scheme, as a bad checksum.
            failure = QString::fromUtf8(zip_file_strerror(source.get()));
            return false;
        }
        if (got == 0)
            break;
        done += zip_uint64_t(got);
        // An entry that inflates past what it declares was not counted against the bound.
        if (done > entry.size) {
            failure = QStringLiteral("inflates past its declared %1 bytes").arg(entry.size);
            return false;
        }
        if (file.write(piece.constData(), got) != got) {
            failure = u"cannot write: " + file.errorString();
            return false;
        }
    }
    if (done != entry.size) {
        failure = QStringLiteral("ends at %1 of its %2 bytes").arg(done).arg(entry.size);
        return false;
    }
    if (!file.flush()) {
        failure = u"cannot write: " + file.errorString();
        return false;
    }
    return true;
}

std::optional<std::vector<Entry>> listEntries(zip_t *archive, QString &failure)
{
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
            || !(stat.valid & ZIP_STAT_SIZE)) {
            failure = QString::fromUtf8(zip_strerror(archive));
            return std::nullopt;
        }
        Entry entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.index = zip_uint64_t(i);
        entry.size = stat.size;
        entry.folder = entry.name.endsWith(u'/');
        entry.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
        if (!isSafeEntryName(entry.name)) {
            failure = u"entry outside the target folder refused: " + entry.name;
            return std::nullopt;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The refusals that need no byte unpacked: an unencrypted file where a password is set
// (the password would vouch for nothing), and contents past the bound.
std::optional<QString> refusalOf(const std::vector<Entry> &entries, qint64 archiveBytes, bool passwordSet)
{
    qint64 declared = 0;
    for (const Entry &entry : entries) {
        if (passwordSet && !entry.folder && !entry.encrypted)
            return u"an entry without encryption refused: " + entry.name;
        if (entry.size > zip_uint64_t(kMaxUnpackedBytes))
            return QStringLiteral("an entry of %1 bytes refused: %2").arg(entry.size).arg(entry.name);
        declared += qint64(entry.size);
    }
    const qint64 bound = unpackedBoundOf(archiveBytes);
    if (declared > bound)
        return QStringLiteral("the archive unpacks to %1 bytes, past its bound of %2").arg(declared).arg(bound);
    return std::nullopt;
}

// A folder entry's or file's parent, relative to the target ("" for the top).
QString parentOf(const QString &name)
{
    const QString path = name.endsWith(u'/') ? name.chopped(1) : name;
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

QCoro::Task<std::optional<QString>> unpack(zip_t *archive, qint64 archiveBytes, bool passwordSet, QString folder,
                                           QString staging, ExtractionProgress onProgress)
{
    QString failure;
    const auto entries = listEntries(archive, failure);
    if (!entries)
        co_return failure;
    if (auto refused = refusalOf(*entries, archiveBytes, passwordSet))
        co_return refused;
    const qint64 total = qint64(entries->size());
    if (onProgress)
        onProgress(total, 0);
    // A parent counts when the target has it or an earlier folder entry made it; missing
    // parent folders are not made.
    const auto parentExists = [&](const QString &name) {
        const QString parent = parentOf(name);
        return parent.isEmpty() || QDir(staging + u'/' + parent).exists() || QDir(folder + u'/' + parent).exists();
    };
    qint64 done = 0;
    for (const Entry &entry : *entries) {
        const QString staged = staging + u'/' + entry.name;
        if (!parentExists(entry.name))
            co_return u"cannot write " + entry.name + u": its folder does not exist";
        if (!QDir().mkpath(staging + u'/' + parentOf(entry.name)))
            co_return u"cannot create folder for " + entry.name;
        if (entry.folder) {
            if (!QDir().mkpath(staged))
                co_return u"cannot create folder " + entry.name;
        } else if (!writeEntry(archive, entry, staged, failure)) {
            co_return entry.name + u": " + failure;
        }
        ++done;
        if (onProgress)
            onProgress(total, done);
        // One event turn per entry, so that the progress is drawn while a large archive unpacks.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    // Every entry is whole: only now do the target's files give way.
    for (const Entry &entry : *entries) {
        const QString target = folder + u'/' + entry.name;
        if (entry.folder) {
            if (!QDir().mkpath(target))
                co_return u"cannot create folder " + entry.name;
            continue;
        }
        if ((QFileInfo::exists(target) && !QFile::remove(target)) || !QFile::rename(staging + u'/' + entry.name, target))
            co_return u"cannot write " + entry.name;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> extract(QString archivePath, QByteArray password, bool nested, QString folder,
                                            ExtractionProgress onProgress)
{
    // What a run that ended during an unpacking left.
    const QDir target(folder);
    for (const QString &left : target.entryList({kStagingPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(target.filePath(left)).removeRecursively();
    QTemporaryDir work(folder + u'/' + kStagingPrefix + u"XXXXXX");
    if (!work.isValid())
        co_return u"cannot prepare the unpacking: " + work.errorString();
    const QString staging = work.filePath(QStringLiteral("files"));
    if (!QDir().mkpath(staging))
        co_return QStringLiteral("cannot prepare the unpacking");

    QString failure;
    auto outer = openFile(archivePath, failure);
    if (!outer)
        co_return failure;
    const qint64 archiveBytes = QFileInfo(archivePath).size();
    const bool passwordSet = !password.isEmpty();
    if (zip_set_default_password(outer->get(), passwordSet ? password.constData() : nullptr) != 0)
        co_return QString::fromUtf8(zip_strerror(outer->get()));
    if (!nested)
        co_return co_await unpack(outer->get(), archiveBytes, passwordSet, folder, staging, std::move(onProgress));

    const auto entries = listEntries(outer->get(), failure);
    if (!entries)
        co_return failure;
    if (entries->empty() || entries->front().folder || entries->front().size == 0)
        co_return QStringLiteral("the archive holds no inner archive");
    const std::vector<Entry> first{entries->front()};
    if (auto refused = refusalOf(first, archiveBytes, passwordSet))
        co_return u"inner archive: " + *refused;
    const QString innerPath = work.filePath(QStringLiteral("inner.zip"));
    if (!writeEntry(outer->get(), entries->front(), innerPath, failure))
        co_return u"inner archive: " + failure;
    auto inner = openFile(innerPath, failure);
    if (!inner)
        co_return u"inner archive: " + failure;
    co_return co_await unpack(inner->get(), QFileInfo(innerPath).size(), false, folder, staging, std::move(onProgress));
}

} // namespace

qint64 unpackedBoundOf(qint64 archiveBytes)
{
    const qint64 byRatio = archiveBytes > kMaxUnpackedBytes / kMaxInflationRatio ? kMaxUnpackedBytes
                                                                                  : archiveBytes * kMaxInflationRatio;
    return std::min(kMaxUnpackedBytes, std::max(kUnpackedBytesFreeOfRatio, byRatio));
}

bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':') || name.contains(QChar(0)))
        return false;
    const auto segments = QStringView(name).split(u'/');
    for (const auto segment : segments) {
        if (segment == u"..")
            return false;
    }
    return true;
}

QCoro::Task<std::optional<QString>> extractArchive(QString archivePath, QByteArray password, bool nested,
                                                   QString folder, ExtractionProgress onProgress)
{
    auto failure = co_await extract(archivePath, std::move(password), nested, std::move(folder), std::move(onProgress));
    if (QFile::exists(archivePath) && !QFile::remove(archivePath) && !failure)
        failure = QStringLiteral("cannot delete the download");
    co_return failure;
}

} // namespace dv

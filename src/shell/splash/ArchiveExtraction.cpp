#include "ArchiveExtraction.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <QCoro/QCoroTimer>

#include <zip.h>

#include <chrono>
#include <memory>
#include <vector>

namespace dv {

namespace {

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
};

QString zipErrorText(zip_error_t &error)
{
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// libzip reads the bytes in place: the buffer must outlive the archive.
std::optional<Archive> openFromMemory(const QByteArray &bytes, QString &failure)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        failure = zipErrorText(error);
        return std::nullopt;
    }
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        zip_source_free(source);
        failure = u"not a readable archive: " + zipErrorText(error);
        return std::nullopt;
    }
    zip_error_fini(&error);
    return Archive(archive);
}

std::optional<QByteArray> readEntry(zip_t *archive, zip_uint64_t index, zip_uint64_t size, QString &failure)
{
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) {
        failure = QString::fromUtf8(zip_strerror(archive));
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    zip_int64_t done = 0;
    while (zip_uint64_t(done) < size) {
        const zip_int64_t got = zip_fread(file.get(), bytes.data() + done, size - zip_uint64_t(done));
        if (got <= 0)
            break;
        done += got;
    }
    // A wrong password surfaces here with the traditional scheme, as a bad checksum.
    if (zip_uint64_t(done) != size) {
        failure = QString::fromUtf8(zip_file_strerror(file.get()));
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<Entry>> listEntries(zip_t *archive, QString &failure)
{
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            failure = QString::fromUtf8(zip_strerror(archive));
            return std::nullopt;
        }
        Entry entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.index = zip_uint64_t(i);
        entry.size = stat.size;
        entry.folder = entry.name.endsWith(u'/');
        if (!isSafeEntryName(entry.name)) {
            failure = u"entry outside the target folder refused: " + entry.name;
            return std::nullopt;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

QCoro::Task<std::optional<QString>> unpack(zip_t *archive, QString folder, ExtractionProgress onProgress)
{
    QString failure;
    const auto entries = listEntries(archive, failure);
    if (!entries)
        co_return failure;
    const qint64 total = qint64(entries->size());
    if (onProgress)
        onProgress(total, 0);
    qint64 done = 0;
    for (const Entry &entry : *entries) {
        const QString target = folder + u'/' + entry.name;
        if (entry.folder) {
            const QString path = target.chopped(1);
            if (!QDir(path).exists() && !QDir().mkdir(path))
                co_return u"cannot create folder " + entry.name;
        } else {
            const auto bytes = readEntry(archive, entry.index, entry.size, failure);
            if (!bytes)
                co_return entry.name + u": " + failure;
            QFile file(target);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*bytes) != bytes->size())
                co_return u"cannot write " + entry.name + u": " + file.errorString();
        }
        ++done;
        if (onProgress)
            onProgress(total, done);
        // One event turn per entry, so that the progress is drawn while a large archive unpacks.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> extract(QString archivePath, QByteArray password, bool nested, QString folder,
                                            ExtractionProgress onProgress)
{
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        co_return u"cannot read the download: " + file.errorString();
    const QByteArray bytes = file.readAll();
    file.close();
    QString failure;
    auto outer = openFromMemory(bytes, failure);
    if (!outer)
        co_return failure;
    if (zip_set_default_password(outer->get(), password.isEmpty() ? nullptr : password.constData()) != 0)
        co_return QString::fromUtf8(zip_strerror(outer->get()));
    if (!nested)
        co_return co_await unpack(outer->get(), folder, std::move(onProgress));

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_get_num_entries(outer->get(), 0) < 1 || zip_stat_index(outer->get(), 0, 0, &stat) != 0 || stat.size == 0)
        co_return QStringLiteral("the archive holds no inner archive");
    const auto innerBytes = readEntry(outer->get(), 0, stat.size, failure);
    if (!innerBytes)
        co_return u"inner archive: " + failure;
    auto inner = openFromMemory(*innerBytes, failure);
    if (!inner)
        co_return u"inner archive: " + failure;
    co_return co_await unpack(inner->get(), folder, std::move(onProgress));
}

} // namespace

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

/*
 * Builds a ZIP archive wholly in memory: libzip writes into a growing buffer source, which is read
 * back into a QByteArray once the archive is closed. A failure at any entry gives up the whole
 * archive.
 */
#include "ZipWriter.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>

namespace dv {

QByteArray writeZip(const ZipEntries &entries, const QByteArray &password, const std::vector<QString> &unencrypted)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        return {};
    // The archive takes over one reference and drops it on closing. This second one keeps the
    // buffer alive for the reading below.
    zip_source_keep(target);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(target);
        return {};
    }
    for (const auto &[name, bytes] : entries) {
        const QByteArray utf8 = name.toUtf8();
        zip_int64_t index;
        if (name.endsWith(u'/')) {
            index = zip_dir_add(archive, utf8.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip copies nothing until the archive is closed; the entries outlive that.
            zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
            // A repeated file name replaces the earlier entry, while a repeated folder fails.
            index = zip_file_add(archive, utf8.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            // The full name must match: "a.txt" does not cover "docs/a.txt".
            const bool plain = std::find(unencrypted.begin(), unencrypted.end(), name) != unencrypted.end();
            if (index >= 0 && !password.isEmpty() && !plain)
                zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, password.constData());
        }
        if (index < 0) {
            std::fprintf(stderr, "cannot add %s: %s\n", utf8.constData(), zip_strerror(archive));
            zip_discard(archive);
            zip_source_free(target);
            return {};
        }
    }
    if (zip_close(archive) != 0) {
        // A failed close leaves the archive open, so it still has to be discarded.
        zip_discard(archive);
        zip_source_free(target);
        return {};
    }
    QByteArray out;
    if (zip_source_open(target) == 0) {
        zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        out.resize(qsizetype(size));
        // A short read gives an empty result, not a truncated archive.
        if (zip_source_read(target, out.data(), zip_uint64_t(size)) != size)
            out.clear();
        zip_source_close(target);
    }
    zip_source_free(target);
    return out;
}

} // namespace dv

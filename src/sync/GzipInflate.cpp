#include "sync/GzipInflate.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace dv {

QByteArray inflateGzip(QByteArrayView gzip, qint64 maxBytes)
{
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header and trailer, not a bare zlib stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw GzipError("the inflater could not start");
    struct End {
        z_stream *stream;
        ~End() { inflateEnd(stream); }
    } end{&stream};

    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gzip.data()));
    stream.avail_in = static_cast<uInt>(gzip.size());

    QByteArray out;
    // Grown as the stream fills it, so a small payload never reserves the whole cap;
    // one byte past the cap tells a stream that is too large from one that just fits.
    qint64 capacity = std::min<qint64>(std::max<qint64>(gzip.size() * 4, 4096), maxBytes + 1);
    for (;;) {
        if (out.size() == capacity) {
            if (capacity > maxBytes)
                throw GzipError("the payload inflates to more than " + std::to_string(maxBytes) + " bytes");
            capacity = std::min<qint64>(capacity * 2, maxBytes + 1);
        }
        const qint64 used = out.size();
        out.resize(capacity);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + used);
        stream.avail_out = static_cast<uInt>(capacity - used);
        const int status = inflate(&stream, Z_NO_FLUSH);
        out.resize(capacity - stream.avail_out);
        if (status == Z_STREAM_END) {
            if (out.size() > maxBytes)
                throw GzipError("the payload inflates to more than " + std::to_string(maxBytes) + " bytes");
            return out;
        }
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            throw GzipError("the gzip stream ends too early");
        if (status != Z_OK && status != Z_BUF_ERROR)
            throw GzipError("the payload is not a gzip stream");
        if (stream.avail_in == 0 && stream.avail_out != 0)
            throw GzipError("the gzip stream ends too early");
    }
}

} // namespace dv

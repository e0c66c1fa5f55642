#pragma once

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <functional>
#include <vector>

class QNetworkAccessManager;

namespace dv {

// How large a caller draws a picture, in device pixels. The picture is decoded at
// the smallest size that covers the box (or, for contain, fits inside it), keeping
// its aspect, and never larger than it is stored. An empty box asks for the whole
// picture.
struct ImageSize {
    QSize box;
    Qt::AspectRatioMode mode = Qt::KeepAspectRatioByExpanding;

    static ImageSize whole() { return {}; }
    // A box of logical size at the screen's pixel ratio.
    static ImageSize forBox(QSizeF logical, qreal pixelRatio, Qt::AspectRatioMode mode);
    bool operator==(const ImageSize &) const = default;
};

// Loads the pictures of the interface off the interface thread: network pictures
// from memory, then from the disk cache (one file per address, named by the MD5 of
// the address, in "cacheimage" under the temporary folder), then from the network;
// local files and in-memory bytes straight from a worker. Decoding, turning upright
// and writing the disk cache run on the loader's own small pool, at the size the
// caller draws; the memory cache holds those sizes, keyed by source and size, with
// their cost in bytes. One network request per address at a time, one decode per
// source and size: every waiting caller hears the answer. A download that fails is
// tried again, up to kTries in all, kRetryDelayMs apart, before the picture counts as
// failed.
//
// Lifetime: done runs later on the interface thread, never inside the call, and
// only while its context lives; a result for a context that is gone is dropped.
class NetworkImageLoader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QImage &image)>; // a null image when loading failed
    static constexpr qsizetype kMemoryBudget = 64 * 1024 * 1024;
    static constexpr int kTries = 3;
    static constexpr int kRetryDelayMs = 100;

    static NetworkImageLoader &instance();
    // Tests and benchmarks make their own; screens use instance().
    explicit NetworkImageLoader(QObject *parent = nullptr);
    ~NetworkImageLoader() override;

    // http and https addresses, and the server's media keys under its media host
    // (MediaAddress.h); anything else fails. onFetch, when given, runs (later, on
    // the interface thread) once the picture is known to need the network: it is not
    // in memory or on disk, so the caller may show that it is downloading.
    void load(const QUrl &url, ImageSize size, QObject *context, Done done, std::function<void()> onFetch = {});
    void loadFile(const QString &path, ImageSize size, QObject *context, Done done);
    // Bytes are decoded every time: they have no name to cache them by.
    void loadBytes(const QByteArray &bytes, ImageSize size, QObject *context, Done done);

    // A media key's file is that of its address under the media host.
    static QString cacheFilePath(const QUrl &url);
    void clearMemory() { m_memory.clear(); }
    qsizetype memoryCost() const { return m_memory.totalCost(); }
    // Blocks until the pool is idle; for tests and benchmarks that need a settled loader.
    void waitForWorkers() { m_pool.waitForDone(); }

private:
    struct Waiter {
        QPointer<QObject> context;
        Done done;
        std::function<void()> onFetch;
    };
    struct Fetch {
        QString file;
        int tries = 0;
        std::vector<std::pair<QString, ImageSize>> wanted; // memory key and size of each waiting decode
    };

    // Queues the caller; true when it is the first for this key and the work must start.
    bool wait(const QString &key, QObject *context, Done done, std::function<void()> onFetch = {});
    void readCached(const QString &address, const QString &key, ImageSize size);
    void fetch(const QString &address, const QString &key, ImageSize size);
    void send(const QString &address);
    void fetched(const QString &address, const QByteArray &bytes, bool ok);
    void finish(const QString &key, const QImage &image, bool keep);

    QNetworkAccessManager *m_network;
    QThreadPool m_pool;
    QCache<QString, QImage> m_memory;
    QHash<QString, std::vector<Waiter>> m_waiting;
    QHash<QString, Fetch> m_fetching; // by address
};

} // namespace dv

#pragma once

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <functional>
#include <vector>

class QNetworkAccessManager;

namespace dv {

// Loads network pictures for the image boxes: from memory, then from the disk
// cache (one file per address, named by the MD5 of the address, in "cacheimage"
// under the temporary folder), then from the network. One request per address
// at a time; every waiting box hears the answer.
class NetworkImageLoader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QImage &image)>; // a null image when loading failed

    static NetworkImageLoader &instance();

    // done runs later on the interface thread, unless context is gone by then.
    void load(const QUrl &url, QObject *context, Done done);
    static QString cacheFilePath(const QUrl &url);
    void clearMemory() { m_memory.clear(); }

private:
    NetworkImageLoader();
    void finish(const QString &key, const QImage &image);

    struct Waiter {
        QPointer<QObject> context;
        Done done;
    };
    QNetworkAccessManager *m_network;
    QCache<QString, QImage> m_memory;
    QHash<QString, std::vector<Waiter>> m_waiting;
};

} // namespace dv

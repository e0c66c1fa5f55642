#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class QThread;

namespace dv {

// Runs the first download on a thread of its own, with its own store connection and its own
// API client, so that the interface never waits for a page. The caller closes its store
// before start() and reopens it when the worker has said it is over.
//
// Lifetime: the worker and its thread live until the run has ended (after its last message);
// then the thread quits and both delete themselves. The owner may be destroyed earlier: the
// messages then go nowhere, and the run still ends and closes its store. Main thread only.
class InitialDownloadWorker : public QObject {
    Q_OBJECT
public:
    // baseUrl is the API base address of the main thread's client.
    static InitialDownloadWorker *start(const QString &baseUrl);
    // Ends the event loop of every running download's thread and waits for each: a page
    // being written is finished, the pages still to come are not asked for. The app calls it
    // as it quits, so that the process never ends under a thread that still writes its store;
    // the download is then not marked done, and the next start runs it again.
    static void stopRunning();

Q_SIGNALS:
    // One JSON text per message, in the order sent: {"type":"progress","progress":p},
    // then {"type":"finish"} or {"type":"error","error":text}. The store is already closed
    // when "finish" or "error" arrives. Connect with Qt::QueuedConnection.
    void message(const QString &json);
    void ended();

private:
    explicit InitialDownloadWorker(QString baseUrl);
    void run();

    QString m_baseUrl;
};

} // namespace dv

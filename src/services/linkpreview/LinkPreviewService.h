#pragma once

#include "services/linkpreview/GuardedFetch.h"
#include "services/linkpreview/LinkPreview.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace dv {

class KitTimer;
class LinkFetchWorker;
struct LinkFetchOutcome;

// The previews of the web pages that messages name, and their pictures: each address
// is fetched once while the service lives, by a GuardedFetch on a thread of the
// service's own (the look-up, the reading, the page's parsing and the picture's
// decoding never run on the interface thread), at most kFetchesAtOnce at a time and
// each within the deadline; what came, or that nothing did, is kept for later asks.
//
// Lifetime: made, asked and destroyed on the interface thread. It owns the fetching
// thread; its destructor aborts the fetches and waits for that thread, which never
// blocks, to end. An answer goes to its callback from the event loop, never inside the
// call that asked, and never once the callback's context or the service is gone.
class LinkPreviewService : public QObject {
    Q_OBJECT
public:
    static constexpr int kDeadlineMs = 5000;
    static constexpr int kFetchesAtOnce = 4;
    // A picture is kept re-encoded, no larger than this.
    static constexpr int kPictureSide = 640;

    struct Options {
        LinkFetchRules rules;
        LinkFetchNetwork network;
        // From the start of a fetch to its end, redirects included.
        int deadlineMs = kDeadlineMs;
    };

    explicit LinkPreviewService(Options options, QObject *parent = nullptr);
    ~LinkPreviewService() override;

    using PreviewDone = std::function<void(const std::optional<LinkPreview> &preview)>;
    using PictureDone = std::function<void(const QImage &picture)>;
    // The preview of the page at url; none when it gives none or may not be fetched.
    void preview(const QUrl &url, QObject *context, PreviewDone done);
    // The picture at url; a null image when there is none.
    void picture(const QUrl &url, QObject *context, PictureDone done);

    // What the fetch of that address did, once it has ended.
    std::optional<FetchReport> reportOf(const QUrl &url, bool picture = false) const;
    int fetchesStarted() const { return m_started; }

private:
    friend class LinkFetchWorker;
    struct Entry {
        QUrl url;
        bool picture = false;
        bool done = false;
        quint64 fetch = 0;
        KitTimer *deadline = nullptr;
        std::optional<LinkPreview> preview;
        QByteArray pictureBytes;
        FetchReport report;
        std::vector<std::pair<QPointer<QObject>, std::function<void(const Entry &)>>> waiting;
    };
    static QString keyOf(const QUrl &url, bool picture);
    void ask(const QUrl &url, bool picture, QObject *context, std::function<void(const Entry &)> answer);
    void pump();
    void landed(quint64 fetch, const LinkFetchOutcome &outcome);
    void expired(quint64 fetch);
    void settle(Entry &entry, const LinkFetchOutcome &outcome);

    Options m_options;
    QThread m_thread;
    LinkFetchWorker *m_worker = nullptr;
    std::map<QString, Entry> m_entries;
    std::map<quint64, QString> m_running;
    std::deque<QString> m_queue;
    quint64 m_lastFetch = 0;
    int m_started = 0;
};

} // namespace dv

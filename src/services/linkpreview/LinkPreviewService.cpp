/*
 * Answers requests for link previews and pictures from one entry per address and kind, so that
 * repeated requests share a fetch. ask() queues a new entry, pump() hands it to a worker on a
 * second thread, and the result returns through landed(), or expired() ends it at its deadline;
 * both go through settle(), which stores the outcome and answers those waiting. The entries, the
 * queue and the running list have no lock: they belong to the service's thread, and only copies
 * cross over.
 */
#include "services/linkpreview/LinkPreviewService.h"

#include "common/clock/KitTimer.h"

#include <QtCore/QBuffer>
#include <QtCore/QDebug>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Other types are admitted at a low weight; readLinkPreview() then refuses an answer that is not
// HTML.
constexpr QByteArrayView kPageAccept = "text/html,application/xhtml+xml;q=0.9,*/*;q=0.1";
constexpr QByteArrayView kPictureAccept = "image/*";
// Beyond this a picture is not decoded at all, whatever its file's size.
constexpr qint64 kMostPicturePixels = 40'000'000;

// The picture, made no larger than the card can use and encoded again (a photograph as
// JPEG, one with transparency as PNG), so that what is kept for the run stays small.
QByteArray keptPictureOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size is asked before any pixels are decoded, so an enormous picture is refused without
    // spending the memory. The product is taken in 64 bits because two ints could overflow; 8000
    // by 5000 is exactly the limit and still passes.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMostPicturePixels)
        return {};
    const int side = LinkPreviewService::kPictureSide;
    // Set before read(), so the reader delivers the reduced image directly. The longer side
    // becomes `side`; a smaller picture is not enlarged.
    if (size.width() > side || size.height() > side)
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QByteArray kept;
    QBuffer out(&kept);
    out.open(QIODevice::WriteOnly);
    const bool alpha = image.hasAlphaChannel();
    QImageWriter writer(&out, alpha ? "png" : "jpeg");
    if (!alpha)
        writer.setQuality(85);
    return writer.write(image) ? kept : QByteArray();
}

} // namespace

// Copied from the fetching thread to the service: `preview` is for pages, `picture` for pictures,
// and `report` for both.
struct LinkFetchOutcome {
    std::optional<LinkPreview> preview;
    QByteArray picture;
    FetchReport report;
};

// The fetching thread's side: one GuardedFetch per fetch, each answer read there.
class LinkFetchWorker : public QObject {
public:
    LinkFetchWorker(LinkFetchRules rules, LinkFetchNetwork network, LinkPreviewService *service)
        : m_rules(std::move(rules)), m_network(std::move(network)), m_service(service)
    {
    }

    void start(quint64 id, const QUrl &url, bool picture)
    {
        auto done = [this, id, url, picture](std::optional<FetchedAnswer> answer, FetchReport report) {
            LinkFetchOutcome outcome;
            outcome.report = report;
            // A picture must be whole, while a page need not be. A cut picture keeps the failure
            // `cut`, because badAnswer is set only where no failure stands yet. A page without
            // usable texts is no failure: it has just no preview.
            if (answer && picture) {
                if (answer->cut)
                    outcome.report.failure = FetchFailure::cut;
                else
                    outcome.picture = keptPictureOf(answer->body);
                if (outcome.picture.isEmpty() && outcome.report.failure == FetchFailure::none)
                    outcome.report.failure = FetchFailure::badAnswer;
            } else if (answer) {
                // A page cut at the cap still names itself in its head.
                outcome.preview = readLinkPreview(answer->body, answer->contentType, answer->url, url);
            }
            forget(id);
            // The service waits for this thread before it goes, so it is still there.
            QMetaObject::invokeMethod(m_service, [service = m_service, id, outcome] { service->landed(id, outcome); },
                                      Qt::QueuedConnection);
        };
        auto *fetch = new GuardedFetch(url, (picture ? kPictureAccept : kPageAccept).toByteArray(), m_rules, m_network,
                                       std::move(done), this);
        // Registered before start(); as done comes only from the event loop, forget() finds the
        // entry then.
        m_fetches.emplace(id, fetch);
        fetch->start();
    }

    // Its deadline passed: the fetch goes, its done with it.
    void cancel(quint64 id)
    {
        if (const auto found = m_fetches.find(id); found != m_fetches.end()) {
            found->second->cancel();
            forget(id);
        }
    }

private:
    // Uses deleteLater() because this also runs inside the fetch's own done callback, whose
    // captures are still needed after it returns.
    void forget(quint64 id)
    {
        if (const auto found = m_fetches.find(id); found != m_fetches.end()) {
            found->second->deleteLater();
            m_fetches.erase(found);
        }
    }

    LinkFetchRules m_rules;
    LinkFetchNetwork m_network;
    LinkPreviewService *m_service;
    // The fetches are children of the worker as well, so those still running are destroyed with
    // it.
    std::map<quint64, GuardedFetch *> m_fetches;
};

LinkPreviewService::LinkPreviewService(Options options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    m_thread.setObjectName(u"link previews"_s);
    // Made without a parent, since moveToThread() refuses an object that has one.
    m_worker = new LinkFetchWorker(m_options.rules, m_options.network, this);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

LinkPreviewService::~LinkPreviewService()
{
    // The worker and its fetches are deleted on their thread as it ends; nothing there
    // waits for the network, so this returns at once.
    m_thread.quit();
    m_thread.wait();
}

QString LinkPreviewService::keyOf(const QUrl &url, bool picture)
{
    // The prefix keeps a page and a picture of the same address apart. A fragment is not sent to
    // the server, so addresses that differ only after '#' share an entry.
    return (picture ? u"picture "_s : u"page "_s) + url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

void LinkPreviewService::preview(const QUrl &url, QObject *context, PreviewDone done)
{
    ask(url, false, context, [done = std::move(done)](const Entry &entry) { done(entry.preview); });
}

void LinkPreviewService::picture(const QUrl &url, QObject *context, PictureDone done)
{
    // Each asker gets an image decoded anew from the kept bytes; a failed fetch left none, which
    // gives a null image.
    ask(url, true, context,
        [done = std::move(done)](const Entry &entry) { done(QImage::fromData(entry.pictureBytes)); });
}

std::optional<FetchReport> LinkPreviewService::reportOf(const QUrl &url, bool picture) const
{
    const auto found = m_entries.find(keyOf(url, picture));
    // An entry still queued or running has no final report yet.
    if (found == m_entries.end() || !found->second.done)
        return std::nullopt;
    return found->second.report;
}

void LinkPreviewService::ask(const QUrl &url, bool picture, QObject *context, std::function<void(const Entry &)> answer)
{
    const QString key = keyOf(url, picture);
    // Only a new key is queued; later askers join the waiting list of an unfinished one. A failure
    // is kept like a success, so asking again does not by itself fetch again.
    auto [found, added] = m_entries.try_emplace(key);
    Entry &entry = found->second;
    if (added) {
        entry.url = url.adjusted(QUrl::RemoveFragment);
        entry.picture = picture;
        m_queue.push_back(key);
    }
    if (!entry.done) {
        entry.waiting.emplace_back(context, std::move(answer));
        pump();
        return;
    }
    // Kept from before: still answered from the event loop, as a fetch would be.
    QMetaObject::invokeMethod(
        context,
        [this, key, answer = std::move(answer)] {
            if (const auto kept = m_entries.find(key); kept != m_entries.end())
                answer(kept->second);
        },
        Qt::QueuedConnection);
}

void LinkPreviewService::pump()
{
    while (int(m_running.size()) < kFetchesAtOnce && !m_queue.empty()) {
        const QString key = m_queue.front();
        m_queue.pop_front();
        Entry &entry = m_entries.at(key);
        // Ids are not reused, so a late result cannot be mistaken for that of another fetch.
        const quint64 id = ++m_lastFetch;
        entry.fetch = id;
        m_running.emplace(id, key);
        ++m_started;
        // The deadline starts as the entry leaves the queue, so the wait for a free place does not
        // use it up.
        entry.deadline = new KitTimer(this);
        entry.deadline->setSingleShot(true);
        connect(entry.deadline, &KitTimer::timeout, this, [this, id] { expired(id); });
        entry.deadline->start(m_options.deadlineMs);
        // The worker lives on another thread, so the call is queued there, with copies of the
        // address and kind instead of the entry.
        QMetaObject::invokeMethod(m_worker, [worker = m_worker, id, url = entry.url, picture = entry.picture] {
            worker->start(id, url, picture);
        });
    }
}

void LinkPreviewService::landed(quint64 fetch, const LinkFetchOutcome &outcome)
{
    const auto running = m_running.find(fetch);
    if (running == m_running.end())
        return; // its deadline came first
    const QString key = running->second;
    // The place is freed before settle(), whose answers may call ask() and through it pump().
    m_running.erase(running);
    settle(m_entries.at(key), outcome);
    pump();
}

void LinkPreviewService::expired(quint64 fetch)
{
    const auto running = m_running.find(fetch);
    if (running == m_running.end())
        return;
    const QString key = running->second;
    m_running.erase(running);
    // Queued behind the start of the same fetch. If its result is already on the way, landed()
    // finds no such id and drops it.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, fetch] { worker->cancel(fetch); });
    LinkFetchOutcome outcome;
    outcome.report.failure = FetchFailure::timedOut;
    settle(m_entries.at(key), outcome);
    pump();
}

void LinkPreviewService::settle(Entry &entry, const LinkFetchOutcome &outcome)
{
    if (entry.deadline) {
        entry.deadline->stop();
        // Not deleted outright, because expired() arrives here from this timer's own signal.
        entry.deadline->deleteLater();
        entry.deadline = nullptr;
    }
    // Set before the answers run, so that one asking for the same key again is served from the
    // kept result.
    entry.done = true;
    entry.preview = outcome.preview;
    entry.pictureBytes = outcome.picture;
    entry.report = outcome.report;
    if (outcome.report.failure != FetchFailure::none)
        qInfo().noquote() << "link preview: nothing from" << entry.url.host() << "-"
                          << fetchFailureName(outcome.report.failure);
    // An answer may ask again (a card its picture): the list is taken first.
    const auto waiting = std::exchange(entry.waiting, {});
    for (const auto &[context, answer] : waiting) {
        if (context)
            answer(entry);
    }
}

} // namespace dv

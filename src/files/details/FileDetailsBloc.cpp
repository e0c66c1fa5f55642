/*
 * Keeps the state of a pager that leafs through the files of one list. onLoad rebuilds that list
 * from the opener's arguments; later events change a copy of state(), which is then published as a
 * whole. Handlers that publish after waiting for m_files take their copy only after the wait, so
 * that changes made meanwhile are not overwritten, and first check that the bloc still exists. An
 * action that takes the file out of the list ends in the status removed instead of a refreshed
 * entry.
 */
#include "files/details/FileDetailsBloc.h"

#include "services/files/MatchTabs.h"

#include "common/clock/KitSleep.h"
#include "common/messages/AppToast.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "services/wardrobes/ShelfService.h"
#include "shell/SessionManager.h"
#include "store/LocalStore.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

Q_LOGGING_CATEGORY(lcFileDetails, "dv.files.details", QtInfoMsg)

bool asFlag(const std::variant<bool, qint64> &value)
{
    // A number counts as true unless it is 0, so a request may carry either type.
    return std::holds_alternative<bool>(value) ? std::get<bool>(value) : std::get<qint64>(value) != 0;
}

qint64 asCode(const std::variant<bool, qint64> &value)
{
    // The reverse of asFlag: true becomes 1 and false 0.
    return std::holds_alternative<qint64>(value) ? std::get<qint64>(value) : qint64(std::get<bool>(value));
}

// Goes by the key alone, whatever the value: bin with false takes the file out of the list as
// well.
bool leavesList(const QString &key) { return key == u"bin" || key == u"delete" || key == u"archive"; }

void append(std::vector<FileViewModel> &views, std::vector<FileViewModel> page)
{
    views.insert(views.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
}

} // namespace

FileDetailsServices FileDetailsServices::of(SessionManager &session)
{
    // The two empty fields are filled in by the bloc's constructor.
    return FileDetailsServices{session.store(), session.apiSession(), {}, {}};
}

// m_files is built from m_services, so the class must declare m_services first: members are
// initialised in the order of declaration.
FileDetailsBloc::FileDetailsBloc(FileDetailsServices services, QObject *parent)
    : Bloc(FileDetailsState{}, u"file_details_page_"_s, parent)
    , m_services(std::move(services))
    , m_files(m_services.api, m_services.hub,
              m_services.tokens ? m_services.tokens : FileService::signedInUserTokens(m_services.hub))
{
    // onSendToColleagues calls showMessage without a check and relies on this default.
    if (!m_services.showMessage)
        m_services.showMessage = [](const QString &text) { showToast(text); };
    on(&FileDetailsBloc::onLoad);
    on(&FileDetailsBloc::onPageChanged);
    on(&FileDetailsBloc::onFileAction);
    on(&FileDetailsBloc::onFileChanged);
    on(&FileDetailsBloc::onSetHashtags);
    on(&FileDetailsBloc::onSendToColleagues);
    on(&FileDetailsBloc::onMarkSeen);
    on(&FileDetailsBloc::onIgnoredEvent);
}

FileDetailsBloc::~FileDetailsBloc() = default;

AccessRights FileDetailsBloc::currentRights() const
{
    // The hub may not have its user loaded; without the reload the rights would be worked out for
    // nobody.
    if (!m_services.hub.currentUser())
        m_services.hub.reloadCurrentUser();
    return AccessRights::ofCurrentUser(m_services.hub);
}

// The index is only a hint, as the list may have changed since the event was made. For the files
// a, b and the id b, index 0 does not match and the search gives 1; an unknown id gives -1.
int FileDetailsBloc::positionOf(const FileDetailsState &state, const QString &fileId, int index)
{
    const auto holds = [&](const FileViewModel &view) { return view.file().serverId.value_or(QString()) == fileId; };
    if (index >= 0 && std::size_t(index) < state.files.size() && holds(state.files[std::size_t(index)]))
        return index;
    const auto found = std::find_if(state.files.begin(), state.files.end(), holds);
    return found == state.files.end() ? -1 : int(found - state.files.begin());
}

// ---- loading

std::vector<FileViewModel> FileDetailsBloc::loadViews(const FileListQuery &query, const AccessRights &rights) const
{
    std::vector<FileViewModel> views;
    // Only filtered and search lists are restricted, and only for users who are not managers;
    // other lists load directly.
    const bool restricted = (query.pageType == FileListPageType::filtered
                             || query.pageType == FileListPageType::search)
                            && !rights.isManager();
    // A single file named by the query takes precedence over any paging.
    if (query.fileId) {
        if (auto view = m_files.loadFileViewModel(*query.fileId))
            views.push_back(std::move(*view));
    } else if (!restricted) {
        // Pages after a short one are empty: a page count from a broken argument stops there.
        for (qint64 page = 1; page <= query.page; ++page) {
            // All pages from the first up to query.page are loaded, so that the pager holds the
            // same run of files as the list. With page 3 and a short second page, the loop ends
            // after two loads.
            auto files = m_files.loadFileViews(query.filters, page, query.propertyType, query.tradeType,
                                               query.orderField, query.orderType, query.keyword);
            // Must be read before the next line moves files away.
            const bool full = qint64(files.size()) == kPageSize;
            append(views, std::move(files));
            if (!full)
                break;
        }
    } else {
        // An agent's filtered or search list holds only what lies in the binders the
        // agent may see, of the list's type and, when it has one, trade.
        std::vector<BinderViewModel> binders;
        for (BinderViewModel &binder : ShelfService(m_services.api, m_services.hub).visibleBinders()) {
            if (!query.propertyType || binder.binder().propertyType != *query.propertyType)
                continue;
            // A missing or negative trade does not narrow the binders.
            if (query.tradeType && *query.tradeType >= 0 && binder.binder().tradeType != *query.tradeType)
                continue;
            binders.push_back(std::move(binder));
        }
        // Without a matching binder no page is asked for. The merged pages tell by hasMore whether
        // to go on, not by their size.
        for (qint64 page = 1; page <= query.page && !binders.empty(); ++page) {
            FileViewPage merged = m_files.loadFromVisibleBinders(binders, query.filters, page, query.orderField,
                                                                 query.orderType, query.keyword);
            append(views, std::move(merged.files));
            if (!merged.hasMore)
                break;
        }
    }
    if (query.matchTag) {
        const auto files = ServiceLocator::get<FileRepository>(m_services.hub);
        const QString matchId = query.matchFileId.value_or(QString());
        for (FileViewModel &view : views) {
            // A status that is already there is kept. The gaps are filled before the erase below,
            // so that fitsMatchTab judges views with their status set.
            if (!view.matchStatus())
                view.setMatchStatus(files->matchStatusOf(view.file(), matchId));
        }
        std::erase_if(views, [tab = *query.matchTag](const FileViewModel &view) { return !fitsMatchTab(view, tab); });
    }
    return views;
}

QCoro::Task<> FileDetailsBloc::onLoad(FileDetailsStarted event)
{
    const auto query = FileListQuery::fromJsonText(event.params);
    if (!query) {
        // The page stays empty: there is no list to page through.
        qCWarning(lcFileDetails) << "the pager's arguments could not be read";
        co_return;
    }
    const AccessRights rights = currentRights();
    std::vector<FileViewModel> views = loadViews(*query, rights);
    // If the current file is no longer among the loaded ones, the pager starts at the first.
    int index = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (views[i].file().id == query->currentId) {
            index = int(i);
            break;
        }
    }
    FileDetailsState next = state();
    next.status = FileDetailsStatus::normal;
    next.pageType = query->pageType;
    next.files = std::move(views);
    next.index = index;
    next.accessRights = rights;
    next.binderName = query->dravonelName;
    next.binderColor = query->dravonelColor;
    publish(std::move(next));
}

QCoro::Task<> FileDetailsBloc::onPageChanged(FilePageChanged event)
{
    FileDetailsState next = state();
    next.index = event.index;
    publish(std::move(next));
    // Makes this function a coroutine, as its return type needs; nothing is awaited.
    co_return;
}

// ---- actions

QCoro::Task<> FileDetailsBloc::onFileAction(FileActionRequested event)
{
    const FileActionRequest request = event.request;
    const QStringList ids{request.fileId};
    // Becomes null when the bloc is destroyed during a wait, so it must be tested before any
    // member is used again.
    QPointer self(this);
    bool done = false;
    if (request.key == u"bin") {
        done = co_await m_files.moveToBin(ids, asFlag(request.value));
    } else if (request.key == u"delete") {
        // Deleting for ever from the card removes the file on the server as well: with
        // false the server would keep a file that the device has just dropped.
        done = co_await m_files.deleteForever(ids, true);
    } else if (request.key == u"archive") {
        // A request without a date is archived with date 0.
        done = co_await m_files.archive(request.date.value_or(0), ids, asCode(request.value));
    } else if (request.key == u"pin") {
        done = co_await m_files.setPin(ids, asFlag(request.value));
    } else if (request.key == u"label") {
        done = co_await m_files.setLabel(request.fileId, asCode(request.value));
    }
    if (!self || isClosed())
        co_return;
    // The removal is announced only after success. The delay is a second wait, so the bloc is
    // checked again and state() is read after it.
    if (done && leavesList(request.key)) {
        co_await kitSleep(std::chrono::milliseconds(kRemovalDelayMs));
        if (!self || isClosed())
            co_return;
        FileDetailsState removed = state();
        removed.status = FileDetailsStatus::removed;
        removed.lastRemoval = request;
        publish(std::move(removed));
        co_return;
    }
    // Reached by pin and label, by a failed action and by an unknown key. Unless the action
    // succeeded, the state is published unchanged.
    FileDetailsState next = state();
    if (done) {
        // The request carries no position, so -1 forces the search by server id. If the file has
        // left the list meanwhile, nothing is replaced.
        const int at = positionOf(next, request.fileId, -1);
        if (at >= 0) {
            if (auto fresh = m_files.loadFileViewModel(next.files[std::size_t(at)].file().id))
                next.files[std::size_t(at)] = std::move(*fresh);
        }
    }
    publish(std::move(next));
}

QCoro::Task<> FileDetailsBloc::onFileChanged(FileViewChanged event)
{
    // Nothing is awaited in this handler, so the reference into state() and the checked index hold
    // until the publish.
    const auto &files = state().files;
    if (event.index < 0 || std::size_t(event.index) >= files.size())
        co_return;
    std::optional<FileViewModel> view = std::move(event.view);
    // An event without a view asks for a reload by local id; when that finds nothing either, the
    // old entry stays.
    if (!view)
        view = m_files.loadFileViewModel(files[std::size_t(event.index)].file().id);
    if (!view)
        co_return;
    FileDetailsState next = state();
    next.files[std::size_t(event.index)] = std::move(*view);
    next.status = FileDetailsStatus::normal;
    publish(std::move(next));
}

QCoro::Task<> FileDetailsBloc::onSetHashtags(SetFileHashtagsEvent event)
{
    QPointer self(this);
    // The order of the tests matters: the wait comes first, then self, and only then isClosed,
    // which needs a living bloc. A failed call publishes nothing.
    if (!co_await m_files.setHashtags(event.added, event.fileId, event.removed) || !self || isClosed())
        co_return;
    FileDetailsState next = state();
    // Read the place again after the wait; the file is replaced where it stands now.
    const int at = positionOf(next, event.fileId, event.index);
    if (at >= 0) {
        if (auto fresh = m_files.findFileViewModel(event.fileId))
            next.files[std::size_t(at)] = std::move(*fresh);
    }
    next.status = FileDetailsStatus::normal;
    publish(std::move(next));
}

QCoro::Task<> FileDetailsBloc::onSendToColleagues(SendFileToColleagues event)
{
    // The toast goes through the services: it must be seen even when the page has gone.
    const auto showMessage = m_services.showMessage;
    QStringList fileIds{event.fileId};
    if (co_await m_files.sendToColleagues(std::move(fileIds), event.receivers))
        showMessage(kSentText.toString());
}

QCoro::Task<> FileDetailsBloc::onMarkSeen(MarkFileSeen event)
{
    // Worked out before the wait, while state() can still be read. Without a signed-in user the id
    // is empty.
    const QString userId = [&] {
        const auto &rights = state().accessRights;
        return rights && rights->user() ? rights->user()->serverId.value_or(QString()) : QString();
    }();
    QPointer self(this);
    // After a failure the file keeps its mark. After success the shared File is changed in place
    // and no new state is published.
    if (!co_await m_files.markSeen(event.file.file().autoCode) || !self)
        co_return;
    // The view shares its File with the pager's entry: the open page stops marking it.
    if (auto &notSeen = event.file.file().notSeen)
        notSeen->removeOne(userId);
}

// Registered like the other handlers, but leaves the state as it is.
QCoro::Task<> FileDetailsBloc::onIgnoredEvent(AgentAvatarTapped) { co_return; }

} // namespace dv

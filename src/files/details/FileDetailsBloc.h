#pragma once

#include "common/state/Bloc.h"
#include "files/details/FileDetailsState.h"
#include "services/files/FileListQuery.h"
#include "services/files/FileService.h"

#include <functional>

namespace dv {

class ApiSession;
class LocalStore;
class SessionManager;

// What the details pager needs of the running session. The page fills it from the
// session object; tests fill it with their own store and client.
struct FileDetailsServices {
    LocalStore &hub;
    ApiSession &api;
    // The signed-in account's tokens at each call; by default those stored on its user.
    FileService::TokenSource tokens;
    // A message toast that outlives the page's states (the sent-file notice); by
    // default the application's toast.
    std::function<void(const QString &)> showMessage;

    static FileDetailsServices of(SessionManager &session);
};

// The state holder of the details pager: it reads the same files that the list it was
// opened from showed, in that list's order, keeps the page on screen and runs the
// actions of the card's menus through the file service. A file that leaves the list
// (bin, delete for ever, archive) ends the pager with status removed.
class FileDetailsBloc : public Bloc<FileDetailsState> {
    Q_OBJECT
public:
    static constexpr qint64 kPageSize = 100;
    // How long the card stays after the server took a removal, so the user sees it go.
    static constexpr int kRemovalDelayMs = 250;
    static constexpr QStringView kSentText = u"ارسال فایل با موفقیت انجام شد.";

    explicit FileDetailsBloc(FileDetailsServices services, QObject *parent = nullptr);
    ~FileDetailsBloc() override;

    // The views the pager holds for the arguments, in the list's order, with the rights
    // they were read with: what the load publishes.
    std::vector<FileViewModel> loadViews(const FileListQuery &query, const AccessRights &rights) const;

private:
    QCoro::Task<> onLoad(FileDetailsStarted event);
    QCoro::Task<> onPageChanged(FilePageChanged event);
    QCoro::Task<> onFileAction(FileActionRequested event);
    QCoro::Task<> onFileChanged(FileViewChanged event);
    QCoro::Task<> onSetHashtags(SetFileHashtagsEvent event);
    QCoro::Task<> onSendToColleagues(SendFileToColleagues event);
    QCoro::Task<> onMarkSeen(MarkFileSeen event);
    QCoro::Task<> onIgnoredEvent(AgentAvatarTapped event);

    // The position of the file with that server id: the given index when it still holds
    // it, else its first place; -1 when the pager no longer holds it.
    static int positionOf(const FileDetailsState &state, const QString &fileId, int index);
    AccessRights currentRights() const;

    FileDetailsServices m_services;
    FileService m_files;
};

} // namespace dv

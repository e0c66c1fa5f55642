#pragma once

#include "common/controls/TextController.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "messages/filenotes/FileNotesRepository.h"
#include "messages/thread/ThreadMessage.h"
#include "repositories/AccessRights.h"
#include "services/files/FileViewModel.h"
#include "store/entities/Settings.h"

#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;
class PageEventRegistry;
class SessionManager;
class UploadService;

// The route's argument: the local id of the file; absent is 0.
struct FileNoteArgs {
    qint64 fileId = 0;
    static FileNoteArgs fromJson(const QString &text);
};

struct FileNotesState {
    StateIdentity identity;
    FileNoteStatus status = FileNoteStatus::open;
    std::optional<AccessRights> accessRights;
    std::optional<FileViewModel> file;
    // The shown notes, newest first; a change makes a new list.
    std::shared_ptr<const std::vector<ThreadMessage>> messages = std::make_shared<const std::vector<ThreadMessage>>();
    std::optional<ThreadAuthor> author;
    std::optional<ThreadMessage> editingMessage;
    std::optional<ThreadMessage> replyTarget;
    // The composer's text, made by the load.
    std::shared_ptr<TextController> textController;
    int threadColor = 1;
    bool paletteOpen = false;

    bool operator==(const FileNotesState &other) const { return identity == other.identity; }
};

struct LoadFileNotes { QString arguments; };
struct ReplaceNoteMessage { int index = -1; ThreadMessage message; };
struct SendNoteText { QString text; };
struct SendNoteMedia { QString key; QString caption; };
struct ClearNoteEditAndReply {};
struct SendNoteVoice { QString path; };
struct ChangeThreadColor { int color = 0; };
struct ToggleThreadPalette { bool open = false; };
struct ApplyFileNoteChange { QString id; QString type; QString fileId; };

struct FileNotesServices {
    LocalStore &hub;
    ApiSession &api;
    PageEventRegistry &bus;
    UploadService *uploads = nullptr;
    // The settings record and its save, which tells the application.
    std::function<std::shared_ptr<Settings>()> settings;
    std::function<void(const std::shared_ptr<Settings> &)> saveSettings;
    // The message toasts; showToast by default.
    std::function<void(const QString &)> toast;
    // The signed-in account's tokens at each call; by default those stored on its user.
    std::function<TokenPair()> tokens;

    static FileNotesServices of(SessionManager &session);
};

// The note thread of one property file: its notes as thread messages, sent, answered,
// edited and deleted on the server first, and kept in step with the agency's other
// devices through "activity_notify" while the page is open.
class FileNotesStateHolder : public Bloc<FileNotesState> {
    Q_OBJECT
public:
    static constexpr QStringView kDeletedUser = u"کاربر حذف شده";
    static constexpr QStringView kEmptyText = u"متن یادداشت نمی تواند خالی باشد.";

    explicit FileNotesStateHolder(FileNotesServices services, QObject *parent = nullptr);
    ~FileNotesStateHolder() override;

    // What the thread's bubbles reach: reply, edit and delete become events here.
    NoteEventReceiver &receiver();
    QCoro::Task<> close() override;

    // The note-to-message rules of the three paths.
    enum class Path { loading, replyReference, live };
    std::optional<ThreadMessage> messageOf(const FileNote &note, Path path) const;
    std::shared_ptr<const ThreadMessage> replyReferenceOf(const std::optional<QString> &serverId) const;

private:
    class Receiver;
    struct LoadLookups;

    std::optional<ThreadMessage> messageOf(const FileNote &note, Path path, LoadLookups *lookups) const;
    std::shared_ptr<const ThreadMessage> replyReferenceOf(const std::optional<QString> &serverId,
                                                          LoadLookups *lookups) const;

    QCoro::Task<> onLoad(LoadFileNotes event);
    QCoro::Task<> onReplace(ReplaceNoteMessage event);
    QCoro::Task<> onSendText(SendNoteText event);
    QCoro::Task<> onSendMedia(SendNoteMedia event);
    QCoro::Task<> onDelete(DeleteNoteMessage event);
    QCoro::Task<> onEdit(EditNoteMessage event);
    QCoro::Task<> onReply(ReplyToThreadMessage event);
    QCoro::Task<> onClear(ClearNoteEditAndReply event);
    QCoro::Task<> onSendVoice(SendNoteVoice event);
    QCoro::Task<> onChangeColor(ChangeThreadColor event);
    QCoro::Task<> onTogglePalette(ToggleThreadPalette event);
    QCoro::Task<> onLiveChange(ApplyFileNoteChange event);

    // Sends a new media or voice note; after it, edit and reply mode end.
    QCoro::Task<> sendMedia(MessageType type, QString key, QString caption);
    // The file's relation takes the note once.
    void linkToFile(const FileNote &note);
    void toast(const QString &text) const;

    FileNotesServices m_services;
    FileNotesRepository m_notes;
    std::unique_ptr<Receiver> m_receiver;
};

// The name of the file note thread's holder where the file pages look for it.
using FileNotesBloc = FileNotesStateHolder;

} // namespace dv

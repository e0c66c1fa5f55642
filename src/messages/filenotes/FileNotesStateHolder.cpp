/*
 * Runs the note thread of one file: handlers copy the current state, change the copy and publish
 * it. The load reads the file, the signed-in author and the notes from the store, then subscribes
 * to activity events, which come back to the holder as live changes. Sending, editing and deleting
 * go through the notes repository and change the list only after the server has agreed. Stored
 * notes become shown messages in one conversion, whose path argument says whether they are loaded,
 * quoted or live. Handlers that wait for the server check that the holder still exists and is open
 * before they touch it again.
 */
#include "messages/filenotes/FileNotesStateHolder.h"

#include "common/media/AppImage.h"
#include "common/media/MediaSaver.h"
#include "common/messages/AppToast.h"
#include "common/state/PageEventRegistry.h"
#include "objectdb/StoreError.h"
#include "repositories/AccountRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/JsonFields.h"
#include "server/UploadService.h"
#include "services/files/FileService.h"
#include "shell/SessionManager.h"
#include "shell/SettingsRepository.h"
#include "store/LocalStore.h"
#include "store/entities/User.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <boost/json/parse.hpp>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kVoiceUploadKind = 3;
const QString kStoreErrorText = u"خطایی رخ داده است (کد 102)"_s;

// Position of the first message with this id, or -1. A note without a server id is shown with an
// empty id, so an empty id can match such a message.
int indexOf(const std::vector<ThreadMessage> &messages, const QString &id)
{
    for (std::size_t i = 0; i < messages.size(); ++i)
        if (messages[i].id == id)
            return int(i);
    return -1;
}

// Only an account of type user is shown as admin; other types, and a note whose author cannot be
// found, count as agent.
std::optional<ThreadRole> roleOf(const std::shared_ptr<User> &user)
{
    return user && user->userType == UserType::user ? ThreadRole::admin : ThreadRole::agent;
}

} // namespace

// Never fails: text that is no JSON, or JSON that is no object, gives the default arguments, and a
// file_id that does not read as an integer gives 0. For example {"file_id": 12} gives fileId 12.
FileNoteArgs FileNoteArgs::fromJson(const QString &text)
{
    FileNoteArgs args;
    boost::system::error_code error;
    const boost::json::value value = boost::json::parse(text.toStdString(), error);
    if (error || !value.is_object())
        return args;
    if (const auto *id = value.as_object().if_contains("file_id"))
        args.fileId = integerOf(*id).value_or(0);
    return args;
}

// The callbacks not set here stay empty and have their defaults where they are used: the toast
// falls back to showToast, the tokens to those of the signed-in user.
FileNotesServices FileNotesServices::of(SessionManager &session)
{
    FileNotesServices services{session.store(), session.apiSession(), session.pageEvents(), &session.uploads(), {}, {},
                               {}, {}};
    // The lambdas keep a bare pointer to the session, so the services must not be used once the
    // session is gone. Each call builds its own SettingsRepository and therefore holds nothing
    // between calls.
    SessionManager *owner = &session;
    services.settings = [owner] { return SettingsRepository(*owner).settings(); };
    services.saveSettings = [owner](const std::shared_ptr<Settings> &settings) {
        SettingsRepository(*owner).saveSettings(settings);
    };
    return services;
}

// Hands the bubbles' actions to the holder as events.
class FileNotesStateHolder::Receiver : public NoteEventReceiver {
public:
    explicit Receiver(FileNotesStateHolder &holder) : m_holder(&holder) {}
    void add(ReplyToThreadMessage event) override
    {
        if (m_holder)
            m_holder->Bloc::add(std::move(event));
    }
    void add(EditNoteMessage event) override
    {
        if (m_holder)
            m_holder->Bloc::add(std::move(event));
    }
    void add(DeleteNoteMessage event) override
    {
        if (m_holder)
            m_holder->Bloc::add(std::move(event));
    }

private:
    QPointer<FileNotesStateHolder> m_holder;
};

// m_notes is built from m_services, so m_services has to stay declared before it in the class:
// members are initialised in the order of declaration, not in the order written here.
FileNotesStateHolder::FileNotesStateHolder(FileNotesServices services, QObject *parent)
    : Bloc(FileNotesState{}, u"file_note_page_"_s, parent)
    , m_services(std::move(services))
    , m_notes(m_services.api, m_services.hub, m_services.tokens)
    , m_receiver(std::make_unique<Receiver>(*this))
{
    on(&FileNotesStateHolder::onLoad);
    on(&FileNotesStateHolder::onReplace);
    on(&FileNotesStateHolder::onSendText);
    on(&FileNotesStateHolder::onSendMedia);
    on(&FileNotesStateHolder::onDelete);
    on(&FileNotesStateHolder::onEdit);
    on(&FileNotesStateHolder::onReply);
    on(&FileNotesStateHolder::onClear);
    on(&FileNotesStateHolder::onSendVoice);
    on(&FileNotesStateHolder::onChangeColor);
    on(&FileNotesStateHolder::onTogglePalette);
    on(&FileNotesStateHolder::onLiveChange);
}

// Receiver is a complete type only in this file, so the destructor that frees it is defined here.
FileNotesStateHolder::~FileNotesStateHolder() = default;

NoteEventReceiver &FileNotesStateHolder::receiver()
{
    return *m_receiver;
}

// The page-event subscriptions under this holder's key go before the base closes, so that no
// activity is delivered to a holder that is shutting down.
QCoro::Task<> FileNotesStateHolder::close()
{
    m_services.bus.removeOwner(ownerKey());
    co_await Bloc::close();
}

void FileNotesStateHolder::toast(const QString &text) const
{
    if (m_services.toast)
        m_services.toast(text);
    else
        showToast(text);
}

// What a load of the whole thread reads once rather than once a note: the authors (a
// thread has a handful for its thousands of notes), and the loaded notes by server id,
// where the answers among them find what they quote.
struct FileNotesStateHolder::LoadLookups {
    // The pointers lead into the vector given to the constructor, which must outlive the lookups
    // and must not grow or shrink meanwhile. A null value marks an id that more than one loaded
    // note carries.
    QHash<QString, const FileNote *> notes;
    QHash<ObjectId, std::shared_ptr<User>> users;

    explicit LoadLookups(const std::vector<FileNote> &loaded)
    {
        notes.reserve(qsizetype(loaded.size()));
        for (const FileNote &note : loaded) {
            if (!note.serverId || note.serverId->isEmpty())
                continue;
            // Two notes of one id: the store's lookup decides which is quoted.
            const auto at = notes.find(*note.serverId);
            // A third note of the same id finds the entry already there and sets it to null again,
            // so a repeated id can never end up pointing at one of its notes.
            if (at == notes.end())
                notes.insert(*note.serverId, &note);
            else
                *at = nullptr;
        }
    }

    // The first note of an author resolves the user, later ones reuse the pointer. A null result
    // is kept as well, so a vanished author is looked up once and not for each of his notes. An id
    // of 0 cannot tell authors apart and bypasses the cache; otherwise unrelated notes would share
    // one entry.
    std::shared_ptr<User> authorOf(const FileNote &note)
    {
        const ObjectId id = note.user.targetId();
        if (id == 0)
            return note.user.target();
        auto at = users.find(id);
        if (at == users.end())
            at = users.insert(id, note.user.target());
        return *at;
    }
};

std::optional<ThreadMessage> FileNotesStateHolder::messageOf(const FileNote &note, Path path) const
{
    return messageOf(note, path, nullptr);
}

// Turns a stored note into what the thread draws, or none when its type has no thread kind. The
// path decides the fallbacks: loading fills in everything including the quoted note, a reply
// reference gets placeholder captions and no role, and a live note leaves repliedMessage to its
// caller. Without lookups the author is resolved from the note itself.
std::optional<ThreadMessage> FileNotesStateHolder::messageOf(const FileNote &note, Path path,
                                                             LoadLookups *lookups) const
{
    const auto kind = threadKindOf(note.messageType);
    if (!kind)
        return std::nullopt;
    const std::shared_ptr<User> user = lookups ? lookups->authorOf(note) : note.user.target();
    ThreadMessage message;
    message.id = note.serverId.value_or(QString());
    message.kind = *kind;
    message.createdAt = note.createdDate;
    message.author.id = user ? user->serverId.value_or(QString()) : QString();
    switch (path) {
    case Path::loading:
        // Here the deleted-user name stands only for a missing user; a user who exists but has no
        // name is shown with an empty one.
        message.author.firstName = user ? user->fullName.value_or(QString()) : kDeletedUser.toString();
        message.author.imageUrl = profileImageUrlOrDefault(user.get());
        message.author.role = roleOf(user);
        break;
    case Path::replyReference:
        // A quote is stricter than a loaded note: a user with a missing or empty name is also
        // shown under the deleted-user name, and a missing user gets no picture at all.
        message.author.firstName = user && user->fullName && !user->fullName->isEmpty() ? *user->fullName
                                                                                        : kDeletedUser.toString();
        message.author.imageUrl = user ? profileImageUrlOrDefault(user.get()) : QString();
        break;
    case Path::live:
        message.author.firstName = user ? user->fullName.value_or(QString()) : QString();
        message.author.imageUrl = profileImageUrlOrDefault(user.get());
        message.author.role = roleOf(user);
        break;
    }
    const QString text = note.message.value_or(QString());
    if (*kind == ThreadMessageKind::text) {
        message.text = text;
    } else {
        // Only the first document is shown. A media note without documents keeps an empty uri and
        // is still returned.
        message.uri = note.documents && !note.documents->isEmpty() ? note.documents->first() : QString();
        message.name = fileNameOfPath(message.uri);
        message.size = 1;
        if (*kind == ThreadMessageKind::audio) {
            message.durationMs = -1;
            if (path != Path::replyReference)
                message.mimeType = u"audio/mp4"_s;
            // A recording carries its text when it is loaded or quoted, and a quote without text
            // gets the voice-note placeholder. On the live path extra stays unset, so code that
            // changes a caption has to test it first.
            if (path == Path::loading)
                message.extra = ThreadExtra{text, std::nullopt};
            else if (path == Path::replyReference)
                message.extra = ThreadExtra{text.isEmpty() ? u"یادداشت صوتی"_s : text, std::nullopt};
        } else {
            QString caption = text;
            if (path == Path::replyReference && caption.isEmpty())
                caption = *kind == ThreadMessageKind::image ? u"تصویر"_s : u"ویدئو"_s;
            message.extra = ThreadExtra{caption, std::nullopt};
        }
    }
    // Only loading resolves the quoted note, and that note is built as a reply reference, which
    // ends the recursion after one level. If C answers B and B answers A, C shows B, and the B
    // inside it shows no A.
    if (path == Path::loading)
        message.repliedMessage = replyReferenceOf(note.repliedTo, lookups);
    return message;
}

std::shared_ptr<const ThreadMessage> FileNotesStateHolder::replyReferenceOf(const std::optional<QString> &serverId) const
{
    return replyReferenceOf(serverId, nullptr);
}

std::shared_ptr<const ThreadMessage> FileNotesStateHolder::replyReferenceOf(const std::optional<QString> &serverId,
                                                                            LoadLookups *lookups) const
{
    // A note that answers nothing quotes nothing, even when a stored note lacks an id.
    if (!serverId || serverId->isEmpty())
        return nullptr;
    // value() gives null both for an id that was not loaded and for one marked as repeated; either
    // way the store is asked next. A note the store does not have is quoted as nothing, and the
    // answer is still shown.
    const FileNote *note = lookups ? lookups->notes.value(*serverId) : nullptr;
    // Declared outside the branch because note may point into it until the message below is built.
    std::optional<FileNote> stored;
    if (!note) {
        stored = m_notes.findNote(*serverId);
        if (!stored)
            return nullptr;
        note = &*stored;
    }
    auto message = messageOf(*note, Path::replyReference, lookups);
    return message ? std::make_shared<const ThreadMessage>(std::move(*message)) : nullptr;
}

// Adds a saved note to the notes of its file. A note with id 0 has no stored object to link, and
// without a loaded file there is nothing to link it to.
void FileNotesStateHolder::linkToFile(const FileNote &note)
{
    const std::optional<FileViewModel> &file = state().file;
    if (!file || note.id == 0)
        return;
    FileRepository &files = *ServiceLocator::get<FileRepository>(m_services.hub);
    files.inWriteTransaction([&] {
        // The file is read again inside the transaction instead of writing back the copy held by
        // the state, which may be older than the store and would overwrite newer fields. The
        // containsId test keeps an edited note, linked when it was created, from being added a
        // second time.
        auto stored = files.getById<File>(file->file().id);
        if (stored && !stored->notes.containsId(note.id)) {
            stored->notes.add(note);
            files.put(*stored);
        }
    });
}

// Everything is gathered in next and messages and published once at the end, so a file that is not
// found or a store error leaves the shown state untouched. Only the store error raises a toast.
QCoro::Task<> FileNotesStateHolder::onLoad(LoadFileNotes event)
{
    const FileNoteArgs args = FileNoteArgs::fromJson(event.arguments);
    FileNotesState next = state();
    std::vector<ThreadMessage> messages;
    try {
        next.accessRights = AccountRepository(m_services.api, m_services.hub).accessRights();
        FileService files(m_services.api, m_services.hub,
                          m_services.tokens ? m_services.tokens : FileService::signedInUserTokens(m_services.hub));
        next.file = files.loadFileViewModel(ObjectId(args.fileId));
        if (!next.file)
            co_return;
        const std::shared_ptr<Settings> settings = m_services.settings ? m_services.settings() : nullptr;
        next.threadColor = settings ? int(settings->chatColor) : 0;
        const auto &user = m_services.hub.currentUser();
        ThreadAuthor author;
        author.firstName = user && user->fullName ? *user->fullName : kDeletedUser.toString();
        author.id = user ? user->serverId.value_or(QString()) : QString();
        author.imageUrl = user ? user->image.value_or(QString()) : QString();
        author.role = user && user->userType == UserType::user ? ThreadRole::admin : ThreadRole::agent;
        next.author = author;
        const std::vector<FileNote> notes = m_notes.notesOfFile(next.file->file().serverId.value_or(QString()));
        // lookups points into notes, so notes has to stay unchanged and in scope until the loop is
        // done.
        LoadLookups lookups(notes);
        messages.reserve(notes.size());
        for (const FileNote &note : notes)
            if (auto message = messageOf(note, Path::loading, &lookups))
                messages.push_back(std::move(*message));
    } catch (const StoreError &error) {
        qWarning() << "file notes:" << error.what();
        toast(kStoreErrorText);
        co_return;
    }
    // The subscription comes after the reads that can fail, so a failed load leaves none behind.
    // The callback changes no state itself: it only adds events, and onLiveChange then works on
    // the state of its own time. It holds a QPointer because the bus may call it when the holder
    // is already gone.
    QPointer self(this);
    subscribePageEvent(m_services.bus, u"activity_notify"_s, [self](const QVariant &value) {
        if (!self || self->isClosed())
            return;
        const QVariantMap payload = value.toMap();
        const QString type = payload.value(u"type"_s).toString();
        const QString fileId = payload.value(u"fileId"_s).toString();
        // A create or an edit names one note in id and is dropped when that is empty. A delete
        // lists its notes in ids and becomes one event for each: ids a and b give two changes.
        if ((type == u"create" || type == u"edit") && payload.value(u"id"_s).isValid()
            && !payload.value(u"id"_s).toString().isEmpty()) {
            self->add(ApplyFileNoteChange{payload.value(u"id"_s).toString(), type, fileId});
        } else if (type == u"delete") {
            for (const QString &id : payload.value(u"ids"_s).toStringList())
                self->add(ApplyFileNoteChange{id, type, fileId});
        }
    });
    next.status = FileNoteStatus::normal;
    next.messages = std::make_shared<const std::vector<ThreadMessage>>(std::move(messages));
    next.textController = std::make_shared<TextController>();
    publish(std::move(next));
}

QCoro::Task<> FileNotesStateHolder::onReplace(ReplaceNoteMessage event)
{
    const auto &messages = *state().messages;
    if (event.index < 0 || event.index >= int(messages.size()))
        co_return;
    // The published list is shared and const, so it is copied, changed and published as a new one;
    // whoever still holds an earlier state keeps the list that belongs to it.
    auto changed = messages;
    changed[std::size_t(event.index)] = std::move(event.message);
    FileNotesState next = state();
    next.messages = std::make_shared<const std::vector<ThreadMessage>>(std::move(changed));
    publish(std::move(next));
}

// Creates a note, or saves a change when a message is being edited. Both targets are copied before
// the wait, so this request and the handling of its answer keep to the note chosen when the text
// was sent, whatever the state holds by then.
QCoro::Task<> FileNotesStateHolder::onSendText(SendNoteText event)
{
    if (event.text.isEmpty()) {
        toast(kEmptyText.toString());
        co_return;
    }
    if (!state().file)
        co_return;
    const File &file = state().file->file();
    const std::optional<ThreadMessage> editing = state().editingMessage;
    const std::optional<ThreadMessage> replying = state().replyTarget;
    FileNoteSave save;
    save.propertyId = file.serverId.value_or(QString());
    save.propertyType = file.propertyType;
    save.type = 1;
    save.message = event.text;
    if (!editing) {
        if (replying)
            save.repliedTo = replying->id;
    } else {
        // The request body carries the whole note and not just the new text. An edit therefore
        // sends the old answer target, type and media link again; without them a captioned picture
        // would go out as a plain text note with no attachment.
        save.editingId = editing->id;
        if (editing->repliedMessage)
            save.repliedTo = editing->repliedMessage->id;
        save.type = dbCodeOf(std::optional<MessageType>(messageTypeOf(editing->kind))).value_or(1);
        if (editing->kind != ThreadMessageKind::text)
            save.mediaLinks = QStringList{editing->uri};
    }
    // The holder can be destroyed or closed while the server answers. self has to be tested first,
    // since isClosed() reads the holder itself.
    QPointer self(this);
    // The task is named for the reason given in FileNotesRepository::saveNote.
    QCoro::Task<std::optional<FileNote>> saving = m_notes.saveNote(save);
    const std::optional<FileNote> note = co_await saving;
    if (!self || isClosed())
        co_return;
    // The state is read again after the wait, so that messages which arrived or went in the
    // meantime are not undone by an older copy.
    FileNotesState next = state();
    if (note) {
        linkToFile(*note);
        auto messages = *next.messages;
        if (!editing) {
            if (auto message = messageOf(*note, Path::live)) {
                // The live path sets no quote, so it is resolved here from the id that was sent.
                // The new message then goes to the front of the list, where live notes are placed
                // too.
                message->repliedMessage = replyReferenceOf(save.repliedTo);
                messages.insert(messages.begin(), std::move(*message));
            }
        } else if (const int at = indexOf(messages, editing->id); at >= 0) {
            // A text shows what the store holds after the server's answer, a caption shows what
            // was typed. A message without extra stays as it was, and one that left the list
            // during the wait is not put back.
            ThreadMessage &shown = messages[std::size_t(at)];
            if (editing->kind == ThreadMessageKind::text)
                shown.text = note->message.value_or(QString());
            else if (shown.extra)
                shown.extra->message = event.text;
        }
        next.messages = std::make_shared<const std::vector<ThreadMessage>>(std::move(messages));
    } else if (next.textController && next.textController->text().isEmpty()) {
        // The composer emptied its box when it sent: a refused note gives the text back.
        next.textController->setText(event.text);
    }
    next.status = FileNoteStatus::normal;
    next.editingMessage.reset();
    next.replyTarget.reset();
    publish(std::move(next));
}

// The common end of sending a picture, a video or a recording: a note with key as its only link.
// type, key and caption are taken by value because they must live in the coroutine's frame. When
// the server refuses, nothing is published, so the reply target stays chosen for another try.
QCoro::Task<> FileNotesStateHolder::sendMedia(MessageType type, QString key, QString caption)
{
    if (!state().file)
        co_return;
    const File &file = state().file->file();
    FileNoteSave save;
    save.propertyId = file.serverId.value_or(QString());
    save.propertyType = file.propertyType;
    // A picture or a recording sent while a note is edited is a note of its own: the
    // edited note keeps its text on the server.
    save.editingId.reset();
    if (state().replyTarget)
        save.repliedTo = state().replyTarget->id;
    save.type = dbCodeOf(std::optional<MessageType>(type)).value_or(3);
    save.message = caption;
    save.mediaLinks = QStringList{key};
    QPointer self(this);
    QCoro::Task<std::optional<FileNote>> saving = m_notes.saveNote(save);
    const std::optional<FileNote> note = co_await saving;
    if (!self || isClosed() || !note)
        co_return;
    linkToFile(*note);
    FileNotesState next = state();
    auto messages = *next.messages;
    if (auto message = messageOf(*note, Path::live)) {
        if (message->kind == ThreadMessageKind::audio)
            message->extra.reset();
        message->repliedMessage = replyReferenceOf(save.repliedTo);
        messages.insert(messages.begin(), std::move(*message));
    }
    next.messages = std::make_shared<const std::vector<ThreadMessage>>(std::move(messages));
    next.status = FileNoteStatus::normal;
    next.editingMessage.reset();
    next.replyTarget.reset();
    publish(std::move(next));
}

QCoro::Task<> FileNotesStateHolder::onSendMedia(SendNoteMedia event)
{
    // There are only two cases: a key that does not look like an image path is sent as a video.
    co_await sendMedia(isImagePath(event.key) ? MessageType::image : MessageType::video, event.key, event.caption);
}

// Two steps, each of which may end it: the upload gives the key, then the note is sent with it.
// The file is checked first so that nothing is uploaded without a file to attach it to. sendMedia
// reads the reply target after the upload, so one chosen or cleared during the upload still
// counts.
QCoro::Task<> FileNotesStateHolder::onSendVoice(SendNoteVoice event)
{
    if (!m_services.uploads || !state().file)
        co_return;
    QPointer self(this);
    QCoro::Task<std::optional<QString>> uploading = m_services.uploads->upload(kVoiceUploadKind, event.path);
    const std::optional<QString> key = co_await uploading;
    if (!self || isClosed() || !key)
        co_return;
    co_await sendMedia(MessageType::voice, *key, QString());
}

QCoro::Task<> FileNotesStateHolder::onDelete(DeleteNoteMessage event)
{
    QPointer self(this);
    QCoro::Task<bool> deleting = m_notes.deleteNote(event.id);
    const bool deleted = co_await deleting;
    if (!self || isClosed() || !deleted)
        co_return;
    FileNotesState next = state();
    auto messages = *next.messages;
    // Removal goes by id and not by a position remembered before the wait. If a live delete has
    // already taken the message out, nothing matches and the list stays as it is.
    std::erase_if(messages, [&](const ThreadMessage &message) { return message.id == event.id; });
    next.messages = std::make_shared<const std::vector<ThreadMessage>>(std::move(messages));
    next.status = FileNoteStatus::normal;
    publish(std::move(next));
}

// Puts the text, or the caption of a media message, into the composer and marks the message as
// edited. The controller is shared between states, so the box changes at once and not with the
// publish. Editing and replying exclude each other, hence the reset of the reply target.
QCoro::Task<> FileNotesStateHolder::onEdit(EditNoteMessage event)
{
    FileNotesState next = state();
    if (next.textController)
        next.textController->setText(event.message.kind == ThreadMessageKind::text ? event.message.text
                                                                                   : event.message.caption());
    next.status = FileNoteStatus::normal;
    next.editingMessage = std::move(event.message);
    next.replyTarget.reset();
    publish(std::move(next));
    co_return;
}

// The counterpart of onEdit: choosing a message to answer ends an edit. The text already in the
// composer is left alone.
QCoro::Task<> FileNotesStateHolder::onReply(ReplyToThreadMessage event)
{
    FileNotesState next = state();
    next.status = FileNoteStatus::normal;
    next.editingMessage.reset();
    next.replyTarget = std::move(event.message);
    publish(std::move(next));
    co_return;
}

// Leaves both modes without touching the composer's text.
QCoro::Task<> FileNotesStateHolder::onClear(ClearNoteEditAndReply)
{
    FileNotesState next = state();
    next.status = FileNoteStatus::normal;
    next.editingMessage.reset();
    next.replyTarget.reset();
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileNotesStateHolder::onChangeColor(ChangeThreadColor event)
{
    if (m_services.settings && m_services.saveSettings) {
        // A copy is changed and saved before the state is, so a store error keeps the old colour
        // on the screen and in the settings object. Without the settings callbacks only the shown
        // colour changes.
        auto changed = std::make_shared<Settings>(*m_services.settings());
        changed->chatColor = event.color;
        try {
            m_services.saveSettings(changed);
        } catch (const StoreError &error) {
            qWarning() << "thread colour:" << error.what();
            toast(kStoreErrorText);
            co_return;
        }
    }
    FileNotesState next = state();
    next.threadColor = event.color;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileNotesStateHolder::onTogglePalette(ToggleThreadPalette event)
{
    FileNotesState next = state();
    next.paletteOpen = event.open;
    publish(std::move(next));
    co_return;
}

// Brings in a change reported by the page-event bus. Changes for another file are dropped here,
// since the subscription does not filter by file.
QCoro::Task<> FileNotesStateHolder::onLiveChange(ApplyFileNoteChange event)
{
    const std::optional<FileViewModel> &file = state().file;
    if (!file || file->file().serverId.value_or(QString()) != event.fileId)
        co_return;
    FileNotesState next = state();
    auto messages = *next.messages;
    if (event.type == u"create" || event.type == u"edit") {
        std::optional<FileNote> note;
        try {
            // The event carries only ids, so the note itself has to be in the store before the
            // event arrives. When it is not found or the read fails, the list keeps its messages.
            note = m_notes.findNote(event.id);
        } catch (const StoreError &error) {
            qWarning() << "file notes:" << error.what();
        }
        if (note) {
            // A note already shown, edited or sent again by its server, takes its old place.
            int at = -1;
            if (const int shown = indexOf(messages, note->serverId.value_or(QString())); shown >= 0) {
                at = shown;
                messages.erase(messages.begin() + shown);
            }
            if (auto message = messageOf(*note, Path::live)) {
                if (message->kind == ThreadMessageKind::audio)
                    message->extra.reset();
                message->repliedMessage = replyReferenceOf(note->repliedTo);
                // The old entry was erased first, so its index is at most the new size and is
                // valid for insert. With five messages and an edited text at 4, the erase leaves
                // four, and inserting at 4 appends it where it stood. A note not shown before has
                // at = -1 and goes to 0.
                const int place = message->kind == ThreadMessageKind::text && at >= 0 ? at : 0;
                messages.insert(messages.begin() + place, std::move(*message));
            }
        }
    } else if (event.type == u"delete") {
        std::erase_if(messages, [&](const ThreadMessage &message) { return message.id == event.id; });
    }
    next.messages = std::make_shared<const std::vector<ThreadMessage>>(std::move(messages));
    next.status = FileNoteStatus::normal;
    next.editingMessage.reset();
    next.replyTarget.reset();
    publish(std::move(next));
    co_return;
}

} // namespace dv

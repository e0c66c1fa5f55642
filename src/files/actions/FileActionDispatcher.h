#pragma once

#include "common/routing/RouteArguments.h"
#include "services/files/FileListState.h"
#include "store/entities/Hashtag.h"
#include "store/entities/User.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace dv {

class FileListBloc;
class SessionManager;

// Every event the file actions send to the list's state holder.
using FileListEvent = std::variant<FileActionEvent, BulkActionEvent, CopyFileEvent, DeleteFileEvent, SelectFileEvent,
                                   SetListFileHashtagsEvent, ReloadFileEvent, SendFilesToColleaguesEvent,
                                   MatchTagChanged, LabelFilterSelected>;
using FileListEventSink = std::function<void(FileListEvent event)>;

// The events go to that holder while it lives.
FileListEventSink sinkOf(FileListBloc &bloc);

// The agent's channel as the file actions need it.
struct AgentChannelRef {
    QString id;
    QString link;
};

// What the file actions need of the running application. makeFileActionServices fills
// it from the session, the publishing pieces among them; tests fill their own (a piece
// left unset: its entry does nothing).
struct FileActionServices {
    FileListEventSink send;
    // The channel the session holds, none while none is loaded.
    std::function<std::optional<AgentChannelRef>()> channel;
    // The public web site's base address, ending in "/".
    std::function<QString()> publicSiteBase;
    // The rights of the signed-in user as stored now (identity verification changes them).
    std::function<std::optional<AccessRights>()> currentRights;
    // The account's hashtags in store order.
    std::function<std::vector<Hashtag>()> hashtags;
    // The agents of the signed-in agency.
    std::function<std::vector<User>()> agencyMembers;
    // Pushes a route; the handler gets the value the page closed with. By default pushRoute.
    std::function<void(QWidget *context, const QString &route, const RouteArguments &arguments,
                       std::function<void(const QVariant &result)> onClosed)>
        pushRoute;
    // Opens an address in the system browser. By default openUrl.
    std::function<void(const QString &address)> openUrl;
    // Asks for the national code; onVerified runs when the user closes the success page.
    // By default the dispatcher's identity check.
    std::function<void(QWidget *context, const std::optional<AccessRights> &rights, std::function<void()> onVerified)>
        verifyIdentity;
    // The post in the agent's channel; onPosted runs when the post succeeded.
    std::function<void(QWidget *context, const FileViewModel &file, const AccessRights &rights,
                       std::function<void()> onPosted)>
        openChannelPostEditor;
    // The public advertisement editor of the file.
    std::function<void(QWidget *context, const FileViewModel &file, const AccessRights &rights)> openPublicAdEditor;
};

// The services of the signed-in session, the events going to send.
FileActionServices makeFileActionServices(SessionManager &session, FileListEventSink send);

// The public address of a file in the agent's channel: the base, the channel's link and
// the file's automatic code, each a single percent-encoded path segment; none unless
// the base is an http(s) address and both can be a segment (not empty, "." or "..").
std::optional<QString> publicLinkUrl(const QString &base, const QString &channelLink, const QString &autoCode);

// The route arguments of the file actions: the JSON records under "query".
RouteArguments fileFormArguments(const FileViewModel &file);
RouteArguments fileHistoryArguments(const FileViewModel &file);
RouteArguments sendToColleaguesArguments(const FileViewModel &file);
RouteArguments matchListArguments(const FileViewModel &file);
RouteArguments fileNoteArguments(const FileViewModel &file);

// Runs one action key chosen for one file of a list: asks, opens a chooser, a sheet or a
// page, and sends the resulting event. Made for one key; what it leaves behind (the
// handlers of sheets and pages) holds copies of what it needs.
class FileActionDispatcher {
public:
    FileActionDispatcher(FileViewModel file, std::optional<AccessRights> rights, FileListState listState, int index,
                         FileActionServices services);

    // Unknown keys do nothing.
    void run(const QString &key, QWidget *context) const;

    // The national code check of the services that name none. Set by the application,
    // which knows the account screens; unset, the channel post waits for a verified user.
    using IdentityCheck = std::function<void(QWidget *context, const std::optional<AccessRights> &rights,
                                             std::function<void()> onVerified)>;
    static void setIdentityCheck(IdentityCheck check);

    static constexpr QStringView kRetryText = u"لطفا مجدد تلاش نمایید";
    static constexpr QStringView kNoChannelText = u"اطلاعات کانال شما ناقص است.";

private:
    void setLabel(const QString &key) const;
    void editFile(QWidget *context) const;
    void openEditForm(QWidget *context) const;
    void sendToColleagues(QWidget *context) const;
    void chooseHashtags(QWidget *context) const;
    void shareToChannel(QWidget *context) const;
    void previewInChannel() const;
    void sendAction(const QString &key, std::variant<bool, qint64> value, std::optional<qint64> date = {}) const;

    FileViewModel m_file;
    std::optional<AccessRights> m_rights;
    FileListState m_list;
    int m_index = 0;
    FileActionServices m_services;
};

// A menu choice of a list item: a gone item (no context) answers with the retry toast.
void runMenuAction(QWidget *item, const QString &key, const FileListState &state, int index,
                   const FileActionServices &services);
// A choice of the match-status menu; "view" runs openFile.
void onMatchStatusChosen(const QString &key, const FileViewModel &file, const FileActionServices &services,
                         const std::function<void()> &openFile);
// The notes of the file; reloadFile runs when the notes page has closed.
void openNotes(QWidget *item, const FileViewModel &file, const FileActionServices &services,
               std::function<void()> reloadFile);

} // namespace dv

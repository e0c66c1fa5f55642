#include "files/actions/FileActionDispatcher.h"

#include "common/desktop/OpenUrl.h"
#include "common/dialogs/ListDialogs.h"
#include "common/messages/AppToast.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteHelpers.h"
#include "files/actions/FileConfirmations.h"
#include "files/list/FileListBloc.h"
#include "widgets/publish/PublishWidgets.h"
#include "files/publish/Publishing.h"
#include "repositories/AccountRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/PathSegment.h"
#include "server/WebAddress.h"
#include "services/files/FileListArgs.h"
#include "shell/SessionManager.h"

#include <QtCore/QUrl>

#include <boost/json/object.hpp>

namespace dv {

using namespace Qt::Literals::StringLiterals;

namespace {

FileActionDispatcher::IdentityCheck &identityCheck()
{
    static FileActionDispatcher::IdentityCheck check;
    return check;
}

QString serverIdOf(const FileViewModel &file)
{
    return file.file().serverId.value_or(QString());
}

QString userServerId(const std::optional<AccessRights> &rights)
{
    return rights && rights->user() ? rights->user()->serverId.value_or(QString()) : QString();
}

// The value a colleagues page hands back: a list of texts, else none.
std::optional<QStringList> textList(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList out;
    for (const QVariant &item : value.toList()) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

std::optional<QString> readText(const boost::json::object &record, std::string_view key)
{
    const auto *value = record.if_contains(key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return QString::fromUtf8(value->as_string().data(), qsizetype(value->as_string().size()));
    if (value->is_int64())
        return QString::number(value->as_int64());
    return std::nullopt;
}

} // namespace

FileListEventSink sinkOf(FileListBloc &bloc)
{
    return [holder = QPointer<FileListBloc>(&bloc)](FileListEvent event) {
        if (holder)
            std::visit([&](auto &&e) { holder->add(std::move(e)); }, std::move(event));
    };
}

FileActionServices makeFileActionServices(SessionManager &session, FileListEventSink send)
{
    QPointer<SessionManager> owner(&session);
    FileActionServices services;
    services.send = std::move(send);
    services.channel = [owner]() -> std::optional<AgentChannelRef> {
        if (!owner || !owner->agentChannel())
            return std::nullopt;
        const auto &record = *owner->agentChannel();
        AgentChannelRef channel;
        channel.id = readText(record, "_id").value_or(QString());
        channel.link = readText(record, "link").value_or(QString());
        return channel;
    };
    // The same public site as the private links and the ad pages.
    services.publicSiteBase = [] { return webBaseAddress(); };
    services.currentRights = [owner]() -> std::optional<AccessRights> {
        if (!owner)
            return std::nullopt;
        return AccountRepository(owner->apiSession(), owner->store()).accessRights(false);
    };
    services.hashtags = [owner]() -> std::vector<Hashtag> {
        if (!owner)
            return {};
        const auto users = ServiceLocator::get<UserRepository>(owner->store());
        const auto account = users->currentAccount();
        if (!account)
            return {};
        return users->box<Hashtag>().query(Hashtag_::userId.equals(ObjectId(account->id))).build().find();
    };
    services.agencyMembers = [owner]() -> std::vector<User> {
        if (!owner)
            return {};
        return AccountRepository(owner->apiSession(), owner->store()).agencyMembers();
    };
    services.openChannelPostEditor = [](QWidget *context, const FileViewModel &file, const AccessRights &rights,
                                        std::function<void()> onPosted) {
        openChannelPostEditor(context, file, rights, std::move(onPosted));
    };
    services.openPublicAdEditor = [](QWidget *context, const FileViewModel &file, const AccessRights &rights) {
        openPublicAdEditor(context, file, rights);
    };
    return services;
}

std::optional<QString> publicLinkUrl(const QString &base, const QString &channelLink, const QString &autoCode)
{
    if (channelLink.isEmpty() || autoCode.isEmpty())
        return std::nullopt;
    QString root = base.trimmed();
    if (!root.endsWith(u'/'))
        root += u'/';
    if (!isWebAddress(QUrl(root)))
        return std::nullopt;
    // The link and the code come from the server: each stays one segment under the base.
    const auto link = pathSegment(channelLink);
    const auto code = pathSegment(autoCode);
    if (!link || !code)
        return std::nullopt;
    return root + *link + u'/' + *code;
}

RouteArguments fileFormArguments(const FileViewModel &file)
{
    const qint64 trade = file.file().tradeType;
    const bool offer = (trade >= 1 && trade <= 4) || (trade >= 9 && trade <= 12);
    return queryArguments({{"page_type", offer ? 2 : 3}, {"file_id", file.file().id}});
}

RouteArguments fileHistoryArguments(const FileViewModel &file)
{
    boost::json::object record;
    if (file.file().serverId)
        record["file_id"] = file.file().serverId->toStdString();
    return queryArguments(record);
}

RouteArguments sendToColleaguesArguments(const FileViewModel &file)
{
    return queryArguments({{"file_id", file.file().id}});
}

RouteArguments matchListArguments(const FileViewModel &file)
{
    FileListArgs args;
    args.channelPage = false;
    args.matchFileId = file.file().id;
    args.pageTitle = u"فایل های مرتبط"_s;
    args.removeWhenDelete = true;
    args.isSearch = false;
    args.isFiltered = false;
    args.canSetArchiveDate = false;
    return queryArguments(args.toJson());
}

RouteArguments fileNoteArguments(const FileViewModel &file)
{
    return queryArguments({{"file_id", file.file().id}});
}

namespace {

void pushWith(const FileActionServices &services, QWidget *context, const QString &route,
              const RouteArguments &arguments, std::function<void(const QVariant &)> onClosed = {},
              PendingRouteResult result = {})
{
    if (result) {
        // The page takes the callback as it opens; whatever is left of it goes when the
        // page closes, so that no later page hears it.
        onClosed = [release = offerRouteResult(std::move(result)), closed = std::move(onClosed)](const QVariant &value) {
            release();
            if (closed)
                closed(value);
        };
    }
    if (services.pushRoute) {
        services.pushRoute(context, route, arguments, std::move(onClosed));
        return;
    }
    [](QWidget *where, QString name, RouteArguments args, std::function<void(const QVariant &)> done) -> QCoro::Task<> {
        co_await pushRoute(where, std::move(name), std::move(args), std::move(done));
    }(context, route, arguments, std::move(onClosed));
}

} // namespace

void FileActionDispatcher::setIdentityCheck(IdentityCheck check)
{
    identityCheck() = std::move(check);
}

FileActionDispatcher::FileActionDispatcher(FileViewModel file, std::optional<AccessRights> rights,
                                           FileListState listState, int index, FileActionServices services)
    : m_file(std::move(file)), m_rights(std::move(rights)), m_list(std::move(listState)), m_index(index),
      m_services(std::move(services))
{
}

void FileActionDispatcher::sendAction(const QString &key, std::variant<bool, qint64> value, std::optional<qint64> date) const
{
    if (m_services.send)
        m_services.send(FileActionEvent{FileAction{key, serverIdOf(m_file), value, date}});
}

void FileActionDispatcher::run(const QString &key, QWidget *context) const
{
    // The handlers left behind outlive this dispatcher: they hold copies.
    const auto self = *this;
    auto action = [self](QString actionKey, std::variant<bool, qint64> value) {
        return [self, actionKey, value]() { self.sendAction(actionKey, value); };
    };
    const FileListEventSink send = m_services.send ? m_services.send : FileListEventSink([](FileListEvent) {});
    const QString fileId = serverIdOf(m_file);
    if (key == u"select") {
        send(SelectFileEvent{m_index, fileId});
    } else if (key == u"copy") {
        askConfirmation(FileConfirmation::copy, context,
                        [send, index = m_index, fileId] { send(CopyFileEvent{index, fileId}); });
    } else if (key == u"edit") {
        editFile(context);
    } else if (key == u"delete") {
        askConfirmation(FileConfirmation::moveToBin, context, action(u"bin"_s, true));
    } else if (key == u"deleteForever") {
        if (m_file.file().draft) {
            askConfirmation(FileConfirmation::deleteForever, context, [send, file = m_file] { send(DeleteFileEvent{file}); });
        } else {
            askConfirmation(FileConfirmation::deleteForever, context, action(u"delete"_s, true));
        }
    } else if (key == u"deleteEmpty") {
        askConfirmation(FileConfirmation::emptyBin, context, action(u"empty"_s, true));
    } else if (key == u"restore") {
        askConfirmation(FileConfirmation::restore, context, action(u"bin"_s, false));
    } else if (key == u"pin") {
        sendAction(u"pin"_s, !m_file.isPinnedBy(userServerId(m_rights)));
    } else if (key == u"archive") {
        askArchive(m_file.file().tradeType, context, [self](qint64 trade, qint64 date) {
            self.sendAction(u"archive"_s, trade, date);
        });
    } else if (key == u"send") {
        sendToColleagues(context);
    } else if (key == u"match") {
        pushWith(m_services, context, u"file_list"_s, matchListArguments(m_file));
    } else if (key == u"archive_date") {
        askArchiveDate(context, [self](qint64 date) { self.sendAction(u"date.register"_s, date); });
    } else if (key == u"hashtag") {
        chooseHashtags(context);
    } else if (key == u"share_to_public") {
        shareToChannel(context);
    } else if (key == u"remove_public_ad") {
        askConfirmation(FileConfirmation::removeFromChannel, context, action(u"status.ad"_s, false));
    } else if (key == u"file_log") {
        pushWith(m_services, context, u"file_log"_s, fileHistoryArguments(m_file));
    } else if (key == u"file_preview") {
        previewInChannel();
    } else if (key.startsWith(u"label_")) {
        setLabel(key);
    }
}

void FileActionDispatcher::setLabel(const QString &key) const
{
    bool ok = false;
    qint64 label = key.mid(6).toLongLong(&ok);
    if (!ok)
        label = 0;
    if (label == m_file.file().label)
        return;
    sendAction(u"label"_s, label);
}

void FileActionDispatcher::editFile(QWidget *context) const
{
    if (m_list.pageType != FileListPageType::channel) {
        openEditForm(context);
        return;
    }
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = u"ویرایش"_s;
    dialog->icon = HeaderIcon{AppIcon::mdi(u"pencil"_s), 22, PaletteSlot::accent};
    dialog->entries = {
        ListDialogItem{u"جزئیات فایل"_s, 0, AppIcon::mdi(u"fileDocument"_s), ThemeColor(PaletteSlot::actionIcon), {}, {}},
        ListDialogItem{u"مشخصات آگهی"_s, 1, AppIcon::mdi(u"televisionClassic"_s), ThemeColor(PaletteSlot::actionIcon), {}, {}},
    };
    QPointer<QWidget> where(context);
    const auto self = *this;
    dialog->onSelect = [self, where](int choice) {
        if (!where)
            return;
        if (choice == 0)
            self.openEditForm(where);
        else if (choice == 1 && self.m_services.openPublicAdEditor && self.m_rights)
            self.m_services.openPublicAdEditor(where, self.m_file, *self.m_rights);
    };
    SearchableListDialog::show(dialog, context);
}

void FileActionDispatcher::openEditForm(QWidget *context) const
{
    const FileListEventSink send = m_services.send;
    const QString fileId = serverIdOf(m_file);
    pushWith(m_services, context, u"file"_s, fileFormArguments(m_file), [send, fileId](const QVariant &) {
        if (send)
            send(ReloadFileEvent{fileId});
    });
}

void FileActionDispatcher::sendToColleagues(QWidget *context) const
{
    const FileListEventSink send = m_services.send;
    const QString fileId = serverIdOf(m_file);
    const PendingRouteResult chosen = [send, fileId](const QVariant &value) {
        const auto receivers = textList(value);
        if (receivers && send)
            send(SendFilesToColleaguesEvent{{fileId}, *receivers});
    };
    pushWith(m_services, context, u"friend"_s, sendToColleaguesArguments(m_file), {}, chosen);
}

void FileActionDispatcher::chooseHashtags(QWidget *context) const
{
    const std::vector<Hashtag> hashtags = m_services.hashtags ? m_services.hashtags() : std::vector<Hashtag>();
    const QStringList current = m_file.file().hashtags.value_or(QStringList());
    auto dialog = std::make_shared<CheckListDialog>();
    dialog->title = u"انتخاب برچسب"_s;
    dialog->icon = AppIcon::mdi(u"poundBox"_s);
    dialog->showSelectAll = true;
    dialog->singleSelect = false;
    QList<bool> initial;
    for (const Hashtag &hashtag : hashtags) {
        const QString value = hashtag.serverId.value_or(QString());
        SelectableItem item;
        item.label = hashtag.title.value_or(QString());
        item.payload = value;
        item.selected = m_file.file().hashtags && current.contains(value);
        initial.append(item.selected);
        dialog->entries.append(item);
    }
    if (!context)
        return;
    std::weak_ptr<CheckListDialog> shown = dialog;
    const FileListEventSink send = m_services.send;
    const QString fileId = serverIdOf(m_file);
    dialog->onConfirm = [shown, initial, send, fileId, index = m_index] {
        const auto open = shown.lock();
        if (!open || !send)
            return;
        QStringList removed;
        QStringList added;
        for (int i = 0; i < open->entries.size() && i < initial.size(); ++i) {
            const QString value = open->entries[i].payload.toString();
            if (initial[i] && !open->entries[i].selected)
                removed.append(value);
            else if (!initial[i] && open->entries[i].selected)
                added.append(value);
        }
        send(SetListFileHashtagsEvent{fileId, index, removed, added});
    };
    CheckListDialog::show(dialog, context);
}

void FileActionDispatcher::shareToChannel(QWidget *context) const
{
    if (!m_services.channel || !m_services.channel()) {
        showToast(kNoChannelText.toString(), true);
        return;
    }
    const std::optional<AccessRights> rights = m_services.currentRights ? m_services.currentRights() : m_rights;
    const bool verified = rights && rights->user() && rights->user()->identityVerified.value_or(false);
    QPointer<QWidget> where(context);
    if (verified) {
        if (!m_services.openChannelPostEditor)
            return;
        const auto self = *this;
        m_services.openChannelPostEditor(context, m_file, *rights, [self]() {
            self.sendAction(u"status.ad"_s, qint64(1));
        });
        return;
    }
    auto again = [self = *this, where]() {
        if (where)
            self.shareToChannel(where);
    };
    if (m_services.verifyIdentity)
        m_services.verifyIdentity(context, m_rights, std::move(again));
    else if (identityCheck())
        identityCheck()(context, m_rights, std::move(again));
}

void FileActionDispatcher::previewInChannel() const
{
    const auto channel = m_services.channel ? m_services.channel() : std::nullopt;
    if (!channel) {
        showToast(kNoChannelText.toString(), true);
        return;
    }
    const QString base = m_services.publicSiteBase ? m_services.publicSiteBase() : QString();
    const auto address = publicLinkUrl(base, channel->link, m_file.autoCode());
    if (!address) {
        showToast(kNoChannelText.toString(), true);
        return;
    }
    if (m_services.openUrl)
        m_services.openUrl(*address);
    else
        openUrl(*address);
}

void runMenuAction(QWidget *item, const QString &key, const FileListState &state, int index,
                   const FileActionServices &services)
{
    if (!item || index < 0 || index >= int(state.files.size())) {
        showToast(FileActionDispatcher::kRetryText.toString());
        return;
    }
    FileActionDispatcher(state.files[size_t(index)], state.accessRights, state, index, services).run(key, item);
}

void onMatchStatusChosen(const QString &key, const FileViewModel &file, const FileActionServices &services,
                         const std::function<void()> &openFile)
{
    if (key == u"view") {
        if (openFile)
            openFile();
        return;
    }
    MatchTagType tag = MatchTagType::unknown;
    if (key == u"notSuitable")
        tag = MatchTagType::notSuitable;
    else if (key == u"visited")
        tag = MatchTagType::visited;
    else if (key == u"partPaid")
        tag = MatchTagType::partPaid;
    if (services.send)
        services.send(MatchTagChanged{file, tag});
}

void openNotes(QWidget *item, const FileViewModel &file, const FileActionServices &services,
               std::function<void()> reloadFile)
{
    if (!item)
        return;
    pushWith(services, item, u"file_note"_s, fileNoteArguments(file), [reloadFile = std::move(reloadFile)](const QVariant &) {
        if (reloadFile)
            reloadFile();
    });
}

} // namespace dv

#include "files/actions/FileActionDispatcher.h"

#include "files/list/FileListBloc.h"

namespace dv {

FileListEventSink sinkOf(FileListBloc &bloc)
{
    return [holder = QPointer<FileListBloc>(&bloc)](FileListEvent event) {
        if (holder)
            std::visit([&](auto &&e) { holder->add(std::move(e)); }, std::move(event));
    };
}
FileActionServices makeFileActionServices(SessionManager &, FileListEventSink send)
{
    FileActionServices services;
    services.send = std::move(send);
    return services;
}
std::optional<QString> publicLinkUrl(const QString &, const QString &, const QString &) { return std::nullopt; }
RouteArguments fileFormArguments(const FileViewModel &) { return {}; }
RouteArguments fileHistoryArguments(const FileViewModel &) { return {}; }
RouteArguments sendToColleaguesArguments(const FileViewModel &) { return {}; }
RouteArguments matchListArguments(const FileViewModel &) { return {}; }
RouteArguments fileNoteArguments(const FileViewModel &) { return {}; }

FileActionDispatcher::FileActionDispatcher(FileViewModel file, std::optional<AccessRights> rights,
                                           FileListState listState, int index, FileActionServices services)
    : m_file(std::move(file)), m_rights(std::move(rights)), m_list(std::move(listState)), m_index(index),
      m_services(std::move(services))
{
}
void FileActionDispatcher::run(const QString &, QWidget *) {}
void runMenuAction(QWidget *, const QString &, const FileListState &, int, const FileActionServices &) {}
void onMatchStatusChosen(const QString &, const FileViewModel &, const FileActionServices &,
                         const std::function<void()> &)
{
}
void openNotes(QWidget *, const FileViewModel &, const FileActionServices &, std::function<void()>) {}

} // namespace dv

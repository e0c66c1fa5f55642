/*
 * Reads the file named in a route's query and keeps which story design is chosen. onLoad parses
 * the query, gathers the signed-in account's rights and the file, and publishes them with the
 * chooser status; onTemplateSelected then changes just the status and design number. Until a load
 * has got through, the status stays open and selections are ignored.
 */
#include "files/story/StoryImageBloc.h"

#include "server/JsonFields.h"
#include "store/LocalStore.h"

#include <boost/json/parse.hpp>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

std::optional<qint64> userIdOf(const std::optional<AccessRights> &rights)
{
    if (!rights || !rights->user())
        return std::nullopt;
    return rights->user()->id;
}

std::optional<const File *> fileOf(const StoryImageState &state)
{
    return state.file ? std::optional<const File *>(&state.file->file()) : std::nullopt;
}

} // namespace

// Accounts are compared by user id and files by address, not by content; no rights and rights
// without a user count as equal.
bool operator==(const StoryImageState &a, const StoryImageState &b)
{
    return a.status == b.status && userIdOf(a.accessRights) == userIdOf(b.accessRights) && fileOf(a) == fileOf(b)
           && a.templateNumber == b.templateNumber;
}

// m_files is built from m_services, since services has been moved from by then; this relies on
// m_services being declared before m_files.
StoryImageBloc::StoryImageBloc(FileDetailsServices services, QObject *parent)
    : Bloc(StoryImageState{}, u"story_image_page_"_s, parent)
    , m_services(std::move(services))
    , m_files(m_services.api, m_services.hub,
              m_services.tokens ? m_services.tokens : FileService::signedInUserTokens(m_services.hub))
{
    on(&StoryImageBloc::onLoad);
    on(&StoryImageBloc::onTemplateSelected);
}

QCoro::Task<> StoryImageBloc::onLoad(LoadStoryFile event)
{
    // A query that is no map or has no whole file id leaves the page waiting.
    boost::system::error_code error;
    const QByteArray text = event.query.toUtf8();
    const boost::json::value parsed = boost::json::parse(std::string_view(text.constData(), size_t(text.size())), error);
    if (error || !parsed.is_object())
        co_return;
    qint64 fileId = 0;
    try {
        fileId = jsonInt(parsed.as_object(), "file_id");
    } catch (const std::exception &) {
        co_return;
    }
    if (!m_services.hub.currentUser())
        m_services.hub.reloadCurrentUser();
    StoryImageState next = state();
    next.accessRights = AccessRights::ofCurrentUser(m_services.hub);
    // An id of zero or less, as in {"file_id": 0}, still leads to the chooser, but without a file.
    next.file = fileId > 0 ? m_files.loadFileViewModel(ObjectId(fileId)) : std::nullopt;
    next.status = InstagramStatus::selectTemplate;
    publish(std::move(next));
}

QCoro::Task<> StoryImageBloc::onTemplateSelected(StoryTemplateSelected event)
{
    // Designs are chosen only once the file was read.
    if (state().status == InstagramStatus::open)
        co_return;
    StoryImageState next = state();
    next.status = event.templateNumber <= 0 ? InstagramStatus::selectTemplate : InstagramStatus::normal;
    next.templateNumber = event.templateNumber;
    publish(std::move(next));
}

} // namespace dv

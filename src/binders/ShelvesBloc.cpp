/*
 * Runs the wardrobe form: events change a copy of the current state and publish it. The load must
 * come first, as it fills in the form and moves the status from open to normal; a submit before
 * that does nothing. Ticks are not copied but written into member objects that the states share. A
 * submit saves through ShelfService, hands the result to the opener's callback once and publishes
 * the close status, on which the screen goes.
 */
#include "binders/ShelvesBloc.h"

#include "common/messages/AppToast.h"
#include "repositories/AccessRights.h"
#include "repositories/AccountRepository.h"
#include "server/ApiSession.h"
#include "services/wardrobes/ShelfService.h"
#include "shell/Navigation.h"
#include "store/LocalStore.h"

#include <QtCore/QPointer>

#include <boost/json/parse.hpp>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

struct FormArgs {
    std::optional<qint64> shelfId;
    bool firstShelf = false;
};

// The route's text; anything that is not a JSON map opens a blank new-wardrobe form.
FormArgs readArgs(const QString &query)
{
    // These defaults are the answer for bad or empty text: parse gets an error code and so does
    // not throw.
    FormArgs out;
    boost::system::error_code error;
    const boost::json::value parsed = boost::json::parse(query.toStdString(), error);
    if (error || !parsed.is_object())
        return out;
    const auto &object = parsed.as_object();
    // The id may be a JSON integer or text: 12 and "12" both give 12, while "12a" or 12.5 leaves
    // shelfId empty.
    if (const auto *id = object.if_contains("shelves_id")) {
        if (id->is_int64())
            out.shelfId = id->as_int64();
        else if (id->is_string()) {
            bool ok = false;
            const qint64 value = QString::fromStdString(std::string(id->as_string())).toLongLong(&ok);
            if (ok)
                out.shelfId = value;
        }
    }
    if (const auto *first = object.if_contains("first_shelves"); first && first->is_bool())
        out.firstShelf = first->as_bool();
    return out;
}

} // namespace

ShelvesBloc::ShelvesBloc(ApiSession &session, LocalStore &hub, Options options, QObject *parent)
    : Bloc(ShelvesState{}, u"shelves_form_"_s, parent), m_session(session), m_hub(hub), m_options(std::move(options))
{
    if (!m_options.errorToast)
        m_options.errorToast = [](const QString &text) { showToast(text, true); };
    if (!m_options.refresh)
        m_options.refresh = [] { notifyUiRefresh(); };
    on(&ShelvesBloc::onLoad);
    on(&ShelvesBloc::onColor);
    on(&ShelvesBloc::onPage);
    on(&ShelvesBloc::onSearch);
    on(&ShelvesBloc::onUserToggled);
    on(&ShelvesBloc::onSelectAll);
    on(&ShelvesBloc::onSubmit);
}

QCoro::Task<> ShelvesBloc::onLoad(LoadShelfForm event)
{
    const FormArgs args = readArgs(event.query);
    const ShelfService shelves(m_session, m_hub);
    const std::optional<Shelves> shelf = args.shelfId ? shelves.shelfById(*args.shelfId) : std::nullopt;
    const bool agents = AccessRights::ofCurrentUser(m_hub).hasAgents();
    std::vector<ShelfMemberRef> users;
    if (agents) {
        for (User &member : AccountRepository(m_session, m_hub).agencyMembers())
            users.push_back(std::make_shared<ShelfMember>(ShelfMember{std::move(member), false}));
    }
    ShelvesState next = state();
    next.status = ShelvesStatus::normal;
    next.nameController = std::make_shared<TextController>(shelf ? shelf->title.value_or(QString()) : QString());
    // Colour 3 and design 3 serve a new wardrobe and a saved one that lacks the value.
    next.color = shelf ? shelf->bannerColor.value_or(3) : 3;
    next.type = shelf ? shelf->type.value_or(3) : 3;
    next.shelfId = shelf ? std::optional<qint64>(shelf->id) : std::nullopt;
    // Access is chosen only while a wardrobe is made; an id that finds no shelf counts as a new
    // one.
    next.withAccessStep = agents && !shelf;
    // Copied before the move below empties users; both lists then hold the same member objects.
    next.shownUsers = users;
    next.users = std::move(users);
    next.firstShelf = args.firstShelf;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> ShelvesBloc::onColor(ShelfColorChanged event)
{
    ShelvesState next = state();
    next.color = event.color;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> ShelvesBloc::onPage(WardrobePageChanged event)
{
    ShelvesState next = state();
    next.type = event.page;
    publish(std::move(next));
    co_return;
}

// Filters the full list anew each time, case-sensitively and anywhere in the name. Members hidden
// by a search keep their ticks and are still sent on submit.
QCoro::Task<> ShelvesBloc::onSearch(ShelfUsersSearched event)
{
    ShelvesState next = state();
    next.shownUsers.clear();
    for (const ShelfMemberRef &member : next.users) {
        const auto &name = member->user.fullName;
        if (name && !name->isEmpty() && name->contains(event.text))
            next.shownUsers.push_back(member);
    }
    // An empty search lists everybody again, named or not.
    if (event.text.isEmpty())
        next.shownUsers = next.users;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> ShelvesBloc::onUserToggled(ShelfUserToggled event)
{
    // The list is const but its shared members are not, so the tick is set in place.
    for (const ShelfMemberRef &member : state().users) {
        if (member->user.id == event.userId) {
            member->marked = event.ticked;
            break;
        }
    }
    publish(ShelvesState(state()));
    co_return;
}

QCoro::Task<> ShelvesBloc::onSelectAll(ShelfSelectAllToggled event)
{
    ShelvesState next = state();
    for (const ShelfMemberRef &member : next.shownUsers)
        member->marked = event.ticked;
    // Reaches the members a search hides, so select all means everybody and not just the rows in
    // view.
    for (const ShelfMemberRef &member : next.users)
        member->marked = event.ticked;
    next.allSelected = event.ticked;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> ShelvesBloc::onSubmit(SubmitShelfForm)
{
    // A second press while the first save runs would make a second wardrobe.
    if (state().saving || state().status != ShelvesStatus::normal)
        co_return;
    const QString name = state().nameController ? state().nameController->text() : QString();
    // Trimmed for the check alone: a name of blanks is refused, while " A " is sent with its
    // blanks.
    if (name.trimmed().isEmpty()) {
        m_options.errorToast(kEmptyNameText.toString());
        co_return;
    }
    {
        ShelvesState busy = state();
        busy.saving = true;
        publish(std::move(busy));
    }
    QStringList access;
    if (!state().shelfId) {
        for (const ShelfMemberRef &member : state().users) {
            if (member->marked)
                access << member->user.serverId.value_or(QString());
        }
    }
    // The bloc can be deleted while the server answers, so self is checked before any member is
    // touched again.
    QPointer self(this);
    ShelfService shelves(m_session, m_hub);
    auto saving = shelves.saveShelf(access, state().color, state().type, state().shelfId, name, m_options.refresh);
    const std::optional<ShelfViewModel> saved = co_await std::move(saving);
    if (!self || isClosed())
        co_return;
    ShelvesState next = state();
    next.saving = false;
    if (!saved) {
        // The client has said why; the form stays as it was so the user can try again.
        publish(std::move(next));
        co_return;
    }
    if (m_options.resultCallback) {
        // Moved to a local and cleared before the call, since the callback may delete this bloc
        // and must itself outlive that. After a failed save it is still there for the next try.
        const PendingRouteResult callback = std::move(*m_options.resultCallback);
        m_options.resultCallback.reset();
        callback(QVariant::fromValue(*saved));
    }
    if (!self || isClosed())
        co_return;
    // Read again, as the callback may have changed the state.
    next = state();
    next.saving = false;
    next.status = ShelvesStatus::close;
    publish(std::move(next));
}

} // namespace dv

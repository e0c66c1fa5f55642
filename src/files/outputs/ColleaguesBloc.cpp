/*
 * Turns the page's events into new states: a handler copies state(), changes the copy and
 * publishes it. Handlers that wait for the server copy the state only after the answer, so that
 * changes published in the meantime are kept. The copies share the colleague objects, so a
 * selection flag set through one list also shows in the others and in the ids handed over at the
 * send.
 */
#include "files/outputs/ColleaguesBloc.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

ColleaguesBloc::ColleaguesBloc(ColleaguesRepository colleagues, std::optional<PendingRouteResult> resultCallback,
                               QObject *parent)
    : Bloc(ColleaguesState{}, u"friend_page_"_s, parent)
    , m_colleagues(std::move(colleagues))
    , m_resultCallback(std::move(resultCallback))
{
    on(&ColleaguesBloc::onLoad);
    on(&ColleaguesBloc::onSearch);
    on(&ColleaguesBloc::onSelectAll);
    on(&ColleaguesBloc::onAddColleague);
    on(&ColleaguesBloc::onRemoveColleague);
    on(&ColleaguesBloc::sendToSelected);
}

std::vector<ColleagueRef> ColleaguesBloc::search(const std::vector<ColleagueRef> &colleagues, const QString &text)
{
    if (text.isEmpty())
        return colleagues;
    std::vector<ColleagueRef> found;
    for (const ColleagueRef &colleague : colleagues) {
        // Either field may be missing, so each is tested before it is read. The text may stand
        // anywhere and letter case counts: "12" finds the mobile "09120".
        const bool byName = colleague->fullName && colleague->fullName->contains(text);
        const bool byMobile = colleague->mobile && colleague->mobile->contains(text);
        if (byName || byMobile)
            found.push_back(colleague);
    }
    return found;
}

QCoro::Task<> ColleaguesBloc::onLoad(ColleaguesLoadRequested)
{
    // The page may close and destroy this object during the wait. The pointer is tested first,
    // because isClosed() itself needs a living object.
    QPointer self(this);
    std::vector<ColleagueRef> colleagues = co_await m_colleagues.loadColleagues();
    if (!self || isClosed())
        co_return;
    ColleaguesState next = state();
    next.status = FriendStatus::normal;
    next.colleagues = std::move(colleagues);
    next.shown = next.colleagues;
    // Each load makes a new controller, and the page notices it by its changed address.
    next.searchController = std::make_shared<TextController>();
    publish(std::move(next));
}

QCoro::Task<> ColleaguesBloc::onSearch(ColleaguesSearchChanged event)
{
    ColleaguesState next = state();
    next.status = FriendStatus::normal;
    // Filters the whole list, not the last result, so that shortening the text brings rows back.
    next.shown = search(next.colleagues, event.text);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> ColleaguesBloc::onSelectAll(ColleaguesSelectAll event)
{
    ColleaguesState next = state();
    // Also those the search hides: "all" is the whole list.
    for (const ColleagueRef &colleague : next.colleagues)
        colleague->selected = event.value;
    next.status = FriendStatus::normal;
    next.allSelected = event.value;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> ColleaguesBloc::onAddColleague(ColleagueAdded event)
{
    QPointer self(this);
    if (!co_await m_colleagues.addColleague(event.user.serverId.value_or(QString())))
        co_return;
    if (!self || isClosed())
        co_return;
    ColleaguesState next = state();
    // A flag that came with the user is cleared, so that a new colleague is sent to only when
    // picked.
    event.user.selected = false;
    next.colleagues.push_back(std::make_shared<User>(std::move(event.user)));
    next.status = FriendStatus::normal;
    // The search filter goes; the field keeps its text.
    next.shown = next.colleagues;
    publish(std::move(next));
}

QCoro::Task<> ColleaguesBloc::onRemoveColleague(RemoveColleagueEvent event)
{
    QPointer self(this);
    const QString id = event.user.serverId.value_or(QString());
    if (!co_await m_colleagues.removeColleague(id))
        co_return;
    if (!self || isClosed())
        co_return;
    ColleaguesState next = state();
    // Compared by id, because the event carries a copy of the user and not the shared object. The
    // list may have changed during the wait, so finding nothing is allowed for.
    const auto first = std::find_if(next.colleagues.begin(), next.colleagues.end(), [&](const ColleagueRef &colleague) {
        return colleague->serverId.value_or(QString()) == id;
    });
    if (first != next.colleagues.end())
        next.colleagues.erase(first);
    next.status = FriendStatus::normal;
    next.shown = next.colleagues;
    publish(std::move(next));
}

QCoro::Task<> ColleaguesBloc::sendToSelected(ColleaguesSendRequested)
{
    // Taken out first: a second press must not send the files again.
    QPointer self(this);
    std::optional<PendingRouteResult> callback;
    callback.swap(m_resultCallback);
    // The optional may be filled and still hold an empty callback, hence both tests. With nobody
    // selected the callback still runs, with an empty list.
    if (callback && *callback) {
        QStringList ids;
        // Walks the whole list, so selected colleagues that the search hides are included.
        for (const ColleagueRef &colleague : state().colleagues) {
            if (colleague->selected)
                ids.append(colleague->serverId.value_or(QString()));
        }
        (*callback)(QVariant::fromValue(ids));
    }
    // The callback is the opener's code and may have ended this page.
    if (!self || isClosed())
        co_return;
    ColleaguesState next = state();
    next.status = FriendStatus::close;
    publish(std::move(next));
}

} // namespace dv

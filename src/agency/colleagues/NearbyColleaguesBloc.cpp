/*
 * Keeps the list of nearby colleagues and changes it in answer to three events: the first load, a
 * new centre and the next page. Each handler awaits the repository, then copies the current state,
 * changes it and publishes it. As other events may run during a wait, hasMore holds back a second
 * page request and listStart marks answers that belong to an earlier list.
 */
#include "agency/colleagues/NearbyColleaguesBloc.h"

#include "common/messages/AppToast.h"
#include "repositories/AccountRepository.h"
#include "server/ApiSession.h"
#include "services/files/FileService.h"
#include "shell/SessionManager.h"
#include "store/entities/Location.h"

#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

NearbyColleaguesServices NearbyColleaguesServices::of(SessionManager &session)
{
    return NearbyColleaguesServices{session.store(), session.apiSession(), {}, {}};
}

// The repository's initialiser reads m_services, so m_services has to stay declared before it.
NearbyColleaguesBloc::NearbyColleaguesBloc(NearbyColleaguesServices services, QObject *parent)
    : Bloc(NearbyColleaguesState{}, u"colleagues"_s, parent)
    , m_services(std::move(services))
    , m_repository(m_services.api.client(),
                   m_services.tokens ? m_services.tokens : FileService::signedInUserTokens(m_services.hub))
{
    if (!m_services.showMessage)
        m_services.showMessage = [](const QString &text) { showToast(text); };
    on(&NearbyColleaguesBloc::onLoad);
    on(&NearbyColleaguesBloc::onCenterChanged);
    on(&NearbyColleaguesBloc::onNextPage);
}

void NearbyColleaguesBloc::listScrolled(std::optional<int> distanceToEnd)
{
    // An overshoot below zero counts as 0. A list without a position counts as 400 away, which is
    // not under 300, so it asks for nothing.
    const int remaining = distanceToEnd ? std::max(0, *distanceToEnd) : kUnplacedDistance;
    if (remaining < kNextPageDistance && state().hasMore)
        add(NearbyColleaguesNextPage{});
}

QCoro::Task<> NearbyColleaguesBloc::onLoad(NearbyColleaguesLoadRequested)
{
    const AccessRights rights = AccountRepository(m_services.api, m_services.hub).accessRights();
    const auto owner = rights.accountOwner();
    const auto ownLocation = owner ? owner->location.target() : nullptr;
    const auto userLocation = rights.user() ? rights.user()->location.target() : nullptr;
    if (!ownLocation && !userLocation) {
        m_services.showMessage(rights.isMainAccount() ? kOwnerNoLocationText.toString()
                                                      : kMemberNoLocationText.toString());
        co_return;
    }
    // Each coordinate falls back by itself: the owner's, then the user's, then 0.0.
    const auto pick = [&](std::optional<double> Location::*coordinate) {
        if (ownLocation && (*ownLocation).*coordinate)
            return *((*ownLocation).*coordinate);
        if (userLocation && (*userLocation).*coordinate)
            return *((*userLocation).*coordinate);
        return 0.0;
    };
    const QPointF center(pick(&Location::lat), pick(&Location::lng));
    // The bloc may be destroyed during the wait. The guard is tested before isClosed(), since that
    // call needs a living object.
    QPointer self(this);
    std::vector<NearbyColleague> colleagues = co_await m_repository.fetch(state().page, center.x(), center.y());
    if (!self || isClosed())
        co_return;
    // Copied after the wait, so that changes published meanwhile are kept.
    NearbyColleaguesState next = state();
    next.status = ColleagueStatus::normal;
    next.center = center;
    next.colleagues = std::move(colleagues);
    publish(std::move(next));
}

QCoro::Task<> NearbyColleaguesBloc::onCenterChanged(NearbyColleaguesCenterChanged event)
{
    QPointer self(this);
    std::vector<NearbyColleague> colleagues = co_await m_repository.fetch(1, event.center.x(), event.center.y());
    if (!self || isClosed())
        co_return;
    NearbyColleaguesState next = state();
    next.status = ColleagueStatus::normal;
    next.center = event.center;
    next.colleagues = std::move(colleagues);
    next.page = 1;
    // A new list may have pages of its own, from its top.
    next.hasMore = true;
    // Makes a page request still under way drop its answer in onNextPage.
    ++next.listStart;
    publish(std::move(next));
}

QCoro::Task<> NearbyColleaguesBloc::onNextPage(NearbyColleaguesNextPage)
{
    // Checked again here because several scroll steps can add this event before the first one is
    // handled.
    if (!state().hasMore)
        co_return;
    NearbyColleaguesState waiting = state();
    // Published before the fetch, this stops listScrolled from asking again until the answer is
    // in.
    waiting.hasMore = false;
    publish(std::move(waiting));
    const QPointF center = state().center.value_or(QPointF(0, 0));
    const int page = state().page + 1;
    const int start = state().listStart;
    QPointer self(this);
    std::vector<NearbyColleague> more = co_await m_repository.fetch(page, center.x(), center.y());
    if (!self || isClosed())
        co_return;
    // A list started around another centre meanwhile: this page belongs to the old one.
    if (state().listStart != start)
        co_return;
    NearbyColleaguesState next = state();
    next.status = ColleagueStatus::normal;
    next.page = page;
    // An empty page ends the paging: if page 4 brings nothing, page becomes 4 and no fifth is
    // asked for until a new centre is picked.
    next.hasMore = !more.empty();
    next.colleagues.insert(next.colleagues.end(), std::make_move_iterator(more.begin()),
                           std::make_move_iterator(more.end()));
    publish(std::move(next));
}

} // namespace dv

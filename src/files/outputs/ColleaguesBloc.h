#pragma once

#include "common/controls/TextController.h"
#include "common/routing/PendingRouteResult.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "files/outputs/ColleaguesRepository.h"

#include <memory>
#include <optional>
#include <vector>

namespace dv {

struct ColleaguesState {
    StateIdentity identity;
    FriendStatus status = FriendStatus::open;
    // Every colleague, in server order, with those added on the page after them.
    std::vector<ColleagueRef> colleagues;
    // What the page lists: all of them, or those the search text finds.
    std::vector<ColleagueRef> shown;
    // The search field's text, made when the list has loaded.
    std::shared_ptr<TextController> searchController;
    bool allSelected = false;
    bool operator==(const ColleaguesState &other) const { return identity == other.identity; }
};

// The route's query text; it is kept, not read.
struct ColleaguesLoadRequested { QString query; };
struct ColleaguesSearchChanged { QString text; };
struct ColleaguesSelectAll { bool value = false; };
struct ColleagueAdded { User user; };
struct RemoveColleagueEvent { User user; };
struct ColleaguesSendRequested {};

// The colleagues' list of the send-to-colleagues page: loading, searching, adding and
// removing through the server, selecting, and handing the chosen ids to the page that
// opened it. The selection lives on the shared colleague objects: a row flips it
// without an event.
class ColleaguesBloc : public Bloc<ColleaguesState> {
    Q_OBJECT
public:
    // resultCallback: what the opener left in the result slot when the page opened;
    // it is called once, at the first send, and then dropped.
    ColleaguesBloc(ColleaguesRepository colleagues, std::optional<PendingRouteResult> resultCallback,
                   QObject *parent = nullptr);

    // The colleagues of the list the text finds by name, else by mobile, in list order;
    // an empty text finds them all.
    static std::vector<ColleagueRef> search(const std::vector<ColleagueRef> &colleagues, const QString &text);

private:
    QCoro::Task<> onLoad(ColleaguesLoadRequested event);
    QCoro::Task<> onSearch(ColleaguesSearchChanged event);
    QCoro::Task<> onSelectAll(ColleaguesSelectAll event);
    QCoro::Task<> onAddColleague(ColleagueAdded event);
    QCoro::Task<> onRemoveColleague(RemoveColleagueEvent event);
    QCoro::Task<> sendToSelected(ColleaguesSendRequested event);

    ColleaguesRepository m_colleagues;
    std::optional<PendingRouteResult> m_resultCallback;
};

} // namespace dv

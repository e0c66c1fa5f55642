#pragma once

#include "agency/colleagues/NearbyColleaguesRepository.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"

#include <QtCore/QPointF>

#include <functional>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;
class SessionManager;

struct NearbyColleaguesState {
    StateIdentity identity;
    ColleagueStatus status = ColleagueStatus::open;
    // The point the list was loaded around (x latitude, y longitude).
    std::optional<QPointF> center;
    std::vector<NearbyColleague> colleagues;
    // The last page loaded.
    int page = 1;
    // Whether reaching the end of the list may load another page.
    bool hasMore = true;
    // Raised when the list starts again around a new centre: the page scrolls it to the top.
    int listStart = 0;

    bool operator==(const NearbyColleaguesState &other) const { return identity == other.identity; }
};

struct NearbyColleaguesLoadRequested {};
struct NearbyColleaguesCenterChanged {
    QPointF center;
};
struct NearbyColleaguesNextPage {};

struct NearbyColleaguesServices {
    LocalStore &hub;
    ApiSession &api;
    // The signed-in account's tokens at each call; by default those stored on its user.
    std::function<TokenPair()> tokens;
    // The message toast; by default showToast.
    std::function<void(const QString &)> showMessage;

    static NearbyColleaguesServices of(SessionManager &session);
};

// The state holder of the nearby colleagues: the colleagues around the agency's work
// location (the owner's, else the user's), a page at a time as the list is scrolled, and
// around a point picked on the map.
class NearbyColleaguesBloc : public Bloc<NearbyColleaguesState> {
    Q_OBJECT
public:
    static constexpr QStringView kOwnerNoLocationText =
        u"برای مشاهده لیست همکاران اطراف خود نیاز است که ابتدا موقعیت محل کاری خود را روی نقشه تعیین کنید.";
    static constexpr QStringView kMemberNoLocationText =
        u"برای مشاهده لیست همکاران اطراف خود ،ابتدا باید از حساب مدیریت قسمت مشخصات من ،موقعیت محل کاری روی نقشه تعیین شود.";
    // The list asks for its next page this close to its end.
    static constexpr int kNextPageDistance = 300;
    // Far from the end, for a list that has not been laid out yet.
    static constexpr int kUnplacedDistance = 400;

    explicit NearbyColleaguesBloc(NearbyColleaguesServices services, QObject *parent = nullptr);

    // What the list does on a scroll: asks for the next page when it is near its end and
    // more may come. A list without a position yet passes no distance.
    void listScrolled(std::optional<int> distanceToEnd);

private:
    QCoro::Task<> onLoad(NearbyColleaguesLoadRequested event);
    QCoro::Task<> onCenterChanged(NearbyColleaguesCenterChanged event);
    QCoro::Task<> onNextPage(NearbyColleaguesNextPage event);

    NearbyColleaguesServices m_services;
    NearbyColleaguesRepository m_repository;
};

} // namespace dv

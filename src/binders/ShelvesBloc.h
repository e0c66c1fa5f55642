#pragma once

#include "common/controls/TextController.h"
#include "common/routing/PendingRouteResult.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "services/wardrobes/ShelfViewModel.h"
#include "store/entities/User.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;

// A member of the agency on the access step, with the tick the form gives him. The tick
// lives only here; both lists of the state share the objects, so a tick set through
// one shows in the other.
struct ShelfMember {
    User user;
    bool marked = false;
};
using ShelfMemberRef = std::shared_ptr<ShelfMember>;

struct ShelvesState {
    StateIdentity identity;
    ShelvesStatus status = ShelvesStatus::open;
    std::shared_ptr<TextController> nameController;
    qint64 color = 3; // the sign's colour number, 1 to 7
    qint64 type = 2;  // the design, 0 to 13
    std::optional<qint64> shelfId;
    bool withAccessStep = true;
    std::vector<ShelfMemberRef> users;
    std::vector<ShelfMemberRef> shownUsers;
    bool allSelected = false;
    bool firstShelf = false;
    bool saving = false;
    bool operator==(const ShelvesState &other) const { return identity == other.identity; }
};

// The route's "query" text: {"shelves_id"?: local id, "first_shelves": bool}.
struct LoadShelfForm { QString query; };
struct ShelfColorChanged { qint64 color = 3; };
struct WardrobePageChanged { qint64 page = 0; };
struct ShelfUsersSearched { QString text; };
struct ShelfUserToggled { int row = 0; qint64 userId = 0; bool ticked = false; };
struct ShelfSelectAllToggled { bool ticked = false; };
struct SubmitShelfForm {};

// The wardrobe form's state: the wardrobe to edit or a new one, the agency's members
// for the access step of a new one, and the save through the server. A saved wardrobe
// goes to the opener's callback (taken from the result slot when the page opened),
// and the page closes.
class ShelvesBloc : public Bloc<ShelvesState> {
    Q_OBJECT
public:
    static constexpr QStringView kEmptyNameText = u"لطفا نام کمد را انتخاب نمایید!";

    struct Options {
        // The opener's callback; it hears the saved ShelfViewModel once.
        std::optional<PendingRouteResult> resultCallback;
        // The error toast; by default showToast.
        std::function<void(const QString &text)> errorToast;
        // Runs after a new wardrobe's answer (the app's screens read the store again);
        // by default the application's refresh notifier.
        std::function<void()> refresh;
    };

    ShelvesBloc(ApiSession &session, LocalStore &hub, Options options, QObject *parent = nullptr);

private:
    QCoro::Task<> onLoad(LoadShelfForm event);
    QCoro::Task<> onColor(ShelfColorChanged event);
    QCoro::Task<> onPage(WardrobePageChanged event);
    QCoro::Task<> onSearch(ShelfUsersSearched event);
    QCoro::Task<> onUserToggled(ShelfUserToggled event);
    QCoro::Task<> onSelectAll(ShelfSelectAllToggled event);
    QCoro::Task<> onSubmit(SubmitShelfForm event);

    ApiSession &m_session;
    LocalStore &m_hub;
    Options m_options;
};

} // namespace dv

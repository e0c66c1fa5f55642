#pragma once

#include "binders/BinderService.h"
#include "common/routing/PendingRouteResult.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "repositories/AccessRights.h"
#include "repositories/FilterCriterion.h"

#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace dv {

// What the create-binder screen hands its opener through the result slot.
struct CreatedBinder {
    std::optional<BinderViewModel> binder;
};

} // namespace dv

Q_DECLARE_METATYPE(dv::CreatedBinder)

namespace dv {

class SessionManager;

// What the create-binder screen shows: the binder's picture, its criteria (the trade
// first, the property type second, then the added filters), its own name and the
// wardrobe it goes on.
struct BinderFormState {
    StateIdentity identity;
    std::optional<AccessRights> accessRights;
    DravonelCreateStatus status = DravonelCreateStatus::open;
    qint64 color = 0;
    std::vector<FilterCriterion> criteria;
    bool propertyChosen = false;
    std::optional<QString> name;
    QString shelvesId;
    // A submit is on the wire, or has made the binder: a further "ثبت" is ignored.
    bool submitting = false;
    bool submitted = false;

    friend bool operator==(const BinderFormState &a, const BinderFormState &b) { return a.identity == b.identity; }
};

// The events of BinderFormBloc.
struct LoadBinderForm {
    QString shelvesId;
};
struct OpenBinderColorGrid {};
struct BinderColorSelected {
    qint64 color = 0;
};
struct SelectBinderTradeType {
    qint64 code = 0;
    QString title;
};
struct SelectBinderPropertyType {
    qint64 code = 0;
    QString title;
};
struct AddBinderCriterion {
    FilterCriterion criterion;
};
struct RemoveBinderCriterion {
    FilterCriterion criterion;
};
struct ChangeBinderName {
    QString name;
};
struct SubmitBinderForm {
    QStringList access;
};

struct BinderFormActions {
    std::function<void(const QString &text)> showError;

    static BinderFormActions ofShell();
};

// The state holder of route "dravonel_create". result: the callback the opener left in
// the result slot (the page takes it with takePendingRouteResult when it opens); the new
// binder goes to it as a CreatedBinder, and then the screen closes. Without one the
// binder is made all the same and the screen stays open.
class BinderFormBloc : public Bloc<BinderFormState> {
    Q_OBJECT
public:
    static constexpr QStringView kDuplicateText = u"فیلتر انتخابی در لیست فیلتر ها وجود دارد";
    static constexpr QStringView kErrorText = u"خطایی رخ داده است (کد 102)";

    BinderFormBloc(SessionManager &session, std::optional<PendingRouteResult> result = std::nullopt,
                   BinderFormActions actions = BinderFormActions::ofShell(), QObject *parent = nullptr);

private:
    QCoro::Task<> onLoad(LoadBinderForm event);
    QCoro::Task<> onOpenColors(OpenBinderColorGrid event);
    QCoro::Task<> onColor(BinderColorSelected event);
    QCoro::Task<> onTrade(SelectBinderTradeType event);
    QCoro::Task<> onProperty(SelectBinderPropertyType event);
    QCoro::Task<> onAdd(AddBinderCriterion event);
    QCoro::Task<> onRemove(RemoveBinderCriterion event);
    QCoro::Task<> onName(ChangeBinderName event);
    QCoro::Task<> onSubmit(SubmitBinderForm event);

    void publishWith(const std::function<void(BinderFormState &)> &change);

    SessionManager &m_session;
    std::optional<PendingRouteResult> m_result;
    BinderFormActions m_actions;
    BinderService m_binders;
};

} // namespace dv

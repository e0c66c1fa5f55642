#pragma once

#include "binders/BinderService.h"
#include "binders/BindersState.h"
#include "common/state/Bloc.h"

#include <QtCore/QStringView>

#include <functional>

namespace dv {

class SessionManager;
class UiRefreshNotifier;

// What the holder does outside its state: its error toast. ofShell() shows the app's toast.
struct BindersActions {
    std::function<void(const QString &text)> showError;

    static BindersActions ofShell();
};

// The state holder of route "dravonel": the binders of one wardrobe. Created with the
// wardrobe's local id, it loads at once, subscribes to the binder, wardrobe and file
// events under its owner key ("dravonel_list" and a number) and reloads on each that
// concerns it and on every notification of the application's refresh notifier. Edits
// go to the server first and reach the store and the list only on its answer; moves
// stay on this device.
//
// Lifetime: it keeps the session, which outlives every page; close() (or destruction)
// drops its subscriptions and its refresh listener.
class BindersBloc : public Bloc<BindersState> {
    Q_OBJECT
public:
    static constexpr QStringView kOwnerKeyPrefix = u"dravonel_list";
    static constexpr QStringView kErrorText = u"خطایی رخ داده است (کد 102)";
    // "کمد" and the wardrobe's name, once: a name that begins with the word keeps it alone.
    static QString titleOf(const QString &wardrobeName);

    BindersBloc(SessionManager &session, qint64 shelfId, UiRefreshNotifier *refresh = nullptr,
                BindersActions actions = BindersActions::ofShell(), QObject *parent = nullptr);
    ~BindersBloc() override;

    QCoro::Task<> close() override;

private:
    QCoro::Task<> onLoad(LoadBinders event);
    QCoro::Task<> onReload(ReloadBinders event);
    QCoro::Task<> onCreated(BinderCreated event);
    QCoro::Task<> onStartColor(StartBinderColorChange event);
    QCoro::Task<> onColorChosen(BinderColorChosen event);
    QCoro::Task<> onFinishMode(FinishBinderMode event);
    QCoro::Task<> onStartReorder(StartBinderReorder event);
    QCoro::Task<> onMove(MoveBinder event);
    QCoro::Task<> onRename(RenameBinder event);
    QCoro::Task<> onDelete(DeleteBinder event);
    QCoro::Task<> onRemoveFromShelf(BinderRemovedFromShelf event);
    QCoro::Task<> onAccessChanged(BinderAccessChanged event);
    QCoro::Task<> onRefreshCounts(RefreshBinderCounts event);
    QCoro::Task<> onListSize(ChangeBinderListSize event);

    void load(bool first);
    void subscribe();
    // The name and colour change of rename and colour choice; true when it was stored.
    QCoro::Task<bool> updateBinder(qint64 binderId, qint64 color, QString name);
    void publishWith(const std::function<void(BindersState &)> &change);
    // Takes the binder's entry out of the list, status normal.
    void dropEntry(qint64 binderId);
    void handlerFailed(const std::exception_ptr &error) override;

    SessionManager &m_session;
    BindersActions m_actions;
    BinderService m_binders;
    QMetaObject::Connection m_refresh;
};

} // namespace dv

/*
 * Answers a load request by reading the current access rights through a temporary
 * AccountRepository and publishing them together with the normal status in a single state, without
 * awaiting anything on the way.
 */
#include "settings/menu/SettingsBloc.h"

#include "repositories/AccountRepository.h"
#include "shell/SessionManager.h"

namespace dv {

SettingsBloc::SettingsBloc(SessionManager &session, QObject *parent)
    : Bloc(SettingsState{}, QStringLiteral("settings"), parent), m_session(session)
{
    on(&SettingsBloc::onLoad);
}

QCoro::Task<> SettingsBloc::onLoad(SettingsLoadRequested)
{
    SettingsState next = state();
    next.status = SettingsStatus::normal;
    next.accessRights = AccountRepository(m_session.apiSession(), m_session.store()).accessRights();
    publish(std::move(next));
    co_return;
}

} // namespace dv

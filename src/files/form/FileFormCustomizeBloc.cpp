/*
 * Lists the form cards whose toggles can be hidden, narrows them by a search text and saves the
 * hidden toggles. Loading has to come first, since it fills the card list and creates the search
 * controller that the other two handlers read. The card vectors are copies, but the toggles inside
 * them are shared objects, so a flag switched on a shown card is also seen when the full list is
 * saved. A save goes to the server first, then to the current user in the store, and ends by
 * publishing the close status.
 */
#include "files/form/FileFormCustomizeBloc.h"

#include "repositories/FormCardRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"

#include <QtCore/QPointer>

#include <boost/json/serialize.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

// An empty token source is replaced by the signed-in user's one, so m_tokens can be called without
// a test.
FormSettingsService::FormSettingsService(ApiSession &session, LocalStore &hub, FileService::TokenSource tokens)
    : m_session(session), m_hub(hub), m_tokens(tokens ? std::move(tokens) : FileService::signedInUserTokens(hub))
{
}

QCoro::Task<bool> FormSettingsService::saveHiddenToggles(QString text, std::vector<FormToggle> hidden)
{
    // The bloc that owns this service may be destroyed during the request, so the store is reached
    // through a local reference and no member is read after the wait.
    LocalStore &hub = m_hub;
    json::object setting;
    setting["key"] = json::string("form");
    setting["value"] = toJsonString(text);
    json::object body;
    body["setting"] = std::move(setting);
    ApiRequest request(u"account/setting"_s, m_tokens());
    const auto answer = co_await m_session.client().request(std::move(request).withMethod(u"PUT"_s).withData(std::move(body)));
    if (!answer)
        co_return false;
    const auto users = ServiceLocator::get<UserRepository>(hub);
    auto user = users->findCurrentUser();
    if (!user)
        co_return false;
    // Emptied first, so that toggles shown again since the last save drop out of the stored set.
    user->invisibleToggles.clear();
    for (const FormToggle &toggle : hidden)
        user->invisibleToggles.add(toggle);
    users->save(*user);
    hub.reloadCurrentUser();
    co_return true;
}

FileFormCustomizeBloc::FileFormCustomizeBloc(ApiSession &session, LocalStore &hub, FileService::TokenSource tokens,
                                             QObject *parent)
    : Bloc(FileFormCustomizeState{}, u"customize_form"_s, parent), m_hub(hub), m_settings(session, hub, std::move(tokens))
{
    on(&FileFormCustomizeBloc::onLoad);
    on(&FileFormCustomizeBloc::onSearch);
    on(&FileFormCustomizeBloc::onSave);
}

// One pass builds the text and, if asked, copies of the same toggles, so both hold the same
// entries in the same order. A missing key is written as 0, and no hidden toggle at all gives
// "[]".
QString FileFormCustomizeBloc::hiddenTogglesJson(const std::vector<FormCard> &cards, std::vector<FormToggle> *hidden)
{
    json::array list;
    for (const FormCard &card : cards) {
        for (const auto &toggle : card.toggles.items()) {
            if (!toggle->hidden)
                continue;
            json::object entry;
            entry["key"] = toggle->key.value_or(0);
            entry["parent_key"] = toJsonString(toggle->parentKey.value_or(QString()));
            list.push_back(std::move(entry));
            if (hidden)
                hidden->push_back(*toggle);
        }
    }
    return QString::fromStdString(json::serialize(list));
}

QCoro::Task<> FileFormCustomizeBloc::onLoad(FormCustomizeLoadRequested)
{
    auto cards = std::make_shared<std::vector<FormCard>>(
        ServiceLocator::get<FormCardRepository>(m_hub)->customizableCards());
    FileFormCustomizeState next = state();
    next.status = FormStatus::normal;
    next.shownCards = std::make_shared<const std::vector<FormCard>>(*cards);
    next.allCards = std::move(cards);
    next.searchController = std::make_shared<TextController>();
    publish(std::move(next));
    co_return;
}

// Filters the full list and not the shown one, so deleting letters brings cards back. An empty
// text keeps every card; otherwise a case-sensitive match in the card's title or in one of its
// toggles' titles keeps the whole card.
QCoro::Task<> FileFormCustomizeBloc::onSearch(FormCustomizeSearchChanged)
{
    const QString text = state().searchController ? state().searchController->text() : QString();
    FileFormCustomizeState next = state();
    auto shown = std::make_shared<std::vector<FormCard>>();
    for (const FormCard &card : *next.allCards) {
        bool found = text.isEmpty() || card.title.value_or(QString()).contains(text);
        for (const auto &toggle : card.toggles.items())
            found = found || toggle->title.value_or(QString()).contains(text);
        if (found)
            shown->push_back(card);
    }
    next.shownCards = std::move(shown);
    next.status = FormStatus::normal;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileFormCustomizeBloc::onSave(FormCustomizeSaveRequested)
{
    std::vector<FormToggle> hidden;
    // Cards the search currently leaves out are saved too.
    const QString text = hiddenTogglesJson(*state().allCards, &hidden);
    QPointer self(this);
    const bool saved = co_await m_settings.saveHiddenToggles(text, std::move(hidden));
    // The self test comes first because isClosed() needs a living bloc. A failed save publishes
    // nothing, so the page stays open with the flags as they were switched.
    if (!self || isClosed() || !saved)
        co_return;
    FileFormCustomizeState next = state();
    next.status = FormStatus::close;
    publish(std::move(next));
}

} // namespace dv

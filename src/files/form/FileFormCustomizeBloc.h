#pragma once

#include "common/controls/TextController.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "services/files/FileService.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormToggle.h"

#include <QtCore/QString>

#include <memory>
#include <tuple>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;

// The cards of the customisation page; their toggles carry the hidden flags the page
// switches in place until the choice is saved.
using CustomizableCards = std::shared_ptr<std::vector<FormCard>>;

struct FileFormCustomizeState : FieldEquality<FileFormCustomizeState> {
    FormStatus status = FormStatus::open;
    CustomizableCards allCards = std::make_shared<std::vector<FormCard>>();
    // The cards the search text finds, each with all its toggles (the same objects).
    std::shared_ptr<const std::vector<FormCard>> shownCards = std::make_shared<const std::vector<FormCard>>();
    std::shared_ptr<TextController> searchController;

    auto equalityFields() const { return std::tie(status, allCards, shownCards, searchController); }
};

struct FormCustomizeLoadRequested {};
struct FormCustomizeSearchChanged {};
struct FormCustomizeSaveRequested {};

// The server's setting "form" and the user's hidden toggles in the store.
class FormSettingsService {
public:
    FormSettingsService(ApiSession &session, LocalStore &hub, FileService::TokenSource tokens);

    // PUT "account/setting" with {setting: {key: "form", value: the text}}; on an answer
    // the current user's hidden toggles become these. True then, else false.
    QCoro::Task<bool> saveHiddenToggles(QString json, std::vector<FormToggle> hidden);

private:
    ApiSession &m_session;
    LocalStore &m_hub;
    FileService::TokenSource m_tokens;
};

// The state holder of the page that hides form options (route `customize_form`).
class FileFormCustomizeBloc : public Bloc<FileFormCustomizeState> {
    Q_OBJECT
public:
    FileFormCustomizeBloc(ApiSession &session, LocalStore &hub, FileService::TokenSource tokens = {},
                          QObject *parent = nullptr);

    // The text of the hidden toggles, [{key, parent_key}, ...] in card order.
    static QString hiddenTogglesJson(const std::vector<FormCard> &cards, std::vector<FormToggle> *hidden = nullptr);

private:
    QCoro::Task<> onLoad(FormCustomizeLoadRequested event);
    QCoro::Task<> onSearch(FormCustomizeSearchChanged event);
    QCoro::Task<> onSave(FormCustomizeSaveRequested event);

    LocalStore &m_hub;
    FormSettingsService m_settings;
};

} // namespace dv

#pragma once

#include "common/controls/TextController.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "services/hashtags/HashtagService.h"

#include <QtCore/QHash>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;
class PageEventRegistry;
class SessionManager;

struct HashtagsState {
    StateIdentity identity;
    HashtagStatus status = HashtagStatus::open;
    // In store order, new ones appended.
    std::vector<Hashtag> all;
    // The last search's result, or a copy of all.
    std::vector<Hashtag> shown;
    // Made on load; the search field's text.
    std::shared_ptr<TextController> search;
    // Position in shown of the hashtag to rename while the status is edit; -1 otherwise.
    int editIndex = -1;
    // Files carrying each hashtag, by local id, as the rows counted them: shared and
    // filled in place, since a count changes nothing on screen.
    std::shared_ptr<QHash<qint64, qint64>> counts = std::make_shared<QHash<qint64, qint64>>();

    // The hashtag a rename was asked for; none outside the edit status.
    std::optional<Hashtag> editing() const;
    bool operator==(const HashtagsState &other) const { return identity == other.identity; }
};

struct HashtagsLoad {};
struct HashtagsSearched { QString text; };
struct HashtagFileCounted { qint64 count = 0; qint64 localId = 0; };
// The name dialog's submit. The hashtag to rename travels by its server id, which a
// search or a pushed change cannot shift while the dialog is open; none for a new one.
struct HashtagSaveRequested { QString title; std::optional<QString> serverId; };
struct HashtagEditRequested { int index = -1; };
// The name dialog has closed, submitted or not: the rename request is spent.
struct HashtagEditClosed {};
// By server id, for the same reason as the save.
struct HashtagDeleteRequested { QString serverId; };
struct HashtagNotified { QVariantMap payload; };

struct HashtagsServices {
    LocalStore &hub;
    ApiSession &api;
    PageEventRegistry &bus;
    // The signed-in account's tokens at each call; by default those stored on its user.
    std::function<TokenPair()> tokens;
    // The error toast; by default showToast.
    std::function<void(const QString &)> showError;

    static HashtagsServices of(SessionManager &session);
};

// The hashtags page's state holder: the account's hashtags with a search over them,
// created, renamed and deleted on the server, and kept in step with the agency's other
// devices through "hashtag_notify" while the page is open.
class HashtagsBloc : public Bloc<HashtagsState> {
    Q_OBJECT
public:
    static constexpr QStringView kDuplicateText = u"برچسبی با این عنوان قبلا تعریف شده است!";

    explicit HashtagsBloc(HashtagsServices services, QObject *parent = nullptr);

private:
    QCoro::Task<> onLoad(HashtagsLoad event);
    QCoro::Task<> onSearch(HashtagsSearched event);
    QCoro::Task<> onCounted(HashtagFileCounted event);
    QCoro::Task<> onSave(HashtagSaveRequested event);
    QCoro::Task<> onEdit(HashtagEditRequested event);
    QCoro::Task<> onEditClosed(HashtagEditClosed event);
    QCoro::Task<> onDelete(HashtagDeleteRequested event);
    QCoro::Task<> onNotified(HashtagNotified event);

    HashtagsServices m_services;
    HashtagService m_hashtags;
};

} // namespace dv

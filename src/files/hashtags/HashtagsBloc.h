#pragma once

#include "common/controls/TextController.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "services/hashtags/HashtagService.h"
#include "services/lists/RecordPageServices.h"

#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace dv {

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

using HashtagsServices = RecordPageServices;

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

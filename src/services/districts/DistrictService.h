#pragma once

#include "server/TokenPair.h"
#include "services/districts/DistrictLocalSource.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;

// The screens' facade for the agency's districts: the server first, and only its answer
// changes the store. Failures are told by the API client; this adds no text of its own
// beyond a broken answer. Light: made where it is needed, holding only its two layers.
class DistrictService {
public:
    using TokenSource = std::function<TokenPair()>;

    // A title the files' name copies cannot hold (see fitsNameCopies) is refused with it.
    static constexpr QStringView kSeparatorInTitleText =
        u"این عنوان برای محله پذیرفته نیست؛ نویسه‌های «#,» را از آن بردارید.";

    // Tokens default to those stored on the signed-in user.
    DistrictService(ApiSession &session, LocalStore &hub, TokenSource tokens = {});

    // A new district without an id, else a new title for that one; the title goes as
    // typed. The stored district, or none when the call failed or the title was refused
    // before it was sent.
    QCoro::Task<std::optional<District>> saveDistrict(QString title, std::optional<QString> serverId = std::nullopt);
    std::vector<District> allDistricts() const;
    std::optional<District> findDistrict(const std::optional<QString> &serverId) const;
    std::optional<District> findByTitle(const QString &title) const;
    // True once the server removed it and the store had it. The files are left as they are:
    // only a district no live file uses is deleted.
    QCoro::Task<bool> deleteDistrict(QString serverId);
    // The source's files move to the target, on the server and then here. Equal or empty
    // ids ask nothing and answer false: a district merged into itself would only go.
    QCoro::Task<bool> mergeDistricts(QString sourceId, QString targetId);

private:
    ApiSession &m_session;
    LocalStore &m_hub;
    TokenSource m_tokens;
};

} // namespace dv

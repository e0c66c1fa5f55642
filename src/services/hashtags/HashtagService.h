#pragma once

#include "services/hashtags/HashtagApi.h"
#include "store/entities/Hashtag.h"

#include <functional>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;

// The screens' facade for hashtags: the server first, then its answer in the store.
// It shows no text of its own beyond a broken answer: the API client has told every
// failure already.
class HashtagService {
public:
    using TokenSource = std::function<TokenPair()>;

    // A title the files' name copies cannot hold (see fitsNameCopies) is refused with it.
    static constexpr QStringView kSeparatorInTitleText =
        u"این عنوان برای برچسب پذیرفته نیست؛ نویسه‌های «#,» را از آن بردارید.";

    HashtagService(ApiSession &session, LocalStore &hub, TokenSource tokens);

    // A new hashtag without an id, else a new title for that one; the stored hashtag,
    // or none when the server did not answer with one, or the title was refused before
    // it was sent.
    QCoro::Task<std::optional<Hashtag>> save(QString title, std::optional<QString> serverId = std::nullopt);

    // DELETE on the server; true when it answered. The store is left to the caller.
    QCoro::Task<bool> remove(QString serverId);

    // The hashtags of the signed-in account (an agent's are the agency's), in store order;
    // none with nobody signed in.
    std::vector<Hashtag> getAll() const;
    std::optional<Hashtag> findByServerId(const std::optional<QString> &serverId) const;
    // The account's first hashtag with exactly this title (account id 0 with nobody signed in).
    std::optional<Hashtag> findByTitle(const QString &title) const;

private:
    ApiSession &m_session;
    LocalStore &m_hub;
    TokenSource m_tokens;
};

// The titled hashtags whose title, lowercased, holds the text with its digits made ASCII
// and lowercased; only the text is converted, never the titles.
std::vector<Hashtag> hashtagsMatching(const std::vector<Hashtag> &hashtags, const QString &text);

} // namespace dv

#pragma once

#include "repositories/AccessRights.h"
#include "services/files/FileViewModel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

class AppButton;
class AppDialog;
class AppText;
class RoundedTextBox;
class SessionManager;

// The sheet "لینک اختصاصی": asks the server for the file's private link (after the
// advertisement editor when the ad names no district), shows it and shares, copies or
// deletes it. The link is the public site's address, "p/" and the token.
class PrivateLinkSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"لینک اختصاصی";
    static constexpr QStringView kCopiedText = u"لینک با موفقیت کپی شد.";

    static AppDialog *show(QWidget *context, const FileViewModel &file, std::optional<AccessRights> rights);

    PrivateLinkSheet(SessionManager &session, FileViewModel file, std::optional<AccessRights> rights,
                     QWidget *parent = nullptr);

    QString linkText() const { return m_link; }
    bool hasToken() const { return m_hasToken; }
    AppButton *editButton() const { return m_edit; }
    AppButton *shareButton() const { return m_share; }
    AppButton *copyButton() const { return m_copy; }
    AppButton *deleteButton() const { return m_delete; }
    RoundedTextBox *linkBox() const { return m_box; }

    void share();
    void copy();
    QCoro::Task<> remove();

private:
    QCoro::Task<> start();
    QCoro::Task<> generate();
    void render();

    SessionManager &m_session;
    FileViewModel m_file;
    std::optional<AccessRights> m_rights;
    QString m_link;
    bool m_hasToken = false;
    bool m_removing = false;
    AppButton *m_edit = nullptr;
    RoundedTextBox *m_box = nullptr;
    AppButton *m_share = nullptr;
    AppButton *m_copy = nullptr;
    AppButton *m_delete = nullptr;
};

// The sheet "لینک عمومی" of a file in the agent's channel: the post editor while the file
// is not published there; its public address (site, channel link, "/", automatic code)
// with share, preview, copy and removal once it is.
class ChannelLinkSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"لینک عمومی";
    static constexpr QStringView kCopiedText = u"لینک با موفقیت کپی شد.";
    static constexpr QStringView kRemoveTitle = u"آیا مطمئن هستید؟";
    static constexpr QStringView kRemoveMessage = u"در صورت تایید فایل  از لیست کانال حذف خواهد شد.";
    static constexpr QStringView kRemoveAnimation = u"/lottie/anim_delete_from_channel.json";

    // Reads the file, then opens the sheet when the context is still shown; with no
    // channel in the session the toast shows instead.
    static QCoro::Task<> open(QWidget *context, ObjectId fileLocalId, std::optional<AccessRights> rights);
    // The file's public address.
    static QString addressOf(const QString &channelLink, const FileViewModel &file);

    ChannelLinkSheet(SessionManager &session, std::optional<FileViewModel> file, std::optional<AccessRights> rights,
                     QWidget *parent = nullptr);

    bool isPublished() const { return m_published; }
    QString linkText() const { return m_link; }
    AppButton *editButton() const { return m_edit; }
    AppButton *shareButton() const { return m_share; }
    AppButton *previewButton() const { return m_preview; }
    AppButton *copyButton() const { return m_copy; }
    AppButton *removeButton() const { return m_remove; }
    QWidget *linkRows() const { return m_rows; }

    void edit();
    void share();
    void preview();
    void copy();
    void askRemove();
    QCoro::Task<> remove();

private:
    void render();

    SessionManager &m_session;
    std::optional<FileViewModel> m_file;
    std::optional<AccessRights> m_rights;
    bool m_published = false;
    bool m_removing = false;
    QString m_link;
    AppButton *m_edit = nullptr;
    QWidget *m_rows = nullptr;
    AppButton *m_share = nullptr;
    AppButton *m_preview = nullptr;
    AppButton *m_copy = nullptr;
    AppButton *m_remove = nullptr;
};

// The channel post editor: the advertisement editor ending in a post to the channel.
AppDialog *showChannelPostEditor(QWidget *context, const FileViewModel &file, std::optional<AccessRights> rights,
                                 std::function<void()> onDone);

} // namespace dv

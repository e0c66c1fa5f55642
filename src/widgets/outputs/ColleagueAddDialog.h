#pragma once

#include "repositories/AccessRights.h"
#include "store/entities/User.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace dv {

class AppDialog;

// The user search dialog "جستجوی کاربر": a mobile number is looked up on the server and
// the user found is handed to the caller's confirm callback. The send-to-colleagues page
// finds among all users (the colleague search); the agency page passes its own finder,
// its members for the duplicate test and its rights for the own-number test.
class ColleagueAddDialog : public std::enable_shared_from_this<ColleagueAddDialog> {
public:
    static constexpr QStringView kTitle = u"جستجوی کاربر";
    static constexpr QStringView kMobileLabel = u"تلفن همراه";
    static constexpr QStringView kSearchLabel = u"بگرد!";
    static constexpr QStringView kBusyLabel = u"لطفا منتظر بمانید ...";
    static constexpr QStringView kCancelLabel = u"منصـــرف شدم";
    static constexpr QStringView kInvalidText = u"تلفن همراه وارد شده معتبر نمی باشد!";
    static constexpr QStringView kListedText = u"شماره مورد نظر در حال حاضر در لیست شما وجود دارد.";
    static constexpr QStringView kOwnNumberText = u"این شماره همراه متعلق به خود شماست.";

    using Finder = std::function<QCoro::Task<std::optional<User>>(QString mobile)>;

    struct Options {
        QString confirmLabel;
        std::function<void(const User &found)> onConfirm;
        std::vector<User> present;
        std::optional<AccessRights> rights;
        Finder finder;
        // The message toast; the application's toast by default.
        std::function<void(const QString &)> showMessage;
    };

    explicit ColleagueAddDialog(Options options);

    // Opens it over the context's window; the shown dialog keeps the record alive.
    static AppDialog *show(const std::shared_ptr<ColleagueAddDialog> &dialog, QWidget *context);

    // Checks the typed text as it stands (no trimming, no digit conversion), refuses a
    // malformed number, one already listed and the account's own with a toast each, and
    // otherwise asks the finder; the dialog then shows the user found, or nothing.
    QCoro::Task<> searchByMobile(QString typed);
    bool isAlreadyListed(const QString &mobile) const;

    bool busy() const { return m_busy; }
    bool searched() const { return m_searched; }
    const std::optional<User> &found() const { return m_found; }
    // Typing forgets a user already found.
    void textEdited();
    // Closes nothing by itself: the body closes the dialog first, then calls this.
    void confirm();

    const Options &options() const { return m_options; }
    // The body redraws itself on it.
    std::function<void()> changed;

private:
    void notify() const;

    Options m_options;
    bool m_busy = false;
    bool m_searched = false;
    std::optional<User> m_found;
};

} // namespace dv

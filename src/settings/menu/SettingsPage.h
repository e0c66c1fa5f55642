#pragma once

#include "common/controls/ListDialogRow.h"
#include "settings/menu/SettingsBloc.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace dv {

class SettingsColumn;
class SettingsCard;
struct RouteRequest;

// One card of the settings menu: its title and entries (each entry's value is its code).
struct SettingsSection {
    QString title;
    QList<ListDialogItem> entries;
    int sideMargin = 0;
    std::function<void(int code)> onSelect;
};

// The settings page (route settings): three cards of entries that open the settings
// pages, the exports, the help, the about dialog, the terms and the invitation, and the
// restart that refreshes the account data or resets the application.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"تنظیمات";
    static constexpr QStringView kAppSection = u"تنظیمات برنامه";
    static constexpr QStringView kAccountSection = u"تنظیمات حساب کاربری";
    static constexpr QStringView kContactSection = u"ارتباط با دراونل";
    static constexpr QStringView kRestartTitle = u"راه اندازی مجدد";
    static constexpr QStringView kRefreshEntry = u"تازه سازی اطلاعات حساب";
    static constexpr QStringView kResetEntry = u"بازگشت به تنظیمات اولیه";
    static constexpr QStringView kRefreshQuestion = u"در صورت تایید، اطلاعات حساب شما از سرور تازه سازی می شود.";
    static constexpr QStringView kResetQuestion = u"در صورت تایید، تمام تنظیمات برنامه به حالت اولیه باز می گردد.";
    static constexpr QStringView kInvitation
        = u"همکار گرامی من از برنامه دراونل استفاده میکنم. برنامه دراونل جهت ثبت و مدیریت فایلهای مشاوران املاک طراحی شده است و به نوعی  یک دستیار هوشمند و همراه مشاور املاک محسوب می شود.برای دانلود روی لینک زیر کلیک کن:";
    // The ".env" keys of the addresses the page opens.
    static constexpr QStringView kHelpUrlKey = u"HELP_URL";
    static constexpr QStringView kTermsUrlKey = u"SITE_URL";
    static constexpr QStringView kDownloadUrlKey = u"DOWNLOAD_URL";
    // The pause between the data change and the restart.
    static constexpr std::chrono::milliseconds kRestartPause{200};

    explicit SettingsPage(SessionManager &session, QWidget *parent = nullptr);

    SettingsBloc &bloc() const { return *m_bloc; }
    // The cards as they are built from the state, in order.
    QList<SettingsSection> sections() const;
    QList<SettingsCard *> cards() const;
    // The rows of a card, in order.
    QList<ListDialogRow *> rowsOf(int card) const;

    // Carries out the entry of that code; an unknown code does nothing.
    void onMenuItem(int code);
    void showRestartDialog();
    // The invitation text with its two line breaks and the download address.
    static QString invitationText();

    // The two confirmed actions of the restart dialog; each restarts at the splash after
    // the pause when its page is still there.
    static QCoro::Task<> refreshAccountData(QWidget *context);
    static QCoro::Task<> resetToDefaults(QWidget *context);

private:
    void draw(const SettingsState &state);
    void confirmRestart(int position);

    SessionManager &m_session;
    SettingsBloc *m_bloc = nullptr;
    SettingsColumn *m_column = nullptr;
    QList<SettingsCard *> m_cards;
};

QWidget *buildSettingsPage(const RouteRequest &request, QWidget *parent);

} // namespace dv

#pragma once

#include "common/controls/TapArea.h"
#include "settings/lock/AppLockBloc.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace dv {

class AppDialog;
class AppSwitch;
class AppText;
class PageFrame;
class SessionManager;
struct RouteRequest;

// A title and a switch; a tap anywhere on the row asks for the opposite of what the switch
// shows. The switch shows what setValue() passes in, so a refused change keeps its place.
class LockSwitchRow : public TapArea {
    Q_OBJECT
public:
    LockSwitchRow(const QString &title, QWidget *parent = nullptr);

    void setValue(bool value);
    bool value() const { return m_value; }
    AppSwitch *toggle() const { return m_switch; }
    AppText *titleText() const { return m_title; }

Q_SIGNALS:
    void toggled(bool wanted);

private:
    bool m_value = false;
    AppSwitch *m_switch;
    AppText *m_title;
};

// The page of route lock: the lock switch, "تغییر رمز عبور", the note, and while locked the
// fingerprint card. Opened while the lock is on, it shows the lock screen first.
class AppLockSettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"تنظیمات قفل برنامه";
    static constexpr QStringView kLockRow = u"قفل برنامه";
    static constexpr QStringView kChangeRow = u"تغییر رمز عبور";
    static constexpr QStringView kFingerprintRow = u"باز کردن با اثر انگشت";
    static constexpr QStringView kEnableTitle = u"فعال کردن قفل برنامه";
    static constexpr QStringView kNote
        = u"تذکر: در صورتی که رمز عبور خود را فراموش کنید، لازم است که برنامه را پاک کرده و دوباره نصب نمایید.";
    static constexpr int kMaxWidth = 700;

    AppLockSettingsPage(SessionManager &session, QWidget *parent = nullptr);

    AppLockBloc &bloc() const { return *m_bloc; }
    LockSwitchRow *lockRow() const { return m_lockRow; }
    TapArea *changeRow() const { return m_changeRow; }
    LockSwitchRow *fingerprintRow() const { return m_fingerprintRow; }
    QWidget *fingerprintCard() const { return m_fingerprintCard; }
    QWidget *content() const { return m_content; }
    // The code dialog this page opened last, while it is open.
    AppDialog *codeDialog() const { return m_codeDialog; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void draw(const AppLockSettingsState &state);
    void showLockScreen();
    void askCode(const QString &title);

    SessionManager &m_session;
    AppLockBloc *m_bloc = nullptr;
    PageFrame *m_frame = nullptr;
    QWidget *m_column = nullptr;
    QWidget *m_content = nullptr;
    LockSwitchRow *m_lockRow = nullptr;
    TapArea *m_changeRow = nullptr;
    LockSwitchRow *m_fingerprintRow = nullptr;
    QWidget *m_fingerprintCard = nullptr;
    QPointer<AppDialog> m_codeDialog;
    bool m_lockPending = false;
};

QWidget *buildAppLockSettingsPage(const RouteRequest &request, QWidget *parent);

} // namespace dv

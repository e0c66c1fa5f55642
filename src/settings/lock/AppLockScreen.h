#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace dv {

class AppDialog;
class CodeBoxRow;
class LocalAuthentication;
class TapArea;
class VerifyCodeInput;
struct Settings;
struct User;

// Rocks its content back and forth: up to π / 36, eight times a second, for 200 ms on an
// ease-in-out curve. While it rocks, a picture of the content is drawn turned over it.
class ShakeHolder : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 200;
    static constexpr double kMaxAngle = 3.14159265358979323846 / 36;
    static constexpr double kPerSecond = 8;

    ShakeHolder(QWidget *content, QWidget *parent = nullptr);

    void shake();
    bool isShaking() const;
    // The turn now, in radians.
    double angle() const { return m_angle; }
    // The turn at a moment of the shake (0 to kDurationMs).
    static double angleAt(int elapsedMs);

private:
    class Overlay;
    QWidget *m_content;
    Overlay *m_overlay;
    QVariantAnimation m_animation;
    double m_angle = 0;
};

struct AppLockScreenOptions {
    bool fingerprint = false;
    // The stored hash of the code.
    QString codeHash;
    // The address of the signed-in user's picture; empty for the default icon.
    QString picture;
    // Runs after the screen has been passed (the code or a fingerprint).
    std::function<void()> onUnlock;
    // The platform's layer when empty.
    std::shared_ptr<LocalAuthentication> authentication;
};

// The lock screen: a dialog over the whole window that only the right code or a
// recognised fingerprint closes. The code is checked against the stored hash on a worker
// thread; a wrong one empties the boxes, marks them red and shakes them for 220 ms, and the
// first box takes the focus 100 ms after that.
class AppLockScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"غیر فعال کردن قفل برنامه";
    static constexpr QStringView kFingerprintText = u"ورود با اثر انگشت یا تشخیص چهره";
    static constexpr QStringView kReason = u"احراز هویت توسط اثر انگشت";
    static constexpr QStringView kPromptTitle = u"لطفا انگشت خود را روی حسگر قرار دهید";
    static constexpr QStringView kPromptCancel = u"با رمز عبور وارد می شوم";
    static constexpr int kFirstFocusMs = 200;
    static constexpr int kErrorMs = 220;
    static constexpr int kRefocusMs = 100;

    // Shows the screen over the window of the context and starts the fingerprint request
    // when its flag is set.
    static AppDialog *present(AppLockScreenOptions options, QWidget *context);
    // Whether a lock screen is open over the context's window.
    static bool isShownOver(const QWidget *context);
    static AppLockScreen *of(AppDialog *dialog);
    // The options from the stored settings and the signed-in user (either may be missing:
    // no fingerprint, no code, the default picture).
    static AppLockScreenOptions optionsFor(const Settings *settings, const User *user, std::function<void()> onUnlock);

    AppLockScreen(AppLockScreenOptions options, QWidget *parent = nullptr);
    ~AppLockScreen() override;

    CodeBoxRow *row() const { return m_row; }
    VerifyCodeInput *input() const { return m_input; }
    ShakeHolder *shaker() const { return m_shaker; }
    // Null without the fingerprint flag.
    TapArea *fingerprintButton() const { return m_fingerprint; }
    bool isErrorShown() const { return m_error; }
    bool isChecking() const { return m_checking; }
    bool isPassed() const { return m_passed; }
    // Whether a fingerprint attempt is under way.
    bool isAskingFingerprint() const { return m_asking; }

    // One fingerprint attempt; a failure or cancel leaves the screen as it is. While one
    // runs another is not started; the code passing the screen, or the screen going, stops it.
    QCoro::Task<> unlockWithFingerprint();

private:
    void codeChanged();
    void focusFirstEmptyBox();
    // Checks m_entered; fire and forget, so it takes no parameter of its own.
    QCoro::Task<> check();
    void wrongCode();
    void pass();

    AppLockScreenOptions m_options;
    QPointer<AppDialog> m_dialog;
    VerifyCodeInput *m_input;
    CodeBoxRow *m_row;
    ShakeHolder *m_shaker;
    TapArea *m_fingerprint = nullptr;
    bool m_error = false;
    bool m_checking = false;
    bool m_passed = false;
    bool m_asking = false;
    QString m_entered;
};

} // namespace dv

#include "settings/lock/AppLockScreen.h"

#include "common/clock/KitTimer.h"
#include "common/controls/CodeBoxRow.h"
#include "common/controls/TapArea.h"
#include "common/dialogs/AppDialog.h"
#include "common/icons/IconView.h"
#include "common/media/AppImage.h"
#include "common/state/WorkerFuture.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "platform/LocalAuthentication.h"
#include "platform/LockCodeHash.h"
#include "store/entities/Settings.h"
#include "store/entities/User.h"

#include <QtCore/QEasingCurve>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

constexpr int kLockCodeLength = 4;

QEasingCurve shakeCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

// Covers the holder while it rocks: the card's ground, then the content's picture turned.
class ShakeHolder::Overlay : public QWidget {
public:
    explicit Overlay(ShakeHolder *holder) : QWidget(holder), m_holder(holder)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void take(const QPixmap &picture, QPoint at)
    {
        m_picture = picture;
        m_at = at;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), AppPalette::card());
        const QPointF centre = QRectF(QPointF(m_at), QSizeF(m_picture.deviceIndependentSize())).center();
        painter.translate(centre);
        painter.rotate(m_holder->angle() * 180.0 / 3.14159265358979323846);
        painter.translate(-centre);
        painter.drawPixmap(m_at, m_picture);
    }

private:
    ShakeHolder *m_holder;
    QPixmap m_picture;
    QPoint m_at;
};

ShakeHolder::ShakeHolder(QWidget *content, QWidget *parent) : QWidget(parent), m_content(content)
{
    auto *layout = new QVBoxLayout(this);
    // Room for the corners of the turned row.
    layout->setContentsMargins(0, 12, 0, 12);
    content->setParent(this);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    m_overlay = new Overlay(this);
    m_animation.setStartValue(0);
    m_animation.setEndValue(kDurationMs);
    m_animation.setDuration(kDurationMs);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = angleAt(value.toInt());
        m_overlay->update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_angle = 0;
        m_overlay->hide();
    });
}

double ShakeHolder::angleAt(int elapsedMs)
{
    const int clamped = std::clamp(elapsedMs, 0, kDurationMs);
    // The curve paces the swing; at the end it rests at zero.
    static const QEasingCurve curve = shakeCurve();
    const double paced = curve.valueForProgress(double(clamped) / kDurationMs) * kDurationMs / 1000.0;
    if (clamped == kDurationMs)
        return 0;
    return kMaxAngle * std::sin(2 * 3.14159265358979323846 * kPerSecond * paced);
}

void ShakeHolder::shake()
{
    m_overlay->setGeometry(rect());
    // Grabbed with the red borders the caller has just set.
    m_overlay->take(m_content->grab(), m_content->geometry().topLeft());
    m_overlay->raise();
    m_overlay->show();
    m_animation.stop();
    m_animation.start();
}

bool ShakeHolder::isShaking() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

AppLockScreen::AppLockScreen(AppLockScreenOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(u"appLockScreen"_s);
    if (!m_options.authentication)
        m_options.authentication = LocalAuthentication::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 20);
    column->setSpacing(8);
    column->addWidget(AppImage::avatar(m_options.picture, 88, 88, std::nullopt, this), 0, Qt::AlignHCenter);
    m_input = new VerifyCodeInput(kLockCodeLength, {}, this);
    m_row = new CodeBoxRow(m_input, {.obscured = true, .boxWidth = 52, .boxHeight = 58});
    m_shaker = new ShakeHolder(m_row, this);
    column->addWidget(m_shaker);
    if (m_options.fingerprint) {
        m_fingerprint = new TapArea(this);
        m_fingerprint->setObjectName(u"lockFingerprint"_s);
        m_fingerprint->setCursor(Qt::PointingHandCursor);
        m_fingerprint->setFocusPolicy(Qt::NoFocus);
        auto *inner = new QVBoxLayout(m_fingerprint);
        inner->setContentsMargins(12, 8, 12, 8);
        inner->setSpacing(6);
        auto *icon = new IconView(AppIcon::mdi(u"fingerprint"_s), 44, PaletteSlot::accent, m_fingerprint);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(icon, 0, Qt::AlignHCenter);
        auto *label = new AppText(kFingerprintText.toString(), {.size = 14, .align = Qt::AlignCenter}, m_fingerprint);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(label);
        column->addWidget(m_fingerprint, 0, Qt::AlignHCenter);
        connect(m_fingerprint, &TapArea::tapped, this, [this] {
            // The click hands the focus to the dialog; the boxes take it back.
            focusFirstEmptyBox();
            unlockWithFingerprint();
        });
    }
    connect(m_input, &VerifyCodeInput::textChanged, this, &AppLockScreen::codeChanged);
    // Backspace in an emptied box walks back (the row does that); a typed character
    // walks forward in the row too, so only the comparison is ours.
}

AppLockScreen::~AppLockScreen()
{
    // The reader is let go with the screen.
    if (m_asking)
        m_options.authentication->stopAuthentication();
}

void AppLockScreen::focusFirstEmptyBox()
{
    for (int i = 0; i < m_row->boxCount(); ++i) {
        if (m_row->box(i)->text().isEmpty()) {
            m_row->box(i)->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_row->box(m_row->boxCount() - 1)->setFocus(Qt::OtherFocusReason);
}

void AppLockScreen::codeChanged()
{
    const QString code = m_input->code();
    // Boxes filled in any order compare as soon as all four hold a character.
    if (code.size() != kLockCodeLength || m_checking || m_passed)
        return;
    m_entered = code;
    check();
}

QCoro::Task<> AppLockScreen::check()
{
    QPointer self(this);
    m_checking = true;
    const QString code = m_entered;
    const QString hash = m_options.codeHash;
    // The hash takes a couple of hundred milliseconds on purpose: never on the interface
    // thread. Named, not made inside the awaited expression: g++ 12 destroys those
    // temporaries twice.
    QFuture<bool> checking = LockCodeHash::matchesInBackground(code, hash);
    QCoro::Task<std::optional<bool>> waiting = workerResult(std::move(checking));
    const std::optional<bool> same = co_await waiting;
    if (!self || m_passed)
        co_return;
    m_checking = false;
    if (same.value_or(false))
        pass();
    else
        wrongCode();
}

void AppLockScreen::wrongCode()
{
    {
        // Emptying the boxes is no new entry to compare.
        const QSignalBlocker quiet(m_input);
        for (int i = 0; i < m_input->count(); ++i)
            m_input->setText(i, QString());
    }
    for (int i = 0; i < m_row->boxCount(); ++i)
        m_row->box(i)->clear();
    m_error = true;
    m_row->setErrorShown(true);
    m_shaker->shake();
    KitTimer::singleShot(kErrorMs, this, [this] {
        m_error = false;
        m_row->setErrorShown(false);
        KitTimer::singleShot(kRefocusMs, this, [this] {
            if (!m_passed)
                m_row->box(0)->setFocus(Qt::OtherFocusReason);
        });
    });
}

void AppLockScreen::pass()
{
    if (m_passed)
        return;
    m_passed = true;
    // The code won the race: the fingerprint request ends and lets the reader go.
    if (m_asking)
        m_options.authentication->stopAuthentication();
    if (m_dialog && !m_dialog->isClosing())
        m_dialog->close();
    // Copied: the callback may take the page, and with it this screen, down.
    const std::function<void()> onUnlock = m_options.onUnlock;
    if (onUnlock)
        onUnlock();
}

QCoro::Task<> AppLockScreen::unlockWithFingerprint()
{
    if (m_asking || m_passed)
        co_return;
    QPointer self(this);
    m_asking = true;
    const std::shared_ptr<LocalAuthentication> service = m_options.authentication;
    bool recognised = false;
    try {
        bool supported = co_await service->isDeviceSupported();
        if (self && !supported && !m_passed)
            supported = co_await service->canCheckBiometrics();
        if (self && supported && !m_passed) {
            AuthenticationRequest request;
            request.reason = kReason.toString();
            request.promptTitle = kPromptTitle.toString();
            request.cancelText = kPromptCancel.toString();
            request.acknowledgeText = kPromptCancel.toString();
            QCoro::Task<bool> prompt = service->authenticate(std::move(request));
            recognised = co_await prompt;
        }
    } catch (const std::exception &) {
        // A refusal of the service is no message: the code can still be typed.
        recognised = false;
    }
    if (!self)
        co_return;
    m_asking = false;
    if (recognised && !m_passed)
        pass();
}

AppDialog *AppLockScreen::present(AppLockScreenOptions options, QWidget *context)
{
    AppDialogOptions dialog;
    dialog.width = 550;
    dialog.title = kTitle.toString();
    dialog.icon = HeaderIcon{AppIcon::mdi(u"lockOpenVariant"_s)};
    dialog.showClose = false;
    dialog.barrierDismissible = false;
    const bool fingerprint = options.fingerprint;
    auto shared = std::make_shared<AppLockScreenOptions>(std::move(options));
    dialog.body = BodyBuilder([shared](QWidget *parent, const Redraw &) -> QWidget * {
        return new AppLockScreen(*shared, parent);
    });
    AppDialog *shown = AppDialog::present(dialog, context);
    AppLockScreen *screen = of(shown);
    if (!screen)
        return shown;
    screen->m_dialog = shown;
    // The settled dialog gives the focus to its card: the first box takes it from there.
    shown->card()->setFocusProxy(screen->m_row->box(0));
    // A click on the barrier or the card's ground takes the focus to the dialog, where
    // typing would go nowhere; the code is all this screen takes, so the boxes take it back.
    QObject::connect(qApp, &QApplication::focusChanged, screen, [screen, route = QPointer<AppDialog>(shown)](
                                                                     QWidget *, QWidget *now) {
        if (now && route && (now == route || now == route->card()) && !screen->m_passed)
            screen->focusFirstEmptyBox();
    });
    KitTimer::singleShot(kFirstFocusMs, screen, [screen] {
        if (screen->m_passed || screen->m_error)
            return;
        screen->m_row->box(0)->setFocus(Qt::OtherFocusReason);
        // A window that is not active (a cold start behind another program, a desktop that
        // activates nothing by itself) would leave the box unfocused and the keys elsewhere:
        // the lock asks for the keyboard, and the active window hands it to the box.
        if (QWidget *window = screen->window(); !window->isActiveWindow())
            window->activateWindow();
    });
    if (fingerprint)
        screen->unlockWithFingerprint();
    return shown;
}

bool AppLockScreen::isShownOver(const QWidget *context)
{
    if (!context)
        return false;
    for (ModalRoute *route : ModalRoute::openRoutes(context->window())) {
        if (route && !route->isClosing() && route->findChild<AppLockScreen *>())
            return true;
    }
    return false;
}

AppLockScreenOptions AppLockScreen::optionsFor(const Settings *settings, const User *user,
                                               std::function<void()> onUnlock)
{
    AppLockScreenOptions options;
    options.fingerprint = settings && settings->canUnlockUsingFingerprint;
    options.codeHash = settings ? settings->lockPassword.value_or(QString()) : QString();
    options.picture = user ? user->image.value_or(QString()) : QString();
    options.onUnlock = std::move(onUnlock);
    return options;
}

AppLockScreen *AppLockScreen::of(AppDialog *dialog)
{
    return dialog ? dialog->findChild<AppLockScreen *>() : nullptr;
}

} // namespace dv

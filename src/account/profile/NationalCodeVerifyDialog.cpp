/*
 * Asks for a national code, has it checked against the account's mobile number, and slides to a
 * success page when it matches. Two fields drive the dialog: m_loading blocks the button from the
 * press until the slide ends, and m_page decides whether a press checks the code or closes the
 * dialog. A successful check starts the slide, and only the slide's end switches the page. The
 * verified callback runs when the user presses the button on the success page, not when the check
 * succeeds.
 */
#include "NationalCodeVerifyDialog.h"

#include "account/profile/SectionHeading.h"
#include "common/clock/KitSleep.h"
#include "common/controls/Buttons.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "common/icons/IconView.h"
#include "common/messages/AppToast.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppText.h"
#include "repositories/AccountRepository.h"
#include "server/JsonFields.h"
#include "shell/SessionManager.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace dv {

namespace {
constexpr int kCheckButtonHeight = 65;
constexpr double kCheckButtonLabelSize = 22.5;
const QColor kSuccessGreen(0x17, 0xA8, 0x1A);

// A missing account, user or mobile number each gives an empty string.
QString mobileOf(const std::optional<AccessRights> &account)
{
    return account && account->user() ? account->user()->mobile.value_or(QString()) : QString();
}
} // namespace

AppDialog *NationalCodeVerifyDialog::show(QWidget *context, std::optional<AccessRights> account,
                                          std::function<void()> onVerified)
{
    auto *session = DependencyScope::find<SessionManager>(context);
    if (!session)
        return nullptr;
    AppDialogOptions options;
    options.width = kWidth;
    options.title = kTitle.toString();
    options.icon = HeaderIcon{AppIcon::mdi(QStringLiteral("accountCheck")), 22};
    options.showClose = true;
    options.barrierDismissible = true;
    // The body is built through a callback that may run after the session has gone, so it holds a
    // guarded pointer and falls back to an empty widget.
    QPointer<SessionManager> guard(session);
    options.body = BodyBuilder([guard, account, onVerified](QWidget *parent, const Redraw &) -> QWidget * {
        if (!guard)
            return new QWidget(parent);
        return new NationalCodeVerifyDialog(*guard, account, onVerified, parent);
    });
    return AppDialog::present(options, context);
}

void showNationalCodeVerify(QWidget *context, std::function<void()> onVerified)
{
    auto *session = DependencyScope::find<SessionManager>(context);
    if (!session)
        return;
    const AccessRights account = AccountRepository(session->apiSession(), session->store()).accessRights(false);
    // An account already verified needs no dialog: the callback runs at once. It may be empty,
    // hence the check.
    if (account.user() && account.user()->identityVerified.value_or(false)) {
        if (onVerified)
            onVerified();
        return;
    }
    NationalCodeVerifyDialog::show(context, account, std::move(onVerified));
}

NationalCodeVerifyDialog::NationalCodeVerifyDialog(SessionManager &session, std::optional<AccessRights> account,
                                                   std::function<void()> onVerified, QWidget *parent)
    : QWidget(parent)
    , m_account(std::move(account))
    , m_onVerified(std::move(onVerified))
    , m_repository(std::make_unique<AccountRepository>(session.apiSession(), session.store()))
    , m_toast([](const QString &text, bool isError) { showToast(text, isError); })
{
    setFixedHeight(kBodyHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 10, 15, 10);
    column->setSpacing(0);
    // The pages sit side by side in a viewport that clips them; only the check moves
    // between them, the user cannot swipe.
    m_viewport = new QWidget(this);
    // Both builders parent their page to m_viewport, so the viewport has to exist first. The pages
    // have no layout there; placePages() sets their geometry.
    m_form = buildFormPage();
    m_success = buildSuccessPage();
    column->addWidget(m_viewport, 1);
    m_button = new AppButton({.height = double(kCheckButtonHeight), .margin = QMargins(0, 10, 0, 10),
                              .label = kCheckLabel.toString(), .labelSize = kCheckButtonLabelSize},
                             this);
    column->addWidget(m_button);
    connect(m_button, &TapArea::tapped, this, &NationalCodeVerifyDialog::pressed);

    m_slide.setEasingCurve(QEasingCurve::Linear);
    m_slide.setDuration(kSlideMs);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_offset = value.toDouble();
        placePages();
    });
    // The only place where the success page becomes current. Until then m_loading stays true, so a
    // press during the slide neither checks again nor closes the dialog.
    connect(&m_slide, &QVariantAnimation::finished, this, [this] {
        m_loading = false;
        m_page = 1;
        render();
    });
    render();
}

NationalCodeVerifyDialog::~NationalCodeVerifyDialog() = default;

QWidget *NationalCodeVerifyDialog::buildFormPage()
{
    auto *page = new QWidget(m_viewport);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppText(QStringLiteral("برای استفاده از ویژگی کانال در دراونل لطفا کد ملی مرتبط با شماره همراه را "
                                                 "جهت احراز هویت وارد نمایید."),
                                  {.align = Qt::AlignCenter, .lineHeight = 1.3}, page));
    column->addStretch(1);
    column->addWidget(new AppText(QStringLiteral("تلفنی که با آن در دراونل وارد شدید"), {.align = Qt::AlignCenter}, page));
    // Shows the same number that check() sends, both taken from m_account.
    m_mobile = sectionHeading(mobileOf(m_account), QMargins(10, 10, 10, 10), page);
    column->addWidget(m_mobile);
    column->addStretch(1);
    column->addWidget(new AppText(QStringLiteral("کد ملی"), {.size = 16, .align = Qt::AlignCenter}, page));
    m_code = new AppTextField({.keyboard = KeyboardType::number, .textAlign = Qt::AlignCenter}, page);
    m_code->setFixedHeight(55);
    column->addWidget(m_code);
    column->addStretch(1);
    return page;
}

QWidget *NationalCodeVerifyDialog::buildSuccessPage()
{
    auto *page = new QWidget(m_viewport);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    auto *icon = new IconView(AppIcon::mdi(QStringLiteral("checkCircle")), 120, kSuccessGreen, page);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(30);
    column->addWidget(new AppText(QStringLiteral("احراز هویت شما با موفقیت انجام شد."), {.bold = true, .align = Qt::AlignCenter},
                                  page));
    column->addStretch(1);
    return page;
}

void NationalCodeVerifyDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The resting offset is minus the viewport's width, so it has to follow a resize: left at -400
    // in a viewport now 500 wide, the success page would sit at -100. During the slide the
    // animation sets the offset.
    if (m_page == 1 && m_slide.state() != QAbstractAnimation::Running)
        m_offset = -m_viewport->width();
    placePages();
}

void NationalCodeVerifyDialog::placePages()
{
    const int w = m_viewport->width();
    const int h = m_viewport->height();
    // Page 0 at the start edge (the right), page 1 beyond it toward the end (the left):
    // the success page comes in from the left as the form leaves.
    const int x = int(std::lround(m_offset));
    // With a width of 400, offset 0 puts the form at 0 and the success page at -400; -100 gives
    // 100 and -300; -400 gives 400 and 0. Both use the same rounded x, so no gap opens between
    // them.
    m_form->setGeometry(-x, 0, w, h);
    m_success->setGeometry(-x - w, 0, w, h);
}

void NationalCodeVerifyDialog::render()
{
    // Loading is tested first, because the waiting label has to win whichever page is current.
    if (m_loading)
        m_button->setLabel(kWaitLabel.toString());
    else if (m_page == 1)
        m_button->setLabel(kDoneLabel.toString());
    else
        m_button->setLabel(kCheckLabel.toString());
    m_button->setButtonEnabled(!m_loading);
}

void NationalCodeVerifyDialog::pressed()
{
    if (m_loading)
        return;
    if (m_page == 1) {
        // Copied to a local because closing the route may destroy this dialog and its member with
        // it; the callback then runs after the close.
        auto onVerified = m_onVerified;
        if (auto *route = ModalRoute::of(this))
            route->close();
        if (onVerified)
            onVerified();
        return;
    }
    // The task is not awaited. It runs at once up to its first suspension, so m_loading is already
    // set when this returns and a second tap is ignored.
    check();
}

QCoro::Task<> NationalCodeVerifyDialog::check()
{
    m_loading = true;
    render();
    const QString code = m_code->text();
    const QString mobile = mobileOf(m_account);
    // The dialog can be closed while the coroutine is suspended, so self is tested after each wait
    // before any member is touched.
    QPointer self(this);
    int result = -1;
    bool unreadable = false;
    try {
        result = co_await m_repository->verifyNationalCode(mobile, code);
    } catch (const std::exception &) {
        // Only a local flag is set here, since the dialog may be gone; the message waits until
        // self has been tested.
        unreadable = true;
    }
    if (!self)
        co_return;
    if (unreadable) {
        m_loading = false;
        render();
        m_toast(kErrorText.toString(), true);
        co_return;
    }
    // Only 1 counts as verified. 0 shows the mismatch message, while any other value just makes
    // the button usable again.
    if (result != 1) {
        m_loading = false;
        render();
        if (result == 0)
            m_toast(kMismatchText.toString(), true);
        co_return;
    }
    // The button shows its waiting label until the success page has come in.
    co_await kitSleep(std::chrono::milliseconds(kSlideDelayMs));
    if (!self)
        co_return;
    // Runs from 0 to minus the current width, which brings the success page to x = 0. m_loading is
    // left set on purpose: the finished handler clears it.
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(-double(m_viewport->width()));
    m_slide.start();
}

} // namespace dv

/*
 * Asks for a new lock code twice and passes it on when both entries agree. LockCodeBody uses the
 * same boxes for both steps: each completed signal of the row leads to completed(), where m_repeat
 * tells the first entry from the repeat. LockCodeDialog::present() wraps the body in a dialog,
 * closes that dialog before the caller's callback runs and directs the dialog's focus to the first
 * box.
 */
#include "settings/lock/LockCodeDialog.h"

#include "common/clock/KitTimer.h"
#include "common/controls/CodeBoxRow.h"
#include "common/dialogs/AppDialog.h"
#include "common/text/AppText.h"

#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace dv {

namespace {
// Sets the number of boxes as well as the least length completed() accepts; the message and the
// error text name 4 too, so they must change with it.
constexpr int kNewCodeLength = 4;
} // namespace

LockCodeBody::LockCodeBody(std::function<void(const QString &)> onCode, QWidget *parent)
    : QWidget(parent), m_onCode(std::move(onCode))
{
    setObjectName(u"lockCodeBody"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);
    m_heading = new AppText(kNewHeading.toString(), {.size = 17, .bold = true, .align = Qt::AlignCenter}, this);
    m_message = new AppText(kNewMessage.toString(),
                            {.color = PaletteSlot::textSecondary, .size = 14, .align = Qt::AlignCenter}, this);
    column->addWidget(m_heading);
    column->addWidget(m_message);
    m_input = new VerifyCodeInput(kNewCodeLength, {}, this);
    m_row = new CodeBoxRow(m_input, {.obscured = true}, this);
    column->addSpacing(6);
    column->addWidget(m_row, 0, Qt::AlignHCenter);
    m_error = new AppText({}, {.color = QColor(0xF4, 0x43, 0x36), .size = 14, .align = Qt::AlignCenter}, this);
    m_error->setObjectName(u"lockCodeError"_s);
    m_error->hide();
    column->addWidget(m_error);
    m_errorTimer = new KitTimer(this);
    m_errorTimer->setSingleShot(true);
    m_errorTimer->setInterval(kErrorMs);
    connect(m_errorTimer, &KitTimer::timeout, m_error, &QWidget::hide);
    connect(m_row, &CodeBoxRow::completed, this, &LockCodeBody::completed);
}

void LockCodeBody::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first step takes the focus on being shown; in the repeat step completed() has
    // placed it already.
    if (!m_done && !m_row->box(0)->hasFocus() && !m_repeat)
        m_row->focusFirstEditable();
}

void LockCodeBody::completed()
{
    // After a success further completions are ignored, so the code is handed on at most once.
    if (m_done)
        return;
    const QString code = m_input->code();
    // The first entry is only stored here; its length is checked when the repeat is complete.
    if (!m_repeat) {
        m_first = code;
        m_repeat = true;
        for (int i = 0; i < m_input->count(); ++i)
            m_input->setText(i, QString());
        m_heading->setText(kRepeatHeading.toString());
        m_message->setText(kRepeatMessage.toString());
        m_row->focusFirstEditable();
        return;
    }
    // Checked before the comparison, so a first entry of three characters gives the too-short
    // error even if the repeat is the same.
    if (m_first.size() < kNewCodeLength) {
        showError(kTooShortError);
        return;
    }
    if (code != m_first) {
        showError(kMismatchError);
        return;
    }
    // Set before the callback, so that a completion arriving while it runs is dropped.
    m_done = true;
    if (m_onCode)
        m_onCode(m_first);
}

void LockCodeBody::showError(QStringView text)
{
    m_error->setText(text.toString());
    m_error->show();
    m_errorTimer->start();
}

namespace LockCodeDialog {

AppDialog *present(const QString &title, std::function<void(const QString &)> onCode, QWidget *context)
{
    AppDialogOptions options;
    options.width = 550;
    options.title = title;
    options.icon = HeaderIcon{AppIcon::mdi(u"lock"_s)};
    // The body's callback needs the dialog, but its pointer is known only after
    // AppDialog::present() returns. Both sides share this slot, which is filled afterwards and
    // read when a code is confirmed; the QPointer in it turns null if the dialog is destroyed.
    auto dialogSlot = std::make_shared<QPointer<AppDialog>>();
    options.body = BodyBuilder([onCode = std::move(onCode), dialogSlot](QWidget *parent, const Redraw &) -> QWidget * {
        return new LockCodeBody(
            [onCode, dialogSlot](const QString &code) {
                // Closed first, so that what the callback opens comes above the page.
                if (const QPointer<AppDialog> dialog = *dialogSlot; dialog && !dialog->isClosing())
                    dialog->close();
                if (onCode)
                    onCode(code);
            },
            parent);
    });
    AppDialog *dialog = AppDialog::present(options, context);
    *dialogSlot = dialog;
    // The settled dialog gives the focus to its card: the boxes take it from there.
    if (LockCodeBody *body = bodyOf(dialog))
        dialog->card()->setFocusProxy(body->row()->box(0));
    return dialog;
}

// Gives null for a null dialog and for one that holds no such body, so callers have to check the
// result.
LockCodeBody *bodyOf(AppDialog *dialog)
{
    return dialog ? dialog->findChild<LockCodeBody *>() : nullptr;
}

} // namespace LockCodeDialog

} // namespace dv

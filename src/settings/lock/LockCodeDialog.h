#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace dv {

class AppDialog;
class AppText;
class CodeBoxRow;
class KitTimer;
class VerifyCodeInput;

// The body of the new-code dialog: four hidden boxes asked twice. The first completion
// takes the code and empties the boxes for the repeat; every completion of the repeat
// either shows an error for 2500 ms (the boxes keep what was typed) or hands the code on.
class LockCodeBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kErrorMs = 2500;
    static constexpr QStringView kNewHeading = u"رمز عبور جدید";
    static constexpr QStringView kNewMessage = u"لطفا یک رمز عبور 4 رقمی برای قفل برنامه وارد کنید.";
    static constexpr QStringView kRepeatHeading = u"تکرار رمز عبور";
    static constexpr QStringView kRepeatMessage = u" در صورت فراموش کردن رمز باید برنامه را حذف و مجددا نصب کنید.";
    static constexpr QStringView kTooShortError = u"رمز عبور نمیتواند کمتر از 4 عدد باشد";
    static constexpr QStringView kMismatchError = u"رمز عبور و تکرار آن یکسان نمی باشند";

    explicit LockCodeBody(std::function<void(const QString &code)> onCode, QWidget *parent = nullptr);

    CodeBoxRow *row() const { return m_row; }
    VerifyCodeInput *input() const { return m_input; }
    AppText *heading() const { return m_heading; }
    AppText *message() const { return m_message; }
    // The error line; hidden while no error is shown.
    AppText *error() const { return m_error; }
    bool isRepeatStep() const { return m_repeat; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void completed();
    void showError(QStringView text);

    std::function<void(const QString &)> m_onCode;
    VerifyCodeInput *m_input;
    CodeBoxRow *m_row;
    AppText *m_heading;
    AppText *m_message;
    AppText *m_error;
    KitTimer *m_errorTimer;
    QString m_first;
    bool m_repeat = false;
    bool m_done = false;
};

// The dialog that asks for a new lock code twice. The callback receives the code only
// after a matching repeat; a dialog closed before that hands on nothing.
namespace LockCodeDialog {
AppDialog *present(const QString &title, std::function<void(const QString &code)> onCode, QWidget *context);
// The body of an open dialog.
LockCodeBody *bodyOf(AppDialog *dialog);
} // namespace LockCodeDialog

} // namespace dv

#pragma once

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <optional>

class QWidget;

namespace dv {

class MainWindow;

inline constexpr QStringView kExitConfirmTitle = u"تایید خروج";
// "می" and "خواهید" are joined by a zero-width non-joiner.
inline constexpr QStringView kExitConfirmMessage = u"آیا مطمئن هستید که می\u200Cخواهید برنامه را ببندید؟";

// Asks whether to close the application: true for "بله", false for "خیر", none when
// the dialog was dismissed (a tap beside it or Escape). Never blocks.
QCoro::Task<std::optional<bool>> exitConfirmDialog(QWidget *context);

// The window's close button: asks first and destroys the window only on "بله". Each
// request asks again, even while an earlier dialog is still open.
QCoro::Task<> handleWindowClose(MainWindow *window, QWidget *dialogContext);

} // namespace dv

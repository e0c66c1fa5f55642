#pragma once

#include "common/dialogs/Sheets.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace dv {

class DatePickerSheet;

// The questions asked before a file action that cannot be taken back or that moves
// files; the same sheets serve one file and the selection.
enum class FileConfirmation { moveToBin, restore, deleteForever, emptyBin, copy, removeFromChannel };

inline constexpr QStringView kConfirmTitle = u"آیا مطمئن هستید؟";
inline constexpr QStringView kConfirmYes = u"آره، مطمئنم";
inline constexpr QStringView kConfirmNo = u"منصـــرف شدم";
inline constexpr QStringView kUnarchiveTitle = u"انتقال به دراونل اصلی";

// The animation of a sheet under the downloaded assets folder; none when the file is missing.
std::optional<QString> confirmationAnimation(const QString &relativePath);

// The sheet of the flow; onConfirm runs on its confirm button only.
MessageSheet confirmationSheet(FileConfirmation flow, std::function<void()> onConfirm);
// The archive question for trade code t: unarchiving above 8.
MessageSheet archiveSheet(qint64 tradeType, std::function<void()> onConfirm);
// The trade code archiving or unarchiving gives.
constexpr qint64 archivedTradeType(qint64 tradeType) { return tradeType < 9 ? tradeType + 8 : tradeType - 8; }

// Shows the sheet over the context's window and returns at once.
void askConfirmation(FileConfirmation flow, QWidget *context, std::function<void()> onConfirm);
// The archive question, then the date picker "انتخاب تاریخ"; onDate gets the new trade
// code and the picked day. Cancelling either sends nothing.
void askArchive(qint64 tradeType, QWidget *context, std::function<void(qint64 newTradeType, qint64 date)> onDate);
// The date picker alone: "تاریخ بایگانی".
DatePickerSheet *askArchiveDate(QWidget *context, std::function<void(qint64 date)> onDate);

} // namespace dv

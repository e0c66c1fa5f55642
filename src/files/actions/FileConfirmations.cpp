#include "files/actions/FileConfirmations.h"

#include "common/pickers/DatePickerSheet.h"

namespace dv {

std::optional<QString> confirmationAnimation(const QString &) { return std::nullopt; }
MessageSheet confirmationSheet(FileConfirmation, std::function<void()>) { return {}; }
MessageSheet archiveSheet(qint64, std::function<void()>) { return {}; }
void askConfirmation(FileConfirmation, QWidget *, std::function<void()>) {}
void askArchive(qint64, QWidget *, std::function<void(qint64, qint64)>) {}
DatePickerSheet *askArchiveDate(QWidget *, std::function<void(qint64)>) { return nullptr; }

} // namespace dv

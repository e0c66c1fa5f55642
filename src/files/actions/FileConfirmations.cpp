/*
 * Builds the question sheets that stand before file actions and leads the archive question on to a
 * date picker. Each flow is looked up to a message and an animation path, the path is checked
 * against the assets folder, and both go into a message sheet with the caller's handler. The ask
 * functions present their sheet or picker and return at once, so answers arrive later through the
 * handlers. Without a context widget they show nothing and run no handler.
 */
#include "files/actions/FileConfirmations.h"

#include "common/desktop/AppGlobals.h"
#include "common/pickers/DatePickerSheet.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

namespace dv {

using namespace Qt::Literals::StringLiterals;

namespace {

struct Question {
    QStringView message;
    QStringView animation;
};

Question questionOf(FileConfirmation flow)
{
    // There is no default case, so a compiler can warn when a new flow has no text here. A value
    // outside the list ends in an empty message.
    switch (flow) {
    case FileConfirmation::moveToBin:
        return {u"فایل حذف شده به سطل آشغال منتقل خواهد شد!", u"/lottie/anim_delete.json"};
    case FileConfirmation::restore:
        return {u"بعد از بازگردانی ،فایل به دراونل اصلی منتقل می شود!", u"/lottie/anim_restore.json"};
    case FileConfirmation::deleteForever:
        return {u"بعد از حذف فایل قادر به بازگردانی آن نخواهید بود!", u"/lottie/anim_delete_forever.json"};
    case FileConfirmation::emptyBin:
        return {u"بعد از خالی کردن سطل آشغال قادر به بازگردانی فایلهای حذف شده نخواهید بود!",
                u"/lottie/anim_empty_recyclebin.json"};
    case FileConfirmation::copy:
        return {u"در صورت ادامه فایل مورد نظر کپی خواهد شد.", u"/lottie/anim_copy.json"};
    case FileConfirmation::removeFromChannel:
        return {u"در صورت تایید فایل  از لیست کانال حذف خواهد شد.", u"/lottie/anim_delete_from_channel.json"};
    }
    return {};
}

} // namespace

std::optional<QString> confirmationAnimation(const QString &relativePath)
{
    const QString folder = AppGlobals::assetsDirectory();
    if (folder.isEmpty())
        return std::nullopt;
    // The relative path brings its own leading slash, as in "/lottie/anim_copy.json", so nothing
    // is put between the two parts.
    const QString path = folder + relativePath;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

MessageSheet confirmationSheet(FileConfirmation flow, std::function<void()> onConfirm)
{
    const Question question = questionOf(flow);
    return MessageSheet::confirmation(question.message.toString(), std::move(onConfirm),
                                      confirmationAnimation(question.animation.toString()));
}

MessageSheet archiveSheet(qint64 tradeType, std::function<void()> onConfirm)
{
    // Must split at the same point as archivedTradeType, which turns 3 into 11 and 11 back into 3:
    // code 8 asks about archiving, code 9 about unarchiving.
    const bool unarchive = tradeType > 8;
    MessageSheet sheet = MessageSheet::confirmation(
        u"آیا میخواهید فایل را به دراونل"_s + u' ' + (unarchive ? u"اصلی"_s : u"بایگانی"_s) + u" منتقل نمایید؟"_s,
        std::move(onConfirm),
        confirmationAnimation(unarchive ? u"/lottie/anim_unarchive.json"_s : u"/lottie/anim_archive.json"_s));
    if (unarchive)
        sheet.title = kUnarchiveTitle.toString();
    return sheet;
}

void askConfirmation(FileConfirmation flow, QWidget *context, std::function<void()> onConfirm)
{
    if (context)
        MessageSheetRoute::present(confirmationSheet(flow, std::move(onConfirm)), context);
}

namespace {

DatePickerSheet *askDate(const QString &title, QWidget *context, std::function<void(qint64)> onDate)
{
    if (!context)
        return nullptr;
    auto *picker = new DatePickerSheet(DatePickerSheetOptions{.title = title, .initialValue = {}, .mode = PDatePickerMode::day});
    QObject::connect(picker, &DatePickerSheet::selected, picker, [onDate = std::move(onDate)](qint64 millis) {
        if (onDate)
            onDate(millis);
    });
    picker->show(context);
    return picker;
}

} // namespace

void askArchive(qint64 tradeType, QWidget *context, std::function<void(qint64 newTradeType, qint64 date)> onDate)
{
    if (!context)
        return;
    // The sheet stays up after this call has returned, so the widget may be gone when the user
    // confirms. The guarded pointer then ends the flow without asking for a date.
    QPointer<QWidget> where(context);
    MessageSheetRoute::present(archiveSheet(tradeType, [where, tradeType, onDate = std::move(onDate)] {
                                   if (!where)
                                       return;
                                   askDate(u"انتخاب تاریخ"_s, where, [tradeType, onDate](qint64 date) {
                                       // The new code comes from the trade type captured when the
                                       // question was asked, not from the file's state at the time
                                       // of the pick.
                                       if (onDate)
                                           onDate(archivedTradeType(tradeType), date);
                                   });
                               }),
                               context);
}

DatePickerSheet *askArchiveDate(QWidget *context, std::function<void(qint64 date)> onDate)
{
    return askDate(u"تاریخ بایگانی"_s, context, std::move(onDate));
}

} // namespace dv

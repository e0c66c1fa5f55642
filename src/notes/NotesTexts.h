#pragma once

#include <QtCore/QStringView>

// The texts of the notes page, its cards, dialogs and forms.
namespace dv::notes_texts {

// The page's title, and the narrow layout's notes segment.
inline constexpr QStringView kPageTitle = u"یادداشت ها";
inline constexpr QStringView kTodayNotes = u"یادداشت های امروز";
inline constexpr QStringView kAllNotes = u"همه یادداشت ها";
inline constexpr QStringView kOpenTasks = u"وظایف انجام نشده";
inline constexpr QStringView kDoneTasks = u"وظایف انجام شده";
inline constexpr QStringView kTasks = u"وظایف";
// The wide layout's button and the new note form's title.
inline constexpr QStringView kNewNote = u"یادداشت جدید";
inline constexpr QStringView kNewTask = u"وظیفه جدید";
inline constexpr QStringView kSearchHint = u"جستجو";
inline constexpr QStringView kEditNote = u"ویرایش یادداشت";
inline constexpr QStringView kNoteTitleHint = u"عنوان یادداشت";
inline constexpr QStringView kNoteBodyHint = u"متن یادداشت";
inline constexpr QStringView kReminderText = u"تاریخ روز و ساعتی که میخواهید دراونل این یادداشت را به شما یادآوری کند را تعیین نمایید";
inline constexpr QStringView kChooseDate = u"انتخاب تاریخ";
// The time dialog's title and button.
inline constexpr QStringView kChooseTime = u"انتخاب زمان";
inline constexpr QStringView kSubmit = u"ثبت";
inline constexpr QStringView kEditTask = u"ویرایش وظیفه";
inline constexpr QStringView kTaskTitleHint = u"عنوان وظیفه";
inline constexpr QStringView kTaskBodyHint = u"متن وظیفه";
inline constexpr QStringView kAssignTo = u"اختصاص به";
// The task form's button and the picker's title.
inline constexpr QStringView kChooseAgent = u"انتخاب مشاور";
inline constexpr QStringView kEdit = u"ویرایش";
inline constexpr QStringView kDelete = u"حذف";
inline constexpr QStringView kConfirmDone = u"تایید اتمام";
inline constexpr QStringView kConfirmDoneTitle = u"تایید اتمام وظیفه";
inline constexpr QStringView kDescription = u"توضیحات";
inline constexpr QStringView kDoneBy = u"انجام شده توسط";
inline constexpr QStringView kAssignedTo = u"اختصاص داده شده به";
inline constexpr QStringView kDeleteNoteMessage = u"بعد از حذف یادداشت ،قادر به برگرداندن آن نخواهید بود!";
inline constexpr QStringView kDeleteTaskMessage = u"بعد از حذف وظیفه ،قادر به برگرداندن آن نخواهید بود!";
// Under the downloaded assets folder.
inline constexpr QStringView kDeleteAnimation = u"/lottie/anim_delete.json";

} // namespace dv::notes_texts

#pragma once

#include "services/files/FileListArgs.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace dv {

class AccessRights;
class LocalStore;

// The quick actions of the home page, its drawer and a wardrobe's inside, which open the
// file pages and the map by route. "As tab" follows the multi-window mode at the moment of the action; the others always
// push. Rights that the caller does not know yet are read from the store, so nobody
// signed in is refused rather than let through.

// The refusal to show for adding files with these rights (or the store's, when unknown).
std::optional<QString> newFileRefusal(const std::optional<AccessRights> &rights, LocalStore &hub);

// The new property file form (page type 0) or applicant file form (1); refused with a
// toast when adding is not allowed.
void openNewFileForm(QWidget *context, const std::optional<AccessRights> &rights, int pageType, bool followMode);

// The results of a typed quick search; the home page shows a picture while none is found.
FileListArgs quickSearchListArgs(const QString &text, bool withEmptyPicture);
// The results of a quick search, always pushed; an empty text opens nothing.
void openQuickSearchResults(QWidget *context, const QString &text, bool withEmptyPicture);

// The details of the file with this code (digits already Latin), or the not-found toast.
void openFileByCode(QWidget *context, const QString &code);

// Opens the details pager of the file with that local id from the context.
QCoro::Task<> openFileDetailsById(QWidget *context, qint64 fileId);

// The map, as a tab or pushed.
void openMapPage(QWidget *context, bool followMode);

// The search by file code: the dialog the application sets, which lives above this floor.
// Without one it says that the search is not there.
void showFileCodeSearchDialog(QWidget *context);
void setFileCodeSearchDialog(std::function<void(QWidget *context)> opener);
inline constexpr QStringView kFileCodeSearchUnavailableText = u"جستجو با کد فایل هنوز در دسترس نیست.";

} // namespace dv

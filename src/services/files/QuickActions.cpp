/*
 * Each action checks what it needs, builds route arguments and hands them to pushRoute or
 * openRoute; a check that fails ends in a toast, or in nothing for an empty search text. The
 * session, and through it the store, is found from the calling widget with DependencyScope, so the
 * same action can meet a missing session. The file code dialog works by a callback shared by the
 * whole process: setFileCodeSearchDialog has to run before showFileCodeSearchDialog can open
 * anything.
 */
#include "QuickActions.h"

#include "common/desktop/AppGlobals.h"
#include "common/messages/AppToast.h"
#include "common/routing/RouteHelpers.h"
#include "repositories/AccessRights.h"
#include "repositories/FileLocalSource.h"
#include "services/files/FileListQuery.h"
#include "shell/SessionManager.h"
#include "shell/TaskbarActions.h"

#include "common/routing/DependencyScope.h"

using namespace Qt::StringLiterals;

namespace dv {

// An empty result means that adding is allowed; a value is the text to show.
std::optional<QString> newFileRefusal(const std::optional<AccessRights> &rights, LocalStore &hub)
{
    return accessGuardAdd(rights ? *rights : AccessRights::ofCurrentUser(hub));
}

void openNewFileForm(QWidget *context, const std::optional<AccessRights> &rights, int pageType, bool followMode)
{
    auto *session = DependencyScope::find<SessionManager>(context);
    // Without a session there is no store to read rights from: known rights then decide alone, and
    // unknown ones count as a refusal.
    const std::optional<QString> refusal = session ? newFileRefusal(rights, session->store())
                                                   : (rights ? accessGuardAdd(*rights) : std::optional(kAccessRestrictedText.toString()));
    if (refusal) {
        showToast(*refusal);
        return;
    }
    const RouteArguments arguments = queryArguments(fileFormArguments(pageType));
    if (followMode) {
        // The value 1 picks the first title and every other value the second, while pageType
        // itself goes into the arguments unchanged.
        const RouteTab tab = pageType == 1 ? RouteTab{u"ثبت فایل متقاضی"_s, u"icon"_s, u"accountPlus"_s}
                                           : RouteTab{u"ثبت فایل ملکی"_s, u"icon"_s, u"notePlus"_s};
        openRoute(context, u"file"_s, tab, arguments);
    } else {
        pushRoute(context, u"file"_s, arguments);
    }
}

FileListArgs quickSearchListArgs(const QString &text, bool withEmptyPicture)
{
    FileListArgs args;
    args.filters = {FilterCriterion::make(u"quick_search"_s, text), FilterCriterion::make(u"trade_ref"_s, u"1"_s, u"16"_s)};
    args.pageTitle = u"نتایج جستجو \""_s + text + u'"';
    args.removeWhenDelete = true;
    args.isFiltered = true;
    if (withEmptyPicture)
        args.lottieAnimation = AppGlobals::assetsDirectory() + u"/image/placeholder/empty_search.webp"_s;
    return args;
}

void openQuickSearchResults(QWidget *context, const QString &text, bool withEmptyPicture)
{
    if (text.isEmpty())
        return;
    pushRoute(context, u"file_list"_s, queryArguments(quickSearchListArgs(text, withEmptyPicture).toJson()));
}

void openFileByCode(QWidget *context, const QString &code)
{
    // Stays empty without a session, when the look-up throws and when no file matches; all three
    // end in the same toast, and just the exception leaves a log line.
    std::optional<File> file;
    if (auto *session = DependencyScope::find<SessionManager>(context)) {
        try {
            file = FileLocalSource(session->store()).findFileByCodeText(code);
        } catch (const std::exception &e) {
            qWarning("file by code: %s", e.what());
        }
    }
    if (!file) {
        showToast(kFileCodeNotFoundText.toString());
        return;
    }
    pushRoute(context, u"file_details"_s, paramsArguments(fileDetailsArguments(file->id)));
}

QCoro::Task<> openFileDetailsById(QWidget *context, qint64 fileId)
{
    // Awaited, so the caller's task ends after the push has completed.
    co_await pushRoute(context, u"file_details"_s, paramsArguments(fileDetailsQueryOf(fileId).toJson()));
}

void openMapPage(QWidget *context, bool followMode)
{
    if (followMode)
        openRoute(context, u"map"_s, {u"نقشه"_s, u"icon"_s, u"map"_s}, emptyQueryArguments());
    else
        pushRoute(context, u"map"_s, emptyQueryArguments());
}

namespace {
std::function<void(QWidget *)> &fileCodeSearchDialog()
{
    // Built on first use, so an opener can be set at any point of start-up.
    static std::function<void(QWidget *)> opener;
    return opener;
}
} // namespace

// A later call replaces the opener, and an empty function brings the toast back.
void setFileCodeSearchDialog(std::function<void(QWidget *context)> opener) { fileCodeSearchDialog() = std::move(opener); }

void showFileCodeSearchDialog(QWidget *context)
{
    if (const auto &opener = fileCodeSearchDialog())
        opener(context);
    else
        showToast(kFileCodeSearchUnavailableText.toString());
}

} // namespace dv

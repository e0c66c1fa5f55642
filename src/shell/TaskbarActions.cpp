/*
 * Turns a press on a taskbar action or a submitted quick search into a tab opened on a route. The
 * argument builders make the JSON object each target page receives, and the two run functions
 * choose the route, title and icon and wrap that object for openRouteInTab. Rights and files are
 * read from the session's store at the moment of the call. Action names link the list of actions
 * to the function that runs them, so both must use the same strings.
 */
#include "shell/TaskbarActions.h"

#include "common/desktop/AppGlobals.h"
#include "common/messages/AppToast.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "repositories/AccessRights.h"
#include "repositories/FileLocalSource.h"
#include "repositories/FilterCriterion.h"
#include "server/JsonFields.h"
#include "shell/SessionManager.h"

#include <QtCore/QDebug>

namespace json = boost::json;

namespace dv {

namespace {

// The part both search lists share. Callers choose the criteria, the title, the remove_when_delete
// flag and the animation path; the other keys are fixed.
json::object fileListArguments(std::vector<FilterCriterion> filters, const QString &title, bool removeWhenDelete,
                               const QString &lottie)
{
    json::object args;
    args["filters"] = FilterCriterion::listToJson(filters);
    args["channel_page"] = false;
    args["page_title"] = toJsonString(title);
    args["remove_when_delete"] = removeWhenDelete;
    args["is_search"] = false;
    args["is_filtered"] = true;
    args["lottie_animation"] = toJsonString(lottie);
    args["can_set_archive_date"] = false;
    return args;
}

FilterCriterion allTrades()
{
    return FilterCriterion::make(QStringLiteral("trade_ref"), QStringLiteral("1"), QStringLiteral("16"));
}

} // namespace

// The order of insertion is the order in the bar. Without either right the list is notePlus,
// accountPlus, map; a manager with advanced search gets all five. The first two are listed
// whatever the rights, because the right to add files is tested only on the press, where a refusal
// can be explained.
QStringList taskbarQuickActions(const AccessRights &rights)
{
    QStringList names{QStringLiteral("notePlus"), QStringLiteral("accountPlus")};
    if (rights.isManager())
        names << QStringLiteral("wardrobe");
    if (rights.canAdvancedSearch())
        names << QStringLiteral("filter");
    names << QStringLiteral("map");
    return names;
}

json::object fileFormArguments(int pageType)
{
    json::object args;
    args["page_type"] = pageType;
    return args;
}

json::object filterPageArguments()
{
    json::object args;
    args["filters"] = json::array();
    args["can_change_trade"] = true;
    args["return_results"] = false;
    return args;
}

json::object quickSearchListArguments(const QString &text)
{
    return fileListArguments({FilterCriterion::make(QStringLiteral("quick_search"), text), allTrades()},
                             QStringLiteral("نتایج جستجو \"") + text + u'"', true, QString());
}

// Unlike the quick search list, this one passes remove_when_delete as false, adds the
// ignore_delete criterion and gives a picture path.
json::object codeSearchFileListArguments(const QString &trimmedText)
{
    return fileListArguments({FilterCriterion::make(QStringLiteral("code.manual"), trimmedText), allTrades(),
                              FilterCriterion::make(QStringLiteral("ignore_delete"), QStringLiteral("true"))},
                             QStringLiteral("فایل های شناسه ") + trimmedText, false,
                             AppGlobals::assetsDirectory() + QStringLiteral("/image/placeholder/dravonel_empty.webp"));
}

// The file is named by file_id alone: current_id is -1 and the criteria are an empty array.
json::object fileDetailsArguments(qint64 fileId)
{
    json::object args;
    args["channel_page"] = false;
    args["current_id"] = -1;
    args["filters"] = json::array();
    args["page"] = 1;
    args["file_id"] = fileId;
    return args;
}

// A name that matches no branch does nothing.
void runTaskbarQuickAction(QWidget *context, SessionManager &session, const QString &name)
{
    // Read anew on each press, so the tests below use the rights as the store has them now.
    const AccessRights rights = AccessRights::ofCurrentUser(session.store());
    auto openTab = [context](const QString &title, const QString &route, const QString &icon,
                             const RouteArguments &arguments) {
        // The task is not awaited, so this function can return before the tab has finished
        // opening.
        openRouteInTab(context, title, route, QStringLiteral("icon"), icon, arguments);
    };
    if (name == u"notePlus" || name == u"accountPlus") {
        if (const auto refusal = accessGuardAdd(rights)) {
            showToast(*refusal);
            return;
        }
        // Both actions open the "file" route and differ in title, icon and page type: accountPlus
        // gives 1, notePlus gives 0.
        const bool request = name == u"accountPlus";
        openTab(request ? QStringLiteral("فایل متقاضی") : QStringLiteral("فایل ملکی"), QStringLiteral("file"), name,
                queryArguments(fileFormArguments(request ? 1 : 0)));
    } else if (name == u"wardrobe") {
        // The rights may have changed since the bar was drawn.
        if (rights.isManager())
            openTab(QStringLiteral("کمد جدید"), QStringLiteral("shelves"), name, emptyQueryArguments());
    } else if (name == u"filter") {
        openTab(QStringLiteral("فیلتر"), QStringLiteral("filter"), name, queryArguments(filterPageArguments()));
    } else if (name == u"map") {
        openTab(QStringLiteral("نقشه"), QStringLiteral("map"), name, emptyQueryArguments());
    }
}

// Mode and text are taken by value because the coroutine may still need them after its caller has
// returned; context and session must outlive it. The titles and the search in all fields use the
// text as typed, the two code searches the trimmed one. A mode that matches none of the three
// constants opens nothing.
QCoro::Task<> runQuickSearch(QWidget *context, SessionManager &session, QString mode, QString text)
{
    if (text.isEmpty())
        co_return;
    const QString trimmed = text.trimmed();
    if (mode == kSearchModeAll) {
        co_await openRouteInTab(context, QStringLiteral("نتایج جستجو"), QStringLiteral("file_list"),
                                QStringLiteral("icon"), QStringLiteral("search"),
                                queryArguments(quickSearchListArguments(text)));
    } else if (mode == kSearchModeCode) {
        // Stays empty both when no file matches and when the lookup throws, so the two cases end
        // in the same toast and only the log tells them apart.
        std::optional<File> file;
        try {
            // This mode looks for one file in the local store first and opens its details
            // directly; the other two hand their criteria to the file list page.
            file = FileLocalSource(session.store()).findFileByCodeText(normaliseDigits(trimmed));
        } catch (const std::exception &e) {
            qWarning("quick search: %s", e.what());
        }
        if (!file) {
            showToast(kFileCodeNotFoundText.toString());
            co_return;
        }
        co_await openRouteInTab(context, QStringLiteral("جستجوی ") + text, QStringLiteral("file_details"),
                                QStringLiteral("image"), QStringLiteral("file_details"),
                                paramsArguments(fileDetailsArguments(file->id)));
    } else if (mode == kSearchModeId) {
        co_await openRouteInTab(context, QStringLiteral("جستجوی ") + text, QStringLiteral("file_list"),
                                QStringLiteral("icon"), QStringLiteral("search"),
                                queryArguments(codeSearchFileListArguments(trimmed)));
    }
}

} // namespace dv

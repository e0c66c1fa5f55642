/*
 * Turns a launch text into an action and runs it now or keeps it for later. parseLaunchText()
 * splits the text, and handleLaunchAction() either stores the action or checks for a context, an
 * open store and a signed-in user before passing it to runLaunchAction(). The code search is
 * reached through a registered opener, so this code does not depend on the dialog.
 */
#include "shell/LaunchActions.h"

#include "common/messages/AppToast.h"
#include "common/desktop/AppGlobals.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "repositories/AccessRights.h"
#include "shell/Navigation.h"
#include "shell/SessionManager.h"
#include "shell/TaskbarActions.h"

#include <QtCore/QDebug>
#include <QtWidgets/QWidget>

namespace dv {

namespace {

// Opens the search by file code over the context; the search dialog registers it.
std::function<void(QWidget *)> &fileCodeSearchOpener()
{
    // A function-local static is created on first use, so registration works however early it
    // comes.
    static std::function<void(QWidget *)> opener;
    return opener;
}

} // namespace

void setFileCodeSearchOpener(std::function<void(QWidget *context)> opener)
{
    fileCodeSearchOpener() = std::move(opener);
}

std::optional<LaunchText> parseLaunchText(const QString &text)
{
    const qsizetype hash = text.indexOf(u'#');
    if (hash <= 0)
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.left(hash).toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    const QString rest = text.mid(hash + 1);
    const qsizetype scheme = rest.indexOf(QStringLiteral("://"));
    if (scheme < 0)
        return std::nullopt;
    return LaunchText{number, rest.mid(scheme + 3)};
}

void handleLaunchAction(const QString &text)
{
    const auto launch = parseLaunchText(text);
    if (!launch)
        return;
    if (launch->number == 0) {
        AppGlobals::setPendingLaunchAction(launch->action);
        return;
    }
    QWidget *context = navigationContext();
    if (!context)
        return;
    auto *session = DependencyScope::find<SessionManager>(context);
    if (!session || !session->store().isOpen())
        return;
    try {
        const AccessRights rights = AccessRights::ofCurrentUser(session->store());
        // An open store is not enough: without a user with a positive id the action is dropped
        // silently.
        if (!rights.user() || rights.user()->id <= 0)
            return;
        runLaunchAction(context, rights, launch->action);
    } catch (const std::exception &e) {
        qWarning("launch action dropped: %s", e.what());
    }
}

void runLaunchAction(QWidget *context, const AccessRights &rights, const QString &action)
{
    if (action == u"start_new_file" || action == u"start_new_request") {
        // The guard returns a message only when adding is refused; the user sees it and no form
        // opens.
        if (const auto refusal = accessGuardAdd(rights)) {
            showToast(*refusal);
            return;
        }
        const int pageType = action == u"start_new_request" ? 1 : 0;
        pushRoute(context, QStringLiteral("file"), queryArguments(fileFormArguments(pageType)));
    } else if (action == u"start_search") {
        if (fileCodeSearchOpener())
            fileCodeSearchOpener()(context);
        else
            qWarning("launch action: the search by file code is not available yet");
    }
}

} // namespace dv

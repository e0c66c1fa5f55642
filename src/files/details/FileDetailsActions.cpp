/*
 * Connects the details page to other pages: one function sends a file to the colleagues picked on
 * another page, the other reports a removal to the opener.
 */
#include "files/details/FileDetailsActions.h"

#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"

#include <QtWidgets/QWidget>

using namespace Qt::Literals::StringLiterals;

namespace dv {

QCoro::Task<> sendFileToColleaguesFrom(QWidget *card, QPointer<FileDetailsBloc> bloc, QString fileId)
{
    // Card and bloc may vanish while the page is open, so both are checked when the answer
    // arrives.
    const QPointer<QWidget> guard(card);
    auto receive = routeResultOf<QStringList>([guard, bloc, fileId](const QStringList &receivers) {
        if (guard && bloc)
            bloc->add(SendFileToColleagues{fileId, receivers});
    });
    co_await pushRouteForResult(card, u"friend"_s, emptyQueryArguments(), std::move(receive));
}

void handRemovalBack(const PendingRouteResult &callback, const FileActionRequest &removal)
{
    if (callback)
        callback(QVariant::fromValue(removal));
}

} // namespace dv

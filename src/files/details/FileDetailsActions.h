#pragma once

#include "common/routing/PendingRouteResult.h"
#include "files/details/FileDetailsBloc.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace dv {

// The card menu's send entry: opens the send-to-colleagues page (route friend) and
// sends the file, by its server id, to the colleagues whose ids the page hands back.
// Only a list of texts counts as an answer; nothing is sent once the card or the bloc
// is gone, and the result slot is empty again when the page has closed.
QCoro::Task<> sendFileToColleaguesFrom(QWidget *card, QPointer<FileDetailsBloc> bloc, QString fileId);

// What the details page's opener hands to it through the result slot: the request that
// took the file out of the list (a FileActionRequest in a QVariant).
void handRemovalBack(const PendingRouteResult &callback, const FileActionRequest &removal);

} // namespace dv

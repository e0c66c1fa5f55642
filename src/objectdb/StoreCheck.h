#pragma once

// A full check of a store folder, for a start after a run that did not end cleanly:
//
//     const StoreCheckResult result = checkStoreInChildProcess(folder, model);
//     if (!result.sound)
//         ...   // set the folder aside and start from an empty store
//
// The check walks every database of the folder (the free-page list included) and verifies
// every record against the model. It only reads, and must run while no process has the
// store open.

#include "objectdb/EntityBinding.h"

#include <QtCore/QString>

namespace dv {

// Raises StoreError (corruptRecord) at the first damage found, and (io) when the folder
// cannot be read. A folder without a database file is sound.
void verifyStoreFolder(const QString &folder, const ModelDefinition &model);

struct StoreCheckResult {
    bool sound = false;
    QString problem;   // what was found, when not sound
};

// Runs verifyStoreFolder in a child process, so that damage that would crash it (a page
// LMDB follows without checking) ends only the child. A child that dies, or is still at it
// after timeoutMs (then it is killed), is a failed check. Blocks until the child has ended.
StoreCheckResult checkStoreInChildProcess(const QString &folder, const ModelDefinition &model, int timeoutMs = 120000);

} // namespace dv

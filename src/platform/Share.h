#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace dv {

struct SharedFile {
    QString path;
    QString mimeType;
};

enum class ShareResult { success, dismissed, unavailable };

// Hands local files to the system. On the desktop there is no share sheet: the
// folder of the first file is shown in the file manager and the paths are put
// on the clipboard, so that the user can attach them anywhere.
class Share {
public:
    using Handler = std::function<ShareResult(const std::vector<SharedFile> &files)>;

    // Tests replace the system's handler; an empty handler restores it.
    static void setHandler(Handler handler);
    static ShareResult share(const std::vector<SharedFile> &files);
};

// An empty list shares nothing and answers unavailable.
QCoro::Task<ShareResult> shareFiles(std::vector<SharedFile> files);

} // namespace dv

#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

namespace dv {

// Opens a file the application wrote (an exported workbook) with the system's program
// for its type. Only an existing local file is opened, as a file address made from its
// path: a folder, a missing path or anything that is not a plain path is refused. The
// URL opener keeps refusing "file:" addresses; this is the only way in for files.
class FileOpener {
public:
    using Launcher = std::function<bool(const QUrl &file)>;
    // False, with a logged reason, for a refused path or when the system failed.
    static bool open(const QString &path);
    // Tests replace the system's handler; an empty launcher restores it.
    static void setLauncher(Launcher launcher);
};

inline bool openLocalFile(const QString &path) { return FileOpener::open(path); }

} // namespace dv

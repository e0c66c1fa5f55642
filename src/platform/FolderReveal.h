#pragma once

#include <QtCore/QString>

#include <functional>

namespace dv {

// Shows a folder the application wrote (the saved pictures) in the system's file
// manager. Only an existing local folder is shown: a file, a missing path or anything
// that is not a plain path is refused, so the call never opens a document or a
// program. The URL opener keeps refusing "file:" addresses; this is the only way in.
class FolderReveal {
public:
    using Launcher = std::function<bool(const QString &folder)>;
    // False, with a logged reason, for a refused path or when the system failed.
    static bool reveal(const QString &path);
    // Tests replace the system's file manager; an empty launcher restores it.
    static void setLauncher(Launcher launcher);
};

inline bool revealLocalFolder(const QString &path) { return FolderReveal::reveal(path); }

} // namespace dv

#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <optional>

class QWidget;

namespace dv {

// The main window as the story editor needs it: whether it is maximised, and
// maximising it (both ways). Tests stand in for the window.
class StoryWindowService {
public:
    struct Handler {
        std::function<bool()> isMaximized;
        std::function<void()> maximize;
    };
    static bool isMaximized(QWidget *context);
    static void maximize(QWidget *context);
    // An empty handler gives the context's own window back.
    static void setHandler(Handler handler);
};

// Where story images go: "dravonel" under Documents, and a copy under Downloads when
// the system has a Downloads folder. Tests point them at their own folders.
struct StoryImageFolders {
    QString documents;
    std::optional<QString> downloads;

    static StoryImageFolders current();
    // An unset provider gives the system's known folders back.
    static void setProvider(std::function<StoryImageFolders()> provider);
};

// The design area as a picture at the pixel ratio: each side is its size on screen
// times the ratio, rounded up to a whole pixel.
QImage captureStoryArea(QWidget *area, double pixelRatio);

// A name made of the time in microseconds since 1970 and ".png"; a name already taken
// in the folder moves one microsecond on, so two quick saves never share a file.
QString storyImageFileName(const QString &folder, qint64 microseconds);
qint64 currentMicroseconds();

// Writes the picture as PNG into the folder (made when missing); the file's path, or
// none when it could not be written.
std::optional<QString> saveStoryImage(const QImage &image, const QString &folder);

// Copies the saved file into "dravonel" of the Downloads folder; the copy's path, or
// none when it failed.
std::optional<QString> copyToDownloadsFolder(const QString &path, const QString &downloadsFolder);

// The folder part of a path ("\" read as "/").
QString containingFolderOf(const QString &path);
// Shows the folder that holds the file in the system's file browser.
bool openContainingFolder(const QString &path);

} // namespace dv

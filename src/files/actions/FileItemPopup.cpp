#include "files/actions/FileItemPopup.h"

#include "files/actions/FileActionDispatcher.h"

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace dv {

class FileItemPopupOverlay : public QWidget {};

FileMenuGeometry FileMenuGeometry::of(int, QSizeF, QRectF) { return {}; }
FileItemPopup::FileItemPopup(QObject *parent) : QObject(parent) {}
FileItemPopup::~FileItemPopup() = default;
void FileItemPopup::open(QWidget *, std::vector<FileMenuEntry>, qint64, SelectHandler) {}
void FileItemPopup::close() {}
bool FileItemPopup::isOpen() const { return false; }
QWidget *FileItemPopup::overlay() const { return nullptr; }
double FileItemPopup::opacity() const { return 0; }
void FileItemPopup::choose(int) {}
void FileItemPopup::chooseLabel(qint64) {}
void FileItemPopup::dismiss() {}
void openFileMenu(FileItemPopup &, QWidget *, const FileListState &, int, const FileActionServices &) {}

} // namespace dv

#include "files/actions/FileSelectionBar.h"

namespace dv {

FileSelectionBar::FileSelectionBar(FileActionServices services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services))
{
}
void FileSelectionBar::setState(const FileListState &state) { m_state = state; }
std::vector<SelectionBarButton> FileSelectionBar::buttonsFor(const FileListState &) { return {}; }
QStringList FileSelectionBar::selectedIds(const FileListState &) { return {}; }
void FileSelectionBar::runAction(const QString &) {}

} // namespace dv

/*
 * Keeps the reference to the store it is given, which must outlive this widget.
 */
#include "files/details/FileDetailsBody.h"

namespace dv {

FileDetailsBody::FileDetailsBody(LocalStore &hub, QWidget *parent) : QWidget(parent), m_hub(hub) {}

FileDetailsBody::~FileDetailsBody() = default;

void FileDetailsBody::setFile(const FileViewModel &, const std::optional<AccessRights> &) {}

} // namespace dv

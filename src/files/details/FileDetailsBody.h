#pragma once

#include "files/list/FileViewModel.h"
#include "repositories/AccessRights.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

class LocalStore;

// The scrolling part of a file card under its top bar: everything recorded about one
// file, laid out from the form structure of its trade and property type.
class FileDetailsBody : public QWidget {
    Q_OBJECT
public:
    FileDetailsBody(LocalStore &hub, QWidget *parent = nullptr);
    ~FileDetailsBody() override;

    // A new view of the file (first show, or after the file was read again); the
    // rows follow it.
    void setFile(const FileViewModel &file, const std::optional<AccessRights> &rights);

Q_SIGNALS:
    // True while the rent/deposit converter's slider is held, false on release: the
    // pager does not page meanwhile.
    void converterHeld(bool held);

private:
    LocalStore &m_hub;
};

} // namespace dv

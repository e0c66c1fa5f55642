#pragma once

#include "TokenSealer.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <memory>

namespace dv {

// The sealer of the account tokens for the whole process. Its key belongs to this
// installation: kept in the system keychain where one runs, else in an owner-only key
// file in the application support folder. A token is never stored in clear text.
class TokenProtection {
public:
    // Finds or makes the installation key, in the keychain when possible, and installs its
    // sealer. Start-up awaits it before the store is opened.
    static QCoro::Task<> prepare();

    // The installed sealer; when none was installed, one over the key file.
    static std::shared_ptr<const TokenSealer> current();
    static void install(std::shared_ptr<const TokenSealer> sealer);
    // Forgets the installed sealer (tests, and a change of the support folder).
    static void uninstall();

    // The key kept in the key file under the application support folder, made (owner-only)
    // when missing or unusable.
    static QByteArray keyFromFile();
    static QString keyFilePath();
};

} // namespace dv

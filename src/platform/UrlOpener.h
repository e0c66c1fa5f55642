#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

namespace dv {

// Opens addresses with the system's handler. Only web, phone and mail addresses
// are opened: anything else (file:, javascript:, custom schemes) is refused. A mail
// address keeps only the message fields subject, body, cc and bcc of its query.
class UrlOpener {
public:
    using Launcher = std::function<bool(const QUrl &)>;

    static bool isAllowed(const QUrl &url);
    // Returns false, with a logged reason, for a refused or failed address.
    static bool open(const QString &address);

    // Tests replace the system handler; an empty launcher restores it.
    static void setLauncher(Launcher launcher);
};

} // namespace dv

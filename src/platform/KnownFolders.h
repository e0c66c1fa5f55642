#pragma once

#include <QtCore/QString>

namespace dv {

// The folders the operating system gives the application. Each can be overridden,
// which tests do so that nothing they run touches the user's home.
class KnownFolders {
public:
    enum class Kind { applicationSupport, documents, downloads, temporary };

    static QString path(Kind kind);
    static QString applicationSupport() { return path(Kind::applicationSupport); }
    static QString documents() { return path(Kind::documents); }
    static QString downloads() { return path(Kind::downloads); }
    static QString temporary() { return path(Kind::temporary); }

    // An empty path removes the override.
    static void setOverride(Kind kind, const QString &path);
    static void clearOverrides();
};

} // namespace dv

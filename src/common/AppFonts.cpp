#include "common/AppFonts.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>

namespace dv {

bool AppFonts::registerBundled()
{
    static const bool registered = [] {
        bool ok = true;
        const QDir fonts(QStringLiteral(":/assets/fonts"));
        for (const auto &name : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.woff")})) {
            if (QFontDatabase::addApplicationFont(fonts.filePath(name)) < 0) {
                qWarning().noquote() << "fonts: cannot load" << name;
                ok = false;
            }
        }
        QFont::insertSubstitution(QString::fromUtf16(kFamily), QStringLiteral("Vazirmatn"));
        return ok;
    }();
    return registered;
}

} // namespace dv

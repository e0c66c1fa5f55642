#include "KitTestEnvironment.h"

#include "common/AppFonts.h"
#include "common/desktop/AppGlobals.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QFont>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace dv::test {

void useAppearance(bool dark)
{
    setDarkMode(dark);
    loadPaletteColors();
}

namespace {

// Every kit test runs with the bundled fonts and a loaded light palette, as the
// application does from start-up on.
class KitEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        AppFonts::registerBundled();
        QApplication::setFont(QFont(QString::fromUtf16(AppFonts::kFamily)));
        useAppearance(false);
    }
};

[[maybe_unused]] ::testing::Environment *const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new KitEnvironment);

} // namespace

} // namespace dv::test

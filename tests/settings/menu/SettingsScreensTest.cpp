/*
 * Opens the settings pages with their dialogs and sheets and takes a picture of each, in light and
 * dark, for a manager and for an agent. Every picture goes through shoot(), which lets animations
 * end and checks that open modal routes lie inside the window; closeRoutes() then clears them for
 * the next one. Each round starts from an emptied store with default settings and ends back on the
 * first page.
 */
#include "SettingsFixture.h"

#include "common/controls/CheckControls.h"
#include "common/controls/CheckRows.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/Sheets.h"
#include "settings/appearance/AppearanceSettingsPage.h"
#include "settings/menu/SettingsPage.h"
#include "store/SettingsStore.h"

namespace dv {
namespace {

// The settings pages, their dialogs and sheets, light and dark, as pictures with
// DRAVONEL_SCREENS=<folder>; each must stand inside the window.
class SettingsScreensTest : public test::SettingsTest {
protected:
    void shoot(const QString &name)
    {
        // Time for entrances to finish; a route still sliding in could lie partly outside the
        // window and fail the check below.
        clock.advance(600);
        ASSERT_TRUE(test::waitForAssetPictures());
        for (ModalRoute *route : ModalRoute::openRoutes(root.get())) {
            // Maps the route's top left corner into the window's coordinates, so its rectangle can
            // be compared with the window's own.
            const QRect shown(route->mapTo(root.get(), QPoint()), route->size());
            EXPECT_TRUE(root->rect().contains(shown)) << name.toStdString();
        }
        test::saveScreen(root.get(), name);
    }
    void closeRoutes()
    {
        for (ModalRoute *route : ModalRoute::openRoutes(root.get()))
            route->close();
        // Lets the closed routes finish leaving, so the next shoot() does not find them among the
        // open ones.
        clock.advance(600);
    }
};

TEST_F(SettingsScreensTest, SettingsPagesDialogsAndSheets)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        for (const auto &[who, type] : {std::pair{"manager", UserType::user}, std::pair{"agent", UserType::agent}}) {
            // The order matters: the reset empties the store, accounts included, and writes no
            // settings, so the defaults are written next, then read for AppGlobals, and the
            // sign-in comes last.
            session->store().reset();
            SettingsStore(session->store()).writeDefaults();
            AppGlobals::setAppSettings(SettingsRepository(*session).settings());
            signIn(type);
            test::useAppearance(dark);
            auto *page = openPage<SettingsPage>(QStringLiteral("settings"));
            ASSERT_NE(page, nullptr);
            shoot(QStringLiteral("settings_") + QString::fromUtf8(who));
            // Dialogs, sheets and the appearance page are taken in the manager's round only; the
            // agent's round gives just the settings page.
            if (type == UserType::user) {
                page->onMenuItem(10);
                shoot(QStringLiteral("settings_about"));
                closeRoutes();
                page->onMenuItem(4);
                shoot(QStringLiteral("settings_restart"));
                closeRoutes();
                for (int position : {0, 1}) {
                    // The restart dialog is opened anew for each position, because closeRoutes()
                    // has closed it along with the sheet.
                    page->onMenuItem(4);
                    clock.advance(400);
                    for (ModalRoute *route : ModalRoute::openRoutes(root.get())) {
                        if (auto *dialog = qobject_cast<AppDialog *>(route))
                            QTest::mouseClick(dialog->findChildren<ListDialogRow *>()[position], Qt::LeftButton);
                    }
                    shoot(position == 0 ? QStringLiteral("settings_refresh_sheet") : QStringLiteral("settings_reset_sheet"));
                    closeRoutes();
                }
                // The appearance page is pictured in a taller window. The height goes back to 760
                // before the question opens, so the question has to fit the lower one.
                root->resize(1000, 1500);
                auto *appearance = openPage<AppearanceSettingsPage>(QStringLiteral("settings_design"));
                ASSERT_NE(appearance, nullptr);
                shoot(QStringLiteral("settings_appearance"));
                root->resize(1000, 760);
                QTest::mouseClick(appearance->multiWindowSwitch()->toggle(), Qt::LeftButton);
                shoot(QStringLiteral("settings_multi_window_question"));
                closeRoutes();
            }
            // Leaves the pages of this round before the next one resets the store they were built
            // on.
            router()->popToFirst();
            clock.advance(400);
        }
    }
}

} // namespace
} // namespace dv

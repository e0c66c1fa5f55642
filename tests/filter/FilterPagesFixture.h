#pragma once

#include "FakeNavigator.h"
#include "FilterFixture.h"
#include "KitTestEnvironment.h"
#include "TestClock.h"

#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"
#include "common/routing/PendingRouteResult.h"
#include "files/listpage/FileListPage.h"
#include "repositories/ServiceLocator.h"
#include "store/SettingsStore.h"
#include "store/entities/FileItemTemplate.h"
#include "store/entities/Settings.h"

#include <QtTest/QTest>

namespace dv::test {

// A filter page of type Page as its route opens it: filling a right-to-left window that
// stands for the navigator, on the test clock, and the file list the page may open.
template <class Page>
class FilterPagesTest : public FilterStoreTest {
protected:
    void SetUp() override
    {
        FilterStoreTest::SetUp();
        navigator.setLayoutDirection(Qt::RightToLeft);
        navigator.resize(1100, 800);
        navigator.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
        AppGlobals::setMultiWindowMode(false);
        AppGlobals::setRootNavigator(&navigator);
        pendingRouteResult().reset();
    }
    void TearDown() override
    {
        for (auto *route : ModalRoute::openRoutes(&navigator))
            delete route;
        delete list;
        delete page;
        pendingRouteResult().reset();
        AppGlobals::setRootNavigator(nullptr);
        AppGlobals::setMultiWindowMode(true);
        AppGlobals::setAppSettings(nullptr);
        useAppearance(false);
        FilterStoreTest::TearDown();
    }
    // The page at that place of the navigator, with the query of its route.
    Page &openAt(const QString &location, const QString &query)
    {
        delete page;
        navigator.stack = QStringList{QStringLiteral("/main"), location};
        page = new Page(*api, hub(), query, &navigator);
        page->setGeometry(navigator.rect());
        page->show();
        clock.advance(16);
        return *page;
    }

    // Stored settings with a card look, as the file list the page opens reads them.
    void useStoredSettings()
    {
        auto settings = std::make_shared<Settings>();
        auto look = std::make_shared<FileItemTemplate>();
        ServiceLocator::get<SettingsStore>(hub())->put(*look);
        settings->fileItemTemplate.setTarget(look);
        ServiceLocator::get<SettingsStore>(hub())->save(*settings);
        AppGlobals::setAppSettings(settings);
    }

    TestClock clock;
    FakeNavigator navigator;
    Page *page = nullptr;
    FileListPage *list = nullptr;
};

} // namespace dv::test

// The home wall's wardrobes with their frames and menus, built as the app builds them, over
// stand-in pictures: both looks, the menu of a manager, the wallpaper picker, light and dark.
#include "BindersFixture.h"

#include "binders/WallpaperPicker.h"
#include "binders/WardrobeFrame.h"
#include "binders/WardrobeMenu.h"
#include "common/assets/HomeWall.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"
#include "shell/home/HomeWallItem.h"
#include "shell/home/MainPageBloc.h"
#include "store/entities/Settings.h"
#include "KitTestEnvironment.h"
#include "ScreenPictures.h"
#include "StandInPictures.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace Qt::Literals::StringLiterals;

namespace dv {
namespace {

QImage block(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(140), 2));
    p.setBrush(color);
    p.drawRoundedRect(QRectF(2, 2, size.width() - 4, size.height() - 4), 6, 6);
    return image;
}

QImage door(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QPainterPath frame;
    frame.addRect(QRectF(0, 0, size.width(), size.height()));
    QPainterPath opening;
    opening.addRect(QRectF(size.width() * 0.14, size.height() * 0.05, size.width() * 0.72, size.height() * 0.87));
    p.fillPath(frame.subtracted(opening), color);
    return image;
}

// The pictures a wardrobe of the wall loads, drawn plainly.
class StandInAssets {
public:
    StandInAssets()
    {
        const auto save = [this](const QString &name, const QImage &image, bool night = true) {
            for (const QString &suffix : night ? QStringList{QString(), u"_night"_s} : QStringList{QString()}) {
                const QString path = m_folder.path() + u"/image/"_s + name + suffix + u".webp"_s;
                QDir().mkpath(QFileInfo(path).absolutePath());
                image.save(path, "WEBP", 90);
            }
        };
        for (int i = 0; i <= 6; ++i) {
            const QColor wood = QColor::fromHsv(20 + i * 8, 120, 150);
            const QString base = u"shelves/img_shelves0"_s + QString::number(i);
            save(base, block({160, 220}, wood));
            save(base + u"_door"_s, door({160, 220}, wood.lighter(115)), false);
            save(base + u"_door2"_s, door({160, 220}, wood.darker(115)), false);
        }
        for (int i = 0; i <= 7; ++i)
            save(u"sign/img_sign_0"_s + QString::number(i), block({300, 60}, QColor::fromHsv(i * 45, 170, 170)), false);
        for (int i = 1; i <= 7; ++i)
            save(u"shelf/img_shelf_0"_s + QString::number(i), block({100, 220}, QColor(0x6D, 0x4C, 0x41)).scaled(100, 220));
        for (int i = 1; i <= 48; ++i)
            save(u"dravonel/img_dravonel_"_s + QString::number(i).rightJustified(2, u'0'),
                 block({60, 200}, QColor::fromHsv((i * 37) % 360, 160, 200)));
        for (const char *name : {"img_dravonel_add", "img_dravonel_broken", "img_contact_t"})
            save(u"dravonel/"_s + QString::fromLatin1(name), block({60, 200}, QColor(0x78, 0x90, 0x9C)));
        save(u"general/img_wall_brick"_s, test_standInBrick(false));
        save(u"wallpaper/brick"_s, test_standInBrick(false));
        save(u"wallpaper/dots"_s, standInDots(false));
        AppGlobals::setAssetsDirectory(m_folder.path());
    }
    ~StandInAssets() { AppGlobals::setAssetsDirectory({}); }

private:
    static QImage test_standInBrick(bool night) { return standInBrick(night); }
    QTemporaryDir m_folder;
};

class WardrobeWallScreensTest : public test::BindersServerTest {
protected:
    void SetUp() override
    {
        BindersServerTest::SetUp();
        signIn();
        for (int i = 1; i <= 20; ++i) {
            addBinder("{\"_id\":\"b" + std::to_string(i) + "\",\"trade_ref\":" + std::to_string(1 + i % 4)
                      + ",\"property_ref\":50,\"color\":" + std::to_string(i * 2) + ",\"access\":[],\"filter\":[]}");
        }
        addShelf("s1", "کمد فروش آپارتمان های شمال شهر", R"(["b1","b2","b3","b4","b5","b6","b7","b8","b9","b10","b11","b12","b13","b14","b15","b16","b17","b18","b19","b20"])");
        addShelf("s2", "اجاره", R"(["b3","b5"])");
        seedServer();
        auto shelves = repo<ShelfRepository>();
        // Three designs and sign colours.
        int n = 0;
        for (Shelves shelf : shelves->visibleShelves()) {
            shelf.type = n == 0 ? 7 : 12;
            shelf.bannerColor = n == 0 ? 3 : 6;
            shelves->put(shelf);
            ++n;
        }
        WardrobeMenu::registerWithHomeWall();
    }
    void TearDown() override
    {
        HomeWallItem::setWardrobeParts({});
        wall.reset();
        bloc.reset();
        BindersServerTest::TearDown();
    }
    void openWall()
    {
        MainPageActions actions;
        actions.hasContext = [] { return false; };
        actions.pushPage = [](QString, RouteArguments) -> QCoro::Task<> { co_return; };
        actions.runLaunchAction = [](const AccessRights &, const QString &) {};
        actions.showError = [](const QString &) {};
        actions.now = [] { return qint64(1700000000000); };
        bloc = std::make_unique<MainPageBloc>(*session, false, nullptr, actions);
        ASSERT_TRUE(waitFor([&] { return bloc->state().wallEntries.has_value(); }));
        wall = std::make_unique<HomeWall>(
            HomeWallData{.wardrobeCount = int(bloc->state().wallEntries->size())},
            [this](int index, double, double, bool fits, QWidget *parent) -> QWidget * {
                const ShelfViewModel *entry = bloc->state().entryAt(index);
                return entry ? new HomeWallItem(*bloc, index, *entry, fits, parent) : nullptr;
            });
        wall->resize(1200, 800);
        wall->show();
        QTest::qWait(100);
    }
    QList<HomeWallItem *> items() const { return wall->findChildren<HomeWallItem *>(); }
    void setDrawnLook(bool drawn)
    {
        auto settings = std::make_shared<Settings>(AppGlobals::appSettings() ? *AppGlobals::appSettings() : Settings{});
        settings->largeFileItems = drawn;
        AppGlobals::setAppSettings(settings);
    }

    StandInAssets assets;
    std::unique_ptr<MainPageBloc> bloc;
    std::unique_ptr<HomeWall> wall;
};

TEST_F(WardrobeWallScreensTest, TheWallDrawsEachLookAndTheManagersMenu)
{
    for (const bool dark : {false, true}) {
        for (const bool drawn : {false, true}) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark" : "light") << (drawn ? " drawn" : " pictures"));
            test::useAppearance(dark);
            setDrawnLook(drawn);
            openWall();
            const QList<HomeWallItem *> shown = items();
            ASSERT_EQ(shown.size(), 2);
            HomeWallItem *first = shown[0]->index() == 0 ? shown[0] : shown[1];
            ASSERT_NE(first->frame(), nullptr);
            if (drawn) {
                auto *frame = qobject_cast<WardrobeFrameAlt *>(first->frame());
                ASSERT_NE(frame, nullptr);
                EXPECT_EQ(frame->grid()->tileCount(), 12);
            } else {
                auto *frame = qobject_cast<WardrobeFrame *>(first->frame());
                ASSERT_NE(frame, nullptr);
                EXPECT_EQ(frame->grid()->tileCount(), 16);
            }
            const QString look = drawn ? u"drawn"_s : u"pictures"_s;
            test::saveScreen(wall.get(), u"wardrobe_home_wall_"_s + look);

            first->openActionMenu();
            auto *menu = qobject_cast<WardrobeMenu *>(first->menu());
            ASSERT_NE(menu, nullptr);
            EXPECT_TRUE(menu->isOpen());
            EXPECT_EQ(menu->entries().size(), 6u) << "a manager of an agency with an agent";
            ASSERT_TRUE(waitFor([&] { return menu->bottomNow() == WardrobeMenu::kOpenBottom; }));
            test::saveScreen(wall.get(), u"wardrobe_menu_"_s + look);
            // Another wardrobe's menu closes the first.
            HomeWallItem *second = shown[0] == first ? shown[1] : shown[0];
            second->openActionMenu();
            EXPECT_FALSE(menu->isOpen());
            second->refresh();
            wall.reset();
            bloc.reset();
        }
    }
    setDrawnLook(false);
    test::useAppearance(false);
}

TEST_F(WardrobeWallScreensTest, AnEntryClosesTheMenuBeforeItsSheetOpens)
{
    openWall();
    HomeWallItem *first = items()[0]->index() == 0 ? items()[0] : items()[1];
    first->openActionMenu();
    auto *menu = qobject_cast<WardrobeMenu *>(first->menu());
    ASSERT_NE(menu, nullptr);
    menu->runEntry(WardrobeMenuCode::remove);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_FALSE(first->isMenuOpen());
    ModalRoute *sheet = ModalRoute::topmost(wall->window());
    ASSERT_NE(sheet, nullptr);
    sheet->close();
}

TEST_F(WardrobeWallScreensTest, ThePickerOverTheWallInBothThemes)
{
    std::vector<Wallpapers> list;
    for (int i = 1; i <= 20; ++i)
        list.push_back(Wallpapers{.id = i, .name = i % 2 ? u"brick"_s : u"dots"_s, .type = i % 2 ? 1 : 2});
    for (const bool dark : {false, true}) {
        test::useAppearance(dark);
        openWall();
        SheetRoute *route = WallpaperPicker::show(wall.get(), list, 2, 3, {}, {});
        QTest::qWait(700);
        test::saveScreen(wall.get(), u"wardrobe_wallpapers"_s);
        route->close();
        QTest::qWait(300);
        wall.reset();
        bloc.reset();
    }
    test::useAppearance(false);
}

} // namespace
} // namespace dv

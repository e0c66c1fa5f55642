/*
 * Builds the home page's side drawer from a ready set of inputs and paints its rows. The
 * constructor stacks the logo, the day and night control, the name row, the add-account button,
 * the user row and the menu rows in one scrolling column. Taps leave as signals, so the drawer
 * opens no page itself. The user row and the menu rows share the signal menuTapped, told apart by
 * their code, and the same code finds a row again through m_rows. Rows and controls take their
 * press effect from TapArea and paint it first, under their own content.
 */
#include "HomeDrawer.h"

#include "common/assets/AssetImage.h"
#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/geometry/Placement.h"
#include "common/media/AppImage.h"
#include "common/media/LottieView.h"
#include "common/state/RoleTitles.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

// One entry of the menu: its icon in a 45 box, then its title.
class DrawerMenuRow : public TapArea {
public:
    DrawerMenuRow(DrawerMenuEntry entry, QWidget *parent) : TapArea(parent), m_entry(std::move(entry))
    {
        // The title is painted and not held by a child label, so the accessible name is what gives
        // assistive tools the row's text.
        setFixedHeight(50);
        setAccessibleName(m_entry.title);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRect(rect());
        paintInk(painter, shape);
        const Placement placement(this);
        // In the row's height of 50 the icon box starts at (50 - 45) / 2 = 2.5, which centres it.
        const QRectF box = placement.place(QRectF(15, (height() - 45) / 2.0, 45, 45));
        m_entry.icon.paint(painter, box, 24, AppPalette::color(PaletteSlot::drawerText));
        painter.setPen(AppPalette::color(PaletteSlot::drawerText));
        painter.setFont(appFont(18));
        // The title starts after margin, box and gap, at 15 + 45 + 8 = 68, and keeps 10 free at
        // the far end: a row 350 wide leaves it 350 - 68 - 10 = 272.
        const QRectF title = placement.place(QRectF(15 + 45 + 8, 0, width() - 15 - 45 - 8 - 10, height()));
        painter.drawText(title, placement.textAlignment(Qt::AlignLeading | Qt::AlignVCenter), m_entry.title);
    }

private:
    DrawerMenuEntry m_entry;
};

// The signed-in user: picture, name and role; a tap opens the profile.
class DrawerUserRow : public TapArea {
public:
    DrawerUserRow(const std::optional<User> &user, QWidget *parent) : TapArea(parent)
    {
        setFixedHeight(65);
        // Right to left, the layout puts the picture at the right edge and the texts to its left.
        setLayoutDirection(Qt::RightToLeft);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(15, 8, 15, 8);
        row->setSpacing(10);
        auto *avatar = AppImage::avatar(user ? user->image.value_or(QString()) : QString(), 45, 45);
        // The picture and the texts let the mouse through, so that a press on them reaches the row
        // below, which is the part that reports the tap.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new AppText(user ? user->fullName.value_or(QString()) : QString(),
                                 {.color = ThemeColor(PaletteSlot::drawerText), .size = 18, .maxLines = 1, .key = u"drawerUserName"_s});
        auto *role = new AppText(HomeDrawer::roleText(user),
                                 {.color = ThemeColor(PaletteSlot::hint), .size = 14, .maxLines = 1, .key = u"drawerUserRole"_s});
        for (QWidget *text : {static_cast<QWidget *>(name), static_cast<QWidget *>(role)}) {
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(text);
        }
        row->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath shape;
        shape.addRect(rect());
        paintInk(painter, shape);
    }
};

// The logo, drawn when its picture has been read.
class DrawerLogo : public QWidget {
public:
    explicit DrawerLogo(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(150, 150);
        // The pixmap comes through a callback that may run after the first paint, so it is kept
        // and a repaint is asked for; until then paintEvent draws nothing.
        loadAssetImage(u"general/img_logo"_s, true, this, [this](const QPixmap &pixmap) {
            m_logo = pixmap;
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_logo.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture keeps its proportions and is centred: one of 300 x 150 becomes 150 x 75 and
        // starts at x 0 and y (150 - 75) / 2 = 37.
        const QSize size = m_logo.size().scaled(this->size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), m_logo);
    }

private:
    QPixmap m_logo;
};

} // namespace

// m_file is declared before m_animation and so is set first; the animation's path is built from
// it, which makes the order of the two members matter. The file is chosen once, so another mode
// needs a new control.
DayNightControl::DayNightControl(bool nightMode, bool switching, QWidget *parent)
    : TapArea(parent), m_file(animationFile(nightMode, switching)),
      m_animation(new LottieView(AppGlobals::assetsDirectory() + u"/lottie/"_s + m_file, this))
{
    setObjectName(u"themeSwitchKey"_s);
    setFixedSize(50, 50);
    m_animation->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString DayNightControl::animationFile(bool nightMode, bool switching)
{
    // While the switch runs the mode is inverted: with nightMode true the file is
    // anim_day_night.json at rest and anim_night_day.json during the switch.
    const bool night = switching ? !nightMode : nightMode;
    return night ? u"anim_day_night.json"_s : u"anim_night_day.json"_s;
}

void DayNightControl::resizeEvent(QResizeEvent *event)
{
    TapArea::resizeEvent(event);
    // The animation is 40 square, so the control's 50 leaves (50 - 40) / 2 = 5 on each side.
    m_animation->setGeometry((width() - 40) / 2, (height() - 40) / 2, 40, 40);
}

void DayNightControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    // The ellipse fills the whole square control, which gives the press effect a round shape
    // instead of the rows' rectangle.
    circle.addEllipse(QRectF(rect()));
    paintInk(painter, circle);
}

HomeDrawer::HomeDrawer(Inputs inputs, QWidget *parent) : QWidget(parent), m_menu(std::move(inputs.menu))
{
    setLayoutDirection(Qt::RightToLeft);
    setFixedWidth(kWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so only its height can ask for scrolling.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    // After setWidget, which turns the filling on: the drawer's own panel colour shows
    // through, in the dark appearance too.
    content->setAutoFillBackground(false);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 20, 0, 50);
    list->setSpacing(0);

    list->addWidget(new DrawerLogo(content), 0, Qt::AlignHCenter);
    m_dayNight = new DayNightControl(inputs.nightMode, inputs.switching, content);
    connect(m_dayNight, &TapArea::tapped, this, &HomeDrawer::dayNightTapped);
    list->addWidget(m_dayNight, 0, Qt::AlignHCenter);
    list->addSpacing(20);

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    nameRow->addStretch();
    nameRow->addWidget(new AppText(u"دراونل"_s, {.color = ThemeColor(PaletteSlot::drawerText), .size = 20, .bold = true}));
    auto *version = new AppText(kVersionText.toString(), {.color = ThemeColor(PaletteSlot::hint), .size = 16});
    // Keeps the version's digits and points in left-to-right order inside the right-to-left row.
    version->setLayoutDirection(Qt::LeftToRight);
    nameRow->addWidget(version);
    nameRow->addStretch();
    list->addLayout(nameRow);
    list->addSpacing(10);

    auto *addAccount = new AppIconButton({.radius = 20, .background = QColor(Qt::transparent), .icon = AppIcon::mdi(u"accountPlus"_s),
                                          .iconSize = 30, .iconColor = PaletteSlot::drawerText},
                                         content);
    addAccount->setObjectName(u"addAccount"_s);
    // The button shows an icon only, so its spoken name is set here.
    addAccount->setAccessibleName(u"افزودن حساب"_s);
    connect(addAccount, &TapArea::tapped, this, &HomeDrawer::addAccountTapped);
    auto *addRow = new QHBoxLayout;
    addRow->setContentsMargins(0, 0, 25, 0);
    // The right edge, whatever the direction.
    addRow->setDirection(QBoxLayout::RightToLeft);
    addRow->addWidget(addAccount);
    addRow->addStretch();
    list->addLayout(addRow);
    list->addSpacing(10);

    auto *userRow = new DrawerUserRow(inputs.user, content);
    connect(userRow, &TapArea::tapped, this, [this] { Q_EMIT menuTapped(kDrawerProfile); });
    // Stored under kDrawerProfile, -1, beside the menu's codes, so that rowOf reaches this row in
    // the same way as the others.
    m_rows.insert(kDrawerProfile, userRow);
    list->addWidget(userRow);

    for (const DrawerMenuEntry &entry : m_menu) {
        auto *row = new DrawerMenuRow(entry, content);
        // The code is copied into the lambda by value, so a later tap does not depend on the
        // loop's entry.
        const int code = entry.code;
        connect(row, &TapArea::tapped, this, [this, code] { Q_EMIT menuTapped(code); });
        // Codes should differ within a menu: insert replaces an equal key, so rowOf would find
        // only the later of two rows, though both would be shown.
        m_rows.insert(code, row);
        list->addWidget(row);
    }
    // Takes up the spare height at the bottom, which keeps the rows packed at the top when the
    // menu is short.
    list->addStretch();
}

QString HomeDrawer::roleText(const std::optional<User> &user)
{
    // Empty without a user, and also for an agent whose kind is not set.
    if (!user)
        return {};
    if (user->userType == UserType::user)
        return u"حساب شخصی"_s;
    return user->agentType ? agentTypeTitle(*user->agentType) : QString();
}

TapArea *HomeDrawer::rowOf(int code) const
{
    // A code without a row gives a null pointer, so callers must test the result.
    return m_rows.value(code);
}

void HomeDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The scroll area and its content leave their backgrounds unfilled, so this is the one place
    // that gives the drawer its colour.
    painter.fillRect(rect(), AppPalette::color(PaletteSlot::panel));
}

} // namespace dv

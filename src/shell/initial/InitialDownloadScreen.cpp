/*
 * Shows the first download as two stacked scenes, a rain cloud with the percentage and an
 * after-rain scene with the start button, plus a door lying over both. The screen keeps no
 * progress of its own: user taps on retry become bloc events, and every bloc change comes back
 * through render(), which sets visibility, text and fade from the state alone. The start button
 * bypasses the bloc and navigates directly.
 */
#include "shell/initial/InitialDownloadScreen.h"

#include "common/controls/Buttons.h"
#include "common/controls/Indicators.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/media/LottieView.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "shell/RouteNavigator.h"
#include "shell/SessionManager.h"

#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QVBoxLayout>
#include <QtCore/QPropertyAnimation>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kSceneSize = 500;

// The 500 x 500 area of a scene's animation, from the asset folder.
QWidget *sceneArea(const QString &file, QWidget *parent)
{
    auto *area = new QWidget(parent);
    area->setFixedSize(kSceneSize, kSceneSize);
    auto *animation = new LottieView(AppGlobals::assetsDirectory() + file, area);
    animation->setGeometry(0, 0, kSceneSize, kSceneSize);
    return area;
}

// Returns a view whose column begins with a stretch. The caller adds its widgets and then a
// closing stretch; without that second one the content would sink to the bottom instead of
// standing in the middle.
QWidget *centredColumn(QWidget *parent, QVBoxLayout *&column)
{
    auto *view = new QWidget(parent);
    column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    return view;
}

} // namespace

InitialDownloadScreen::InitialDownloadScreen(SessionManager &session, QWidget *parent)
    : QWidget(parent), m_bloc(std::make_unique<InitialSyncBloc>(session))
{
    fillBackground(this, PaletteSlot::background);
    auto *layers = new QVBoxLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);

    QVBoxLayout *cloudColumn = nullptr;
    m_cloud = centredColumn(this, cloudColumn);
    QWidget *cloudArea = sceneArea(u"/lottie/anim_cloud.json"_s, m_cloud);
    // A child of the scene's area, created after the animation and so stacked above it. It is
    // placed by hand because the area has no layout.
    m_percent = new AppText(QString(), {.size = 22, .align = Qt::AlignHCenter}, cloudArea);
    m_percent->setGeometry(0, 80, kSceneSize, 40);
    cloudColumn->addWidget(cloudArea, 0, Qt::AlignHCenter);
    cloudColumn->addWidget(new AppText(u"لطفا تا پایان بارندگی صبر کنید..."_s, {.size = 26, .align = Qt::AlignHCenter}, m_cloud));
    m_retry = new AppButton({.width = 300, .height = 60, .label = u"تلاش دوباره"_s}, m_cloud);
    cloudColumn->addSpacing(20);
    cloudColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    cloudColumn->addSpacing(80);
    cloudColumn->addStretch();
    connect(m_retry, &TapArea::tapped, this, [this] { m_bloc->add(InitialSyncRetried{}); });

    QVBoxLayout *rainColumn = nullptr;
    m_afterRain = centredColumn(this, rainColumn);
    rainColumn->addWidget(sceneArea(u"/lottie/anim_after_rain.json"_s, m_afterRain), 0, Qt::AlignHCenter);
    rainColumn->addWidget(new AppText(u"پس از باران رنگ ها تازه تر می شوند."_s, {.size = 26, .align = Qt::AlignHCenter}, m_afterRain));
    m_start = new AppButton({.width = 500, .height = 80, .label = u"شروع"_s}, m_afterRain);
    m_startFade = new QGraphicsOpacityEffect(m_start);
    m_startFade->setOpacity(0);
    // The button takes ownership of the effect. Opacity changes only the painting, so the button
    // keeps its place in the column while invisible.
    m_start->setGraphicsEffect(m_startFade);
    m_fadeIn = new QPropertyAnimation(m_startFade, "opacity", this);
    m_fadeIn->setDuration(1000);
    m_fadeIn->setEndValue(1.0);
    rainColumn->addWidget(m_start, 0, Qt::AlignHCenter);
    rainColumn->addStretch();
    // Pressing already works while the button is still transparent.
    connect(m_start, &TapArea::tapped, this, [this] { onStartPressed(); });

    layers->addWidget(m_cloud);
    layers->addWidget(m_afterRain);
    // Left out of the layout, so it can cover the scenes instead of taking a row of its own.
    m_door = new DoorCurtain(true, this);

    connect(m_bloc.get(), &BlocBase::changed, this, [this] { render(m_bloc->state()); });
    // The signal reports only later changes, so the state the bloc already has is drawn once by
    // hand.
    render(m_bloc->state());
}

InitialDownloadScreen::~InitialDownloadScreen() = default;

QString InitialDownloadScreen::percentText() const
{
    return m_percent->text();
}

double InitialDownloadScreen::startOpacity() const
{
    return m_startFade->opacity();
}

// Safe to repeat for the same state, since it runs on each change, progress included. The statuses
// from the opening to the loading show the cloud; the others show the after-rain scene, whose
// button stays transparent until the status is end.
void InitialDownloadScreen::render(const InitialSyncState &state)
{
    const bool raining = state.status == InitialStatus::opened || state.status == InitialStatus::openDoor
                         || state.status == InitialStatus::loading;
    m_cloud->setVisible(raining);
    m_afterRain->setVisible(!raining);
    m_percent->setText(progressText(state.progress));
    // Tests whether a failure is present, not its text: a failure with an empty reason still
    // offers the retry.
    m_retry->setVisible(state.failure.has_value());

    const bool doorShown = state.status == InitialStatus::opened || state.status == InitialStatus::openDoor;
    m_door->setVisible(doorShown);
    if (doorShown) {
        // Raised before it moves, so that the scenes can't cover it. Opened means closed door,
        // openDoor starts the opening.
        m_door->raise();
        m_door->setClosed(state.status == InitialStatus::opened);
    }

    if (state.status == InitialStatus::end) {
        // A further render during the end status must neither restart a running fade nor repeat a
        // completed one. Starting from the present opacity avoids a jump.
        if (m_fadeIn->state() != QAbstractAnimation::Running && m_startFade->opacity() < 1.0) {
            m_fadeIn->setStartValue(m_startFade->opacity());
            m_fadeIn->start();
        }
    } else {
        // Stopped first, because a running animation would overwrite the zero on its next step.
        m_fadeIn->stop();
        m_startFade->setOpacity(0);
    }
}

void InitialDownloadScreen::onStartPressed()
{
    // The tabs controller is optional: without one in scope only the navigation happens.
    if (auto *tabs = DependencyScope::find<DesktopTabsController>(this))
        tabs->activate();
    goToRoute(this, u"main"_s, {{u"openDoor"_s, u"false"_s}});
}

} // namespace dv

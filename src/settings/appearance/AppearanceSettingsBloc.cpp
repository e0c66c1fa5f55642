/*
 * Turns the appearance page's events into stored settings and publishes a state after each stored
 * change. Loading puts the linked card look into the state. Later handlers alter that same object
 * in place, store it and publish again, so copies of the state share one look. The switches go
 * through a copy of the settings instead. No handler awaits anything, so each runs to its end once
 * started.
 */
#include "settings/appearance/AppearanceSettingsBloc.h"

#include "shell/SessionManager.h"

#include <cmath>

namespace dv {

AppearanceSettingsBloc::AppearanceSettingsBloc(SessionManager &session, QObject *parent)
    : Bloc(AppearanceSettingsState{}, QStringLiteral("settings_design"), parent), m_settings(session)
{
    on(&AppearanceSettingsBloc::onLoad);
    on(&AppearanceSettingsBloc::onPalette);
    on(&AppearanceSettingsBloc::onFontSize);
    on(&AppearanceSettingsBloc::onCornerRadius);
    on(&AppearanceSettingsBloc::onOrientation);
    on(&AppearanceSettingsBloc::onDesignOption);
}

// Stored shades and the page's palette keys both come from here, and they are compared as text, so
// both must keep one format.
QString AppearanceSettingsBloc::hexOf(const QColor &colour)
{
    return colour.name(QColor::HexRgb).toLower();
}

int AppearanceSettingsBloc::storedRadius(double sliderValue)
{
    // Slider steps of 2.5 land on halves: 2.5 is stored as 3, 7.5 as 8 and 12.5 as 13.
    return int(std::lround(sliderValue));
}

void AppearanceSettingsBloc::emitAgain()
{
    AppearanceSettingsState next = state();
    next.status = DesignStatus::normal;
    publish(std::move(next));
}

void AppearanceSettingsBloc::changeLook(const std::function<void(FileItemTemplate &)> &change)
{
    // The look is null before loading and when the settings link none; then neither a store nor a
    // publish happens.
    const std::shared_ptr<FileItemTemplate> look = state().cardLook;
    if (!look)
        return;
    change(*look);
    m_settings.setFileItemTemplate(look);
    emitAgain();
}

QCoro::Task<> AppearanceSettingsBloc::onLoad(AppearanceLoadRequested)
{
    const auto settings = m_settings.settings();
    AppearanceSettingsState next = state();
    next.status = DesignStatus::normal;
    next.palettes = accentPalettes();
    // Missing settings and a missing link both end as a null look, which turns the later changes
    // into no-ops.
    next.cardLook = settings ? settings->fileItemTemplate.target() : nullptr;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> AppearanceSettingsBloc::onPalette(TemplatePaletteChosen event)
{
    changeLook([&](FileItemTemplate &look) {
        const MaterialSwatch &swatch = event.palette.swatch;
        QString *const shades[] = {&look.shade50,  &look.shade100, &look.shade200, &look.shade300, &look.shade400,
                                   &look.shade500, &look.shade600, &look.shade700, &look.shade800, &look.shade900};
        // The steps run parallel to the pointers above: entry i of one belongs to entry i of the
        // other, so both must keep the same order and length.
        const int steps[] = {50, 100, 200, 300, 400, 500, 600, 700, 800, 900};
        for (int i = 0; i < 10; ++i)
            *shades[i] = hexOf(swatch.shade(steps[i]));
    });
    co_return;
}

QCoro::Task<> AppearanceSettingsBloc::onFontSize(FontSizeChanged event)
{
    changeLook([&](FileItemTemplate &look) {
        look.titleTextSize = event.size;
        // The values stay two larger than the titles: size 14 gives 14 and 16.
        look.valueTextSize = event.size + 2;
    });
    co_return;
}

QCoro::Task<> AppearanceSettingsBloc::onCornerRadius(CornerRadiusChanged event)
{
    changeLook([&](FileItemTemplate &look) { look.cornerRadius = event.radius; });
    co_return;
}

QCoro::Task<> AppearanceSettingsBloc::onOrientation(OrientationChanged event)
{
    changeLook([&](FileItemTemplate &look) { look.isRow = event.isRow; });
    co_return;
}

QCoro::Task<> AppearanceSettingsBloc::onDesignOption(DesignOptionChanged event)
{
    const std::shared_ptr<FileItemTemplate> look = state().cardLook;
    if (!look)
        co_return;
    const auto saveWith = [&](const std::function<void(Settings &)> &change) {
        // The change is made on a copy of the current settings, so the other fields keep their
        // stored values.
        auto settings = std::make_shared<Settings>(*m_settings.settings());
        change(*settings);
        m_settings.saveSettings(settings);
    };
    switch (event.code) {
    case openStartingDoorOption: saveWith([&](Settings &s) { s.openStartingDoor = event.value; }); break;
    case voiceCommandOption: saveWith([&](Settings &s) { s.voiceCommand = event.value; }); break;
    case oldFilesOption: saveWith([&](Settings &s) { s.oldFiles = event.value; }); break;
    case fileColorOption: saveWith([&](Settings &s) { s.fileColor = event.value; }); break;
    case largeFileItemsOption: saveWith([&](Settings &s) { s.largeFileItems = event.value; }); break;
    case marqueeOption:
        // The flag belongs to the card look, not to the settings. It is set on the state's look
        // and on the template linked from the settings being saved, which need not be the same
        // object.
        look->marquee = event.value;
        saveWith([&](Settings &s) {
            if (const auto linked = s.fileItemTemplate.target())
                linked->marquee = event.value;
        });
        break;
    default:
        // The multi-window switch writes its preference itself; other codes store nothing.
        break;
    }
    // Publishing comes after the save because the page reads its switches from the settings, not
    // from the state.
    emitAgain();
}

} // namespace dv

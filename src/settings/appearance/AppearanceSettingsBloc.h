#pragma once

#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "common/theme/ColorCodes.h"
#include "shell/SettingsRepository.h"
#include "store/entities/FileItemTemplate.h"

#include <functional>
#include <memory>

namespace dv {

class SessionManager;

struct AppearanceSettingsState {
    // Every published state counts as new: the handlers change fields inside the same
    // template object.
    StateIdentity identity;
    DesignStatus status = DesignStatus::open;
    QList<AccentPreset> palettes;
    // The card look linked from the settings; none when nothing is linked.
    std::shared_ptr<FileItemTemplate> cardLook;

    bool operator==(const AppearanceSettingsState &other) const { return identity == other.identity; }
};

struct AppearanceLoadRequested {};
struct TemplatePaletteChosen { AccentPreset palette; };
struct FontSizeChanged { int size = 14; };
struct CornerRadiusChanged { int radius = 10; };
struct OrientationChanged { bool isRow = false; };
struct DesignOptionChanged {
    bool value = false;
    int code = -1;
};

// The codes of DesignOptionChanged.
enum DesignOption {
    openStartingDoorOption = 0,
    marqueeOption = 1,
    voiceCommandOption = 2,
    oldFilesOption = 3,
    multiWindowOption = 4,
    fileColorOption = 100,
    largeFileItemsOption = 101,
};

// The card look and the switches of the appearance page, stored at every change; the
// page makes no server call. Without a linked card look every change is ignored.
class AppearanceSettingsBloc : public Bloc<AppearanceSettingsState> {
    Q_OBJECT
public:
    explicit AppearanceSettingsBloc(SessionManager &session, QObject *parent = nullptr);

    // "#" and two lower-case hex digits for each of red, green and blue.
    static QString hexOf(const QColor &colour);
    // A slider position rounded half away from zero, as it is stored.
    static int storedRadius(double sliderValue);

private:
    QCoro::Task<> onLoad(AppearanceLoadRequested event);
    QCoro::Task<> onPalette(TemplatePaletteChosen event);
    QCoro::Task<> onFontSize(FontSizeChanged event);
    QCoro::Task<> onCornerRadius(CornerRadiusChanged event);
    QCoro::Task<> onOrientation(OrientationChanged event);
    QCoro::Task<> onDesignOption(DesignOptionChanged event);
    // Stores the state's card look as changed by change and publishes; nothing at all
    // without one.
    void changeLook(const std::function<void(FileItemTemplate &)> &change);
    void emitAgain();

    SettingsRepository m_settings;
};

} // namespace dv

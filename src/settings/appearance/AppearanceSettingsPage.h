#pragma once

#include "settings/appearance/AppearanceSettingsBloc.h"

#include "common/controls/TapArea.h"

#include <QtWidgets/QSlider>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

namespace dv {

class AppText;
class FileCardPreview;
class RadioOptionRow;
class SettingsCard;
class SettingsColumn;
struct RouteRequest;

// A round choice with its label; the group's owner says which one is chosen.
class RadioChoice : public TapArea {
    Q_OBJECT
public:
    RadioChoice(const QString &label, QWidget *parent = nullptr);
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    bool m_chosen = false;
};

// One palette of the template list: its radio and a small card in its colours.
class PaletteCard : public TapArea {
    Q_OBJECT
public:
    PaletteCard(const AccentPreset &palette, QWidget *parent = nullptr);
    const AccentPreset &palette() const { return m_palette; }
    // The radio's value: the palette's shade 50 as text.
    QString key() const;
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    QSize sizeHint() const override { return QSize(96, 118); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AccentPreset m_palette;
    bool m_chosen = false;
};

// The appearance page (route settings_design): the file cards' font size, orientation
// with a preview, palette and corner radius, and the switches of the opening shutter,
// multi-window mode and the old-files reminder.
class AppearanceSettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"تنظیمات ظاهری";
    static constexpr QStringView kFontHeader = u"اندازه فونت";
    static constexpr QStringView kPaletteHeader = u"انتخاب قالب نمایش فایل";
    static constexpr QStringView kRadiusHeader = u"انحنای گوشه ها";
    static constexpr QStringView kColumnChoice = u"عمودی";
    static constexpr QStringView kRowChoice = u"افقی";
    static constexpr QStringView kFileColorSwitch = u"تنظیم رنگ فایل بر اساس رنگ گیره فایل";
    static constexpr QStringView kDoorSwitch = u"نمایش کرکره هنگام ورود";
    static constexpr QStringView kMultiWindowSwitch = u"قابلیت چند پنجره همزمان";
    static constexpr QStringView kOldFilesSwitch = u"یادآور فایل های قدیمی";
    static constexpr QStringView kConfirmTitle = u"تایید";
    static constexpr QStringView kConfirmText = u"برای اعمال تنظیمات، برنامه بسته و دوباره باز خواهد شد. آیا ادامه میدهید؟";
    // The corner radius slider: 0 to 20 in eight steps of 2.5.
    static constexpr int kRadiusSteps = 8;
    static constexpr double kRadiusStep = 2.5;

    explicit AppearanceSettingsPage(SessionManager &session, QWidget *parent = nullptr);

    AppearanceSettingsBloc &bloc() const { return *m_bloc; }
    // The label under the font slider for a size: four named sizes, else empty.
    static QString fontSizeLabel(int size);

    QSlider *fontSlider() const { return m_fontSlider; }
    QSlider *radiusSlider() const { return m_radiusSlider; }
    AppText *fontLabel() const { return m_fontLabel; }
    AppText *radiusLabel() const { return m_radiusLabel; }
    RadioChoice *columnChoice() const { return m_column; }
    RadioChoice *rowChoice() const { return m_row; }
    FileCardPreview *preview() const { return m_preview; }
    SettingsCard *paletteCard() const { return m_paletteCard; }
    QList<PaletteCard *> paletteCards() const { return m_palettes; }
    RadioOptionRow *fileColorSwitch() const { return m_fileColor; }
    RadioOptionRow *doorSwitch() const { return m_door; }
    RadioOptionRow *multiWindowSwitch() const { return m_multiWindow; }
    RadioOptionRow *oldFilesSwitch() const { return m_oldFiles; }

    // The multi-window question; on "بله" the mode, its preference and a rebuild of the
    // interface from the root.
    QCoro::Task<> askMultiWindow(bool on);

protected:
    bool event(QEvent *event) override;

private:
    void build();
    void draw(const AppearanceSettingsState &state);

    SessionManager &m_session;
    AppearanceSettingsBloc *m_bloc = nullptr;
    SettingsColumn *m_body = nullptr;
    QSlider *m_fontSlider = nullptr;
    QSlider *m_radiusSlider = nullptr;
    AppText *m_fontLabel = nullptr;
    AppText *m_radiusLabel = nullptr;
    RadioChoice *m_column = nullptr;
    RadioChoice *m_row = nullptr;
    FileCardPreview *m_preview = nullptr;
    SettingsCard *m_paletteCard = nullptr;
    QList<PaletteCard *> m_palettes;
    RadioOptionRow *m_fileColor = nullptr;
    RadioOptionRow *m_door = nullptr;
    RadioOptionRow *m_multiWindow = nullptr;
    RadioOptionRow *m_oldFiles = nullptr;
    bool m_drawing = false;
};

QWidget *buildAppearanceSettingsPage(const RouteRequest &request, QWidget *parent);

} // namespace dv

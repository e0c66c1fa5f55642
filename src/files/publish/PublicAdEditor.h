#pragma once

#include "repositories/AccessRights.h"
#include "services/files/FileViewModel.h"
#include "services/files/PublicAd.h"
#include "store/entities/City.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>


namespace dv {

class AppBackButton;
class AppButton;
class AppDialog;
class AppSpinner;
class AppSwitch;
class AppText;
class AppTextField;
class IconView;
class MapController;
class MapPreviewBox;
class RoundedTextBox;
class SessionManager;
class SlidingPages;
class TapArea;

// The arguments of the map page: {"selectable": flag} and, when a point is set,
// "place" as {"coordinates": [longitude, latitude]}.
struct MapPageArgs {
    bool selectable = false;
    std::optional<QPointF> place; // x latitude, y longitude

    boost::json::object toJson() const;
    // Also reads a place written as {"lat", "lng"}; a broken place is none.
    static MapPageArgs fromJson(const boost::json::object &json);
};

// The sheet of five pages that edits a file's public advertisement: district, pictures,
// map, description, done. It reads the advertisement when it opens and writes it back
// with its last step; the channel post editor is the same sheet ending in a post to the
// agent's channel.
//
// Lifetime: the dialog owns the editor; every wait checks that the editor is still there.
class PublicAdEditor : public QWidget {
    Q_OBJECT
public:
    enum class Ending { save, post };
    struct Handlers {
        std::function<void()> onDone;
        std::function<void()> onCancel;
    };

    static constexpr int kWidth = 550;
    static constexpr int kHeight = 550;
    static constexpr int kTallHeight = 600;
    static constexpr int kResizeMs = 150;
    static constexpr int kNoticeMs = 3000;
    // The move between two pages.
    static constexpr int kSlideMs = 300;
    static constexpr int kDonePauseMs = 200;
    static constexpr int kPageCount = 5;
    static constexpr double kDefaultLat = 35.7219;
    static constexpr double kDefaultLng = 51.3347;
    static constexpr QStringView kDistrictMissingText = u"لطفا محله فایل را انتخاب کنید.";

    // Opens the editor in a dialog over the context's window; null without a session.
    static AppDialog *show(QWidget *context, const FileViewModel &file, std::optional<AccessRights> rights,
                           Handlers handlers, Ending ending = Ending::save);

    PublicAdEditor(SessionManager &session, FileViewModel file, std::optional<AccessRights> rights, Handlers handlers,
                   Ending ending, QWidget *parent = nullptr);
    ~PublicAdEditor() override;

    // ---- what it shows
    int page() const { return m_page; }
    SlidingPages *pages() const { return m_pages; }
    bool isLoaded() const { return m_loaded; }
    bool isSaving() const { return m_saving; }
    bool isErrorShown() const { return m_errorShown; }
    QString errorText() const { return m_errorText; }
    const std::optional<City> &city() const { return m_city; }
    const std::optional<PublicDistrict> &district() const { return m_district; }
    const QStringList &selectedMedia() const { return m_media; }
    bool showsOnMap() const { return m_showOnMap; }
    const std::optional<QPointF> &point() const { return m_point; }
    QString titleText() const;
    int targetHeight() const;

    AppButton *mainButton() const { return m_main; }
    AppBackButton *backButton() const { return m_back; }
    AppButton *cityButton() const { return m_cityButton; }
    AppButton *districtButton() const { return m_districtButton; }
    const QList<TapArea *> &mediaTiles() const { return m_tiles; }
    TapArea *mapRow() const { return m_mapRow; }
    AppButton *pickPointButton() const { return m_pickPoint; }
    MapPreviewBox *mapPreview() const { return m_preview; }
    TapArea *copyChip() const { return m_copyChip; }
    AppTextField *descriptionField() const { return m_description; }
    AppText *doneText() const { return m_doneText; }

    // ---- what the user does (the controls call these)
    void pressMain();
    void pressBack();
    QCoro::Task<> chooseCity();
    void chooseDistrict();
    void setCity(std::optional<City> city);
    void setDistrict(PublicDistrict district);
    void toggleMedia(const QString &address);
    void setShowOnMap(bool on);
    QCoro::Task<> pickPoint();
    void copyFileDescription();
    // What the map page handed back: only a point changes anything.
    void takeMapResult(const QVariant &value);
    // The point the map page starts on.
    QPointF startPoint() const;
    // The parts the last step sends.
    PublicAdChange change() const;

Q_SIGNALS:
    void pageChanged(int page);

private:
    QCoro::Task<> load();
    QCoro::Task<> finish();
    void goTo(int page);
    void showDistrictMissing();
    void closeDialog();
    void render();
    QWidget *buildDistrictPage();
    QWidget *buildPicturesPage();
    QWidget *buildMapPage();
    QWidget *buildDescriptionPage();
    QWidget *buildDonePage();
    std::optional<QPointF> workLocation() const;

    SessionManager &m_session;
    FileViewModel m_file;
    std::optional<AccessRights> m_rights;
    Handlers m_handlers;
    Ending m_ending;
    int m_page = 0;
    bool m_loaded = false;
    bool m_saving = false;
    bool m_errorShown = false;
    QString m_errorText;
    int m_noticeTurn = 0;
    bool m_awaitingMap = false;
    std::optional<City> m_city;
    std::optional<PublicDistrict> m_district;
    QStringList m_media;
    bool m_showOnMap = false;
    std::optional<QPointF> m_point;
    MapController *m_map = nullptr;
    QVariantAnimation m_resize;

    IconView *m_icon = nullptr;
    AppText *m_title = nullptr;
    AppBackButton *m_back = nullptr;
    SlidingPages *m_pages = nullptr;
    AppButton *m_main = nullptr;
    AppSpinner *m_loading = nullptr;
    AppSpinner *m_savingSpinner = nullptr;
    AppText *m_error = nullptr;
    AppButton *m_cityButton = nullptr;
    AppButton *m_districtButton = nullptr;
    QList<TapArea *> m_tiles;
    QList<IconView *> m_ticks;
    TapArea *m_mapRow = nullptr;
    AppSwitch *m_mapSwitch = nullptr;
    AppButton *m_pickPoint = nullptr;
    MapPreviewBox *m_preview = nullptr;
    TapArea *m_copyChip = nullptr;
    AppTextField *m_description = nullptr;
    AppText *m_doneText = nullptr;
};

} // namespace dv

#pragma once

#include "common/controls/TextController.h"
#include "common/media/MediaItem.h"
#include "common/state/AppEnums.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "files/form/FileFormCards.h"
#include "repositories/AccessRights.h"
#include "services/files/FileViewModel.h"
#include "store/entities/City.h"
#include "store/entities/Contact.h"
#include "store/entities/District.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"
#include "store/entities/Hashtag.h"
#include "store/entities/User.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace dv {

// FilePageType (how the form was opened; any other number of the arguments is unknown,
// which works like a new offer without a title) and FileStatus (select: the cards changed;
// attrChanged: the chosen hashtags or districts changed, their cards redraw themselves;
// inserted: the result sheet; close: the page leaves) are the kit's.

// The route's arguments, {"page_type": n} and "file_id" only when a file is edited.
struct FileFormArgs {
    std::optional<qint64> fileId;
    qint64 pageType = 0;

    // None for a text that is no JSON object or has no integer "page_type".
    static std::optional<FileFormArgs> fromText(const QString &text);
    QString toText() const;
};

FilePageType filePageTypeOf(qint64 code);
// The kind's code of the first cards: -2 for requests, -1 for offers and the unknown page.
qint64 baseCodeOf(FilePageType type);
bool isEditPage(FilePageType type);
// "ثبت فایل ملــکی" and the others; none for the unknown page.
std::optional<QString> filePageTitle(FilePageType type);

// The camera of the location preview: the form moves it, the preview follows.
class FormMapController : public QObject {
    Q_OBJECT
public:
    void moveTo(double lat, double lng, double zoom)
    {
        m_lat = lat;
        m_lng = lng;
        m_zoom = zoom;
        Q_EMIT moved(lat, lng, zoom);
    }
    std::optional<double> lat() const { return m_lat; }
    std::optional<double> lng() const { return m_lng; }
    double zoom() const { return m_zoom; }

Q_SIGNALS:
    void moved(double lat, double lng, double zoom);

private:
    std::optional<double> m_lat;
    std::optional<double> m_lng;
    double m_zoom = 14;
};

// Everything the form page shows. The lists, the file, the text and the map controller
// are shared by the states that follow one another and changed in place by the holder;
// the page's elements read them and never replace them.
struct FileFormState : FieldEquality<FileFormState> {
    StateIdentity identity;
    FileStatus status = FileStatus::open;
    FilePageType pageType = FilePageType::fileCreate;
    std::optional<AccessRights> access;
    // The chosen trade (1 to 8), or the kind's base code while none is.
    qint64 tradeType = -1;
    // The chosen property type (50 to 68), or the kind's base code while none is.
    qint64 propertyType = -1;
    // The trade card, the property card of the trade, then the detail cards.
    std::shared_ptr<const std::vector<FormCard>> cards = std::make_shared<const std::vector<FormCard>>();
    std::shared_ptr<std::vector<MediaItemRef>> media = std::make_shared<std::vector<MediaItemRef>>();
    std::shared_ptr<std::vector<District>> districts = std::make_shared<std::vector<District>>();
    std::shared_ptr<std::vector<District>> selectedDistricts = std::make_shared<std::vector<District>>();
    std::shared_ptr<std::vector<Contact>> contacts = std::make_shared<std::vector<Contact>>();
    std::shared_ptr<std::vector<Hashtag>> selectedHashtags = std::make_shared<std::vector<Hashtag>>();
    std::shared_ptr<std::vector<Hashtag>> hashtags = std::make_shared<std::vector<Hashtag>>();
    std::shared_ptr<FileViewModel> file;
    std::shared_ptr<TextController> description;
    bool moveToArchive = false;
    bool postToChannel = false;
    bool sendSms = false;
    bool customerHasFiles = false;
    qint64 customerContactId = 0;
    std::shared_ptr<FormMapController> mapController;
    std::optional<qint64> savedFileId;
    // The registered file's code; -1 for a draft.
    std::optional<qint64> savedFileCode;
    // Uploads or the registration are running: saving is off.
    bool busy = false;

    const std::vector<FormCard> &cardList() const { return *cards; }

    auto equalityFields() const
    {
        return std::tie(identity, status, pageType, tradeType, propertyType, cards, media, districts,
                        selectedDistricts, contacts, selectedHashtags, hashtags, file, description, moveToArchive,
                        postToChannel, sendSms, customerHasFiles, customerContactId, mapController, savedFileId,
                        savedFileCode, busy);
    }
};

// ---- the events of the form page and its elements (the cards' own are in FileFormCards.h)
struct LoadFileForm {
    QString query;
};
struct FileFormTradeSelected {
    qint64 tradeType = 0;
};
struct FileFormPropertySelected {
    qint64 propertyType = 0;
};
struct FileFormToggleChanged {
    bool selected = false;
    FormToggle toggle;
};
struct FileFormInputChanged {
    QString text;
    FormInput input;
};
// An owner suggestion was picked: the contact's server id.
struct ContactPicked {
    QString serverId;
};
struct GenderChanged {
    qint64 gender = 1;
};
struct CitySelected {
    std::optional<City> city;
};
struct FileFormDistrictsAdded {
    std::optional<std::vector<District>> districts;
};
struct FileFormDistrictRemoved {
    District district;
};
// Agents' files belong to them; none is the manager.
struct FileFormAgentAssigned {
    std::optional<User> agent;
};
struct FileFormRegisterDateChanged {
    qint64 millis = 0;
};
struct FileFormLocationChosen {
    double lat = 0;
    double lng = 0;
};
struct FileFormOptionsChanged {
    bool postToChannel = false;
    bool moveToArchive = false;
    bool isPrivate = false;
    bool sendSms = false;
};
struct FileFormMediaAdded {
    QStringList paths;
};
struct SaveFileDraft {};
struct SubmitFileForm {};
struct FileFormResultSeen {};

} // namespace dv

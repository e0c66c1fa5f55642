#pragma once

#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "repositories/AccessRights.h"
#include "repositories/AccountRepository.h"
#include "store/entities/City.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace dv {

class MapController;
class SessionManager;

// The profile screen's state. Every published state is new (identity first), so the
// screen redraws on each, also when nothing but the edited user changed.
struct ProfileState {
    StateIdentity identity;
    ProfileStatus status = ProfileStatus::open;
    // The rights of the signed-in account, read from the store when the screen opened.
    std::optional<AccessRights> account;
    // The account's user that the form edits in place, field by field, until it is
    // saved; the states of one screen share it.
    std::shared_ptr<User> user;
    // The picture being uploaded, shown instead of the stored one.
    std::optional<QByteArray> imageBytes;
    std::optional<qint64> sent;
    std::optional<qint64> total;
    std::shared_ptr<MapController> mapController;

    bool isMainAccount() const { return account && account->isMainAccount(); }
    bool operator==(const ProfileState &other) const;
};

struct ProfileStarted {};
struct ProfileCitySelected {
    City city;
};
struct ProfileLocationPicked {
    double lat = 0;
    double lng = 0;
};
struct ProfileImageChosen {
    QByteArray bytes;
};
struct ProfileImageRemoved {};
struct ProfileEmailVerify {
    QString email;
};
struct ProfileSaveRequested {};

// The profile screen's state holder: the signed-in account read fresh from the store,
// the form's edits on it, the picture, the e-mail confirmation and the save.
class ProfileBloc : public Bloc<ProfileState> {
    Q_OBJECT
public:
    static constexpr int kMapMoveDelayMs = 500;
    static constexpr double kMapZoom = 14;
    static constexpr int kUploadKind = 1;
    static constexpr QStringView kNameMissingText = u"لطفا ابتدا نام خود را وارد نمایید";
    static constexpr QStringView kCityMissingText = u"لطفا ابتدا شهر خود را انتخاب نمایید";
    static constexpr QStringView kErrorText = u"خطایی رخ داده است (کد 102)";

    explicit ProfileBloc(SessionManager &session, QObject *parent = nullptr);

    // Where the holder's messages go; the kit's toast unless a test listens.
    using Toast = std::function<void(const QString &text, bool isError)>;
    void setToast(Toast toast) { m_toast = std::move(toast); }
    // The screen's own messages go the same way.
    void toast(const QString &text, bool isError = false) const { m_toast(text, isError); }

    AccountRepository &repository() { return m_repository; }

protected:
    void handlerFailed(const std::exception_ptr &error) override;

private:
    QCoro::Task<> onStarted(ProfileStarted event);
    QCoro::Task<> onCitySelected(ProfileCitySelected event);
    QCoro::Task<> onLocationPicked(ProfileLocationPicked event);
    QCoro::Task<> onImageChosen(ProfileImageChosen event);
    QCoro::Task<> onImageRemoved(ProfileImageRemoved event);
    QCoro::Task<> onEmailVerify(ProfileEmailVerify event);
    QCoro::Task<> onSaveRequested(ProfileSaveRequested event);

    template <class Edit>
    void update(Edit edit)
    {
        ProfileState next = state();
        edit(next);
        publish(std::move(next));
    }
    // A picture change that did not go through: back to normal, the stored picture
    // shown again, and the generic error.
    void endPictureChange();

    SessionManager &m_session;
    AccountRepository m_repository;
    Toast m_toast;
};

} // namespace dv

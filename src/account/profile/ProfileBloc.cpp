/*
 * Handles the profile screen's events, each in a coroutine that edits a copy of the state and
 * publishes it. The user is shared by pointer between those copies, so form edits change it in
 * place and a publish only announces them. Handlers that call the server take a guarded pointer
 * and a session stamp before the wait. Afterwards they drop the result if the bloc is gone or
 * closed, or the stamp is no longer current.
 */
#include "ProfileBloc.h"

#include "common/clock/KitSleep.h"
#include "common/controls/MapPreviewBox.h"
#include "common/messages/AppToast.h"
#include "server/UploadService.h"
#include "shell/SessionManager.h"
#include "store/entities/Location.h"
#include "store/entities/PersonalInfo.h"

#include <QtCore/QPointer>

namespace dv {

// The user and the map controller are compared as pointers, so an in-place edit is invisible here;
// the identity is what sets such states apart. Of the rights only the user's id counts, and two
// states without a user are equal in that part.
bool ProfileState::operator==(const ProfileState &other) const
{
    if (!(identity == other.identity))
        return false;
    const auto userId = [](const std::optional<AccessRights> &rights) {
        return rights && rights->user() ? std::optional<qint64>(rights->user()->id) : std::nullopt;
    };
    return status == other.status && userId(account) == userId(other.account) && user == other.user &&
           imageBytes == other.imageBytes && total == other.total && sent == other.sent &&
           mapController == other.mapController;
}

ProfileBloc::ProfileBloc(SessionManager &session, QObject *parent)
    : Bloc(ProfileState{}, QStringLiteral("profile"), parent)
    , m_session(session)
    , m_repository(session.apiSession(), session.store())
    , m_toast([](const QString &text, bool isError) { showToast(text, isError); })
{
    on(&ProfileBloc::onStarted);
    on(&ProfileBloc::onCitySelected);
    on(&ProfileBloc::onLocationPicked);
    on(&ProfileBloc::onImageChosen);
    on(&ProfileBloc::onImageRemoved);
    on(&ProfileBloc::onEmailVerify);
    on(&ProfileBloc::onSaveRequested);
}

void ProfileBloc::handlerFailed(const std::exception_ptr &error)
{
    BlocBase::handlerFailed(error);
    // A reply that did not read, or a store that refused: nothing was stored, and no
    // wait of the screen may stay on.
    if (state().status == ProfileStatus::imageUploading) {
        endPictureChange();
        return;
    }
    // Only an open state that already has a user moves to normal; the other statuses are kept as
    // they are.
    update([](ProfileState &s) {
        if (s.status == ProfileStatus::open && s.user)
            s.status = ProfileStatus::normal;
    });
    m_toast(kErrorText.toString(), true);
}

void ProfileBloc::endPictureChange()
{
    update([](ProfileState &s) {
        s.status = ProfileStatus::normal;
        // With the bytes gone, the picker's render() falls back to the stored picture.
        s.imageBytes.reset();
        s.sent.reset();
        s.total.reset();
    });
    m_toast(kErrorText.toString(), true);
}

QCoro::Task<> ProfileBloc::onStarted(ProfileStarted)
{
    const AccessRights rights = m_repository.accessRights(false);
    const bool holder = rights.isMainAccount();
    update([&](ProfileState &s) {
        s.mapController = std::make_shared<MapController>();
        s.account = rights;
        // The form gets its own User object, and an empty one when the rights have none, so the
        // pointer is set from here on.
        s.user = std::make_shared<User>(rights.user().value_or(User{}));
        s.status = ProfileStatus::normal;
    });
    if (!holder)
        co_return;
    QPointer self(this);
    co_await kitSleep(std::chrono::milliseconds(kMapMoveDelayMs));
    // The pointer is tested first, since isClosed() and state() may not be called on a destroyed
    // bloc.
    if (!self || isClosed() || !state().mapController || !state().user)
        co_return;
    // Read after the delay, so a location picked in the meantime is used; without one the map goes
    // to 0, 0.
    const auto location = state().user->location.target();
    state().mapController->moveTo(location ? location->lat.value_or(0) : 0, location ? location->lng.value_or(0) : 0,
                                  kMapZoom);
}

QCoro::Task<> ProfileBloc::onCitySelected(ProfileCitySelected event)
{
    if (state().user)
        state().user->city.setTarget(event.city);
    update([](ProfileState &s) { s.status = ProfileStatus::normal; });
    co_return;
}

QCoro::Task<> ProfileBloc::onLocationPicked(ProfileLocationPicked event)
{
    if (const auto &user = state().user) {
        // A user without a location gets an empty one first, so the second target() call has an
        // object to write to.
        if (!user->location.target())
            user->location.setTarget(Location{});
        const auto location = user->location.target();
        location->lat = event.lat;
        location->lng = event.lng;
    }
    if (state().mapController)
        state().mapController->moveTo(event.lat, event.lng, kMapZoom);
    update([](ProfileState &s) { s.status = ProfileStatus::normal; });
    co_return;
}

QCoro::Task<> ProfileBloc::onImageChosen(ProfileImageChosen event)
{
    // A second choice during an upload is dropped, not queued.
    if (state().status == ProfileStatus::imageUploading)
        co_return;
    update([&](ProfileState &s) {
        s.status = ProfileStatus::imageUploading;
        s.imageBytes = event.bytes;
        s.sent.reset();
        s.total.reset();
    });
    QPointer self(this);
    const SessionStamp stamp(m_session.store());
    UploadCallbacks callbacks;
    // Progress arrives outside this coroutine's own checks, so the callback tests the bloc for
    // itself.
    callbacks.onProgress = [self](qint64 sent, qint64 total, double) {
        if (!self || self->isClosed())
            return;
        self->update([&](ProfileState &s) {
            s.sent = sent;
            s.total = total;
        });
    };
    const auto location = co_await m_session.uploads().upload(kUploadKind, std::nullopt, event.bytes, callbacks);
    if (!self || isClosed() || !stamp.isCurrent())
        co_return;
    if (!location) {
        endPictureChange();
        co_return;
    }
    // The upload only yields a location; this second request makes it the profile's picture, and a
    // failure of either step ends the same way.
    const auto image = co_await m_repository.setProfileImage(*location);
    if (!self || isClosed() || !stamp.isCurrent())
        co_return;
    if (!image) {
        endPictureChange();
        co_return;
    }
    if (state().user)
        state().user->image = image->isEmpty() ? std::nullopt : std::optional<QString>(*image);
    // The bytes stay in the state, so the picker goes on showing the picture just sent and does
    // not switch to the stored one.
    update([](ProfileState &s) { s.status = ProfileStatus::imageUploaded; });
}

QCoro::Task<> ProfileBloc::onImageRemoved(ProfileImageRemoved)
{
    if (state().status == ProfileStatus::imageUploading)
        co_return;
    QPointer self(this);
    const SessionStamp stamp(m_session.store());
    const auto image = co_await m_repository.removeProfileImage();
    if (!self || isClosed() || !stamp.isCurrent())
        co_return;
    if (!image) {
        endPictureChange();
        co_return;
    }
    // Changed before the publish, because the screen reads the address from the shared user while
    // it renders.
    if (state().user)
        state().user->image.reset();
    update([](ProfileState &s) {
        s.status = ProfileStatus::imageUploaded;
        s.imageBytes.reset();
    });
}

QCoro::Task<> ProfileBloc::onEmailVerify(ProfileEmailVerify event)
{
    QPointer self(this);
    const SessionStamp stamp(m_session.store());
    const bool ok = co_await m_repository.requestEmailVerification(event.email);
    if (!self || isClosed() || !stamp.isCurrent() || !ok)
        co_return;
    // Only what the confirmation changed is taken from the store: the other fields of
    // the form may hold edits that are not saved yet.
    const auto stored = m_repository.accessRights(false).user();
    if (const auto &user = state().user; user && stored) {
        user->email_verified = stored->email_verified;
        const auto storedInfo = stored->info.target();
        // An info record is created only when there is an address to put in it; an existing record
        // also takes over a missing address.
        if (!user->info.target() && storedInfo && storedInfo->email)
            user->info.setTarget(PersonalInfo{});
        if (const auto info = user->info.target())
            info->email = storedInfo ? storedInfo->email : std::nullopt;
    }
    // The edit is empty because the user was changed in place; publishing is what makes the screen
    // redraw.
    update([](ProfileState &) {});
}

QCoro::Task<> ProfileBloc::onSaveRequested(ProfileSaveRequested)
{
    // This copy of the pointer keeps the User alive through the save, even if the state is
    // replaced meanwhile.
    const auto user = state().user;
    if (!state().account || !user || user->fullName.value_or(QString()).isEmpty()) {
        m_toast(kNameMissingText.toString(), false);
        co_return;
    }
    // The city is required of the main account only; other accounts save without one.
    if (!user->city.target() && state().isMainAccount()) {
        m_toast(kCityMissingText.toString(), false);
        co_return;
    }
    QPointer self(this);
    const SessionStamp stamp(m_session.store());
    const bool ok = co_await m_repository.updateProfile(*user);
    if (!self || isClosed() || !stamp.isCurrent() || !ok)
        co_return;
    // Reached only after a successful save; otherwise the status and the edits stay as they were.
    update([](ProfileState &s) { s.status = ProfileStatus::close; });
}

} // namespace dv

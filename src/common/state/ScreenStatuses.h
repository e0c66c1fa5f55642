#pragma once

#include "common/state/EnumText.h"

// The status of each screen's state, named after its screen. Most holders start in
// `open` (the screen shows its waiting view), `normal` is loaded and idle, and
// `close` makes the screen close its desktop tab or leave its route. The other
// values are modes or one-shot signals of their screen.
namespace dv {

DV_ENUM(ChannelStatus, open, normal, close)
DV_ENUM(ChannelSettingsStatus, open, normal, close)
DV_ENUM(ChatListStatus, normal)
DV_ENUM(MessageListStatus, normal)
DV_ENUM(ColleagueStatus, open, normal)
DV_ENUM(ContactListStatus, open, normal)
DV_ENUM(DeviceStatus, open, normal)
DV_ENUM(DistrictStatus, open, normal, edit)
DV_ENUM(FileStatus, open, select, normal, attrChanged, inserted, close)
DV_ENUM(FileDetailsStatus, open, normal, removed)
DV_ENUM(FilterStatus, open, normal, selectTrade, selectProperty, valueChanged)
DV_ENUM(InstagramStatus, open, normal, selectTemplate)
DV_ENUM(FileListStatus, open, normal, binMode, pinMode, isPrivateMode, close, chatMode)
DV_ENUM(FileLogStatus, open, normal)
DV_ENUM(MatchFilterStatus, open, normal)
DV_ENUM(FileNoteStatus, open, normal)
DV_ENUM(PrintStatus, open, normal)
DV_ENUM(FriendStatus, open, normal, close)
DV_ENUM(HashtagStatus, open, normal, edit)
DV_ENUM(ImageCropperStatus, open, select)
DV_ENUM(InitialStatus, opened, openDoor, loading, finishRain, end)
DV_ENUM(LoginStatus, init, normal, navigateToHome, navigateToCloud)
DV_ENUM(MainStatus, open, door, normal, loadingData, lock, shelvesAccess)
DV_ENUM(MapStatus, open, normal, select, selectCity, searchLoading, searchResult)
DV_ENUM(AgentStatus, open, normal, close)
DV_ENUM(MyAgencyStatus, open, normal, newAgent, contextMenu)
DV_ENUM(NoteStatus, open, normal)
DV_ENUM(NoteCreateStatus, open, normal, date, time, close)
DV_ENUM(TaskCreateStatus, open, normal, assign, close)
DV_ENUM(ProfileStatus, open, normal, imageUploading, imageUploaded, close)
DV_ENUM(ReportStatus, open, normal, quick, start, end)
DV_ENUM(FormStatus, open, normal, close)
DV_ENUM(DesignStatus, normal, open)
DV_ENUM(LockStatus, open, normal, lock)
DV_ENUM(SettingsStatus, open, normal)
DV_ENUM(ShelvesStatus, open, normal, close)
DV_ENUM(SmsProviderStatus, open, normal)
DV_ENUM(SplashStatus, open, navigateToHome, navigateToCloud, navigateToLogin, error)
DV_ENUM(DravonelCreateStatus, open, normal, colorSelect, close)
DV_ENUM(DravonelStatus, open, normal, color, reorder)
DV_ENUM(DravonelSelectStatus, open, normal, close)

// The state of the account's e-mail confirmation on the profile screen.
DV_ENUM(EmailVerifyStatus, notRequested, pending, verified)

} // namespace dv

#pragma once

#include "common/controls/TextController.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "services/districts/DistrictService.h"
#include "services/lists/RecordPageServices.h"

#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace dv {

struct DistrictsState {
    StateIdentity identity;
    DistrictStatus status = DistrictStatus::open;
    // Every district of the account, in store order; new and renamed ones at the end.
    std::vector<District> allDistricts;
    // The current search's result, in the order of allDistricts.
    std::vector<District> shownDistricts;
    // The search field's text; made by the first load.
    std::shared_ptr<TextController> searchController;
    // Position in shownDistricts of the district whose title dialog is asked for; -1 else.
    int editIndex = -1;

    // The district the title dialog was asked for; none outside the edit status.
    std::optional<District> editing() const;
    QString searchText() const { return searchController ? searchController->text() : QString(); }
    // Every published state reaches the page, also when its lists did not change.
    bool operator==(const DistrictsState &other) const { return identity == other.identity; }
};

// Row events name the district by its position in shownDistricts and by its local id: a
// pushed change may shift the list while a dialog or a sheet is open, and the handler
// then does nothing rather than touch the district that took the place.
struct LoadDistrictsEvent {};
struct SearchDistrictsEvent { QString text; };
struct DistrictFileCountEvent { qint64 count = 0; qint64 localId = 0; };
// The title dialog's "ثبت": the title as typed; a rename names its row, a new district none.
struct SaveDistrictEvent {
    QString title;
    std::optional<int> index;
    qint64 localId = 0;
};
struct DistrictActionEvent { int index = -1; qint64 localId = 0; };
struct DeleteDistrictEvent { int index = -1; qint64 localId = 0; };
struct MergeDistrictsEvent { QString sourceId; QString targetId; };
struct ReloadDistrictsEvent {};
// The bus payload {"type", "id"} of a change the realtime layer has stored already.
struct DistrictChangedEvent { QVariantMap payload; };

using DistrictsServices = RecordPageServices;

// The districts page's state holder: the account's districts with a search over them,
// created, renamed, deleted and merged on the server, and kept in step with the agency's
// other devices through "district_notify" while the page is open.
class DistrictsBloc : public Bloc<DistrictsState> {
    Q_OBJECT
public:
    static constexpr QStringView kDuplicateText = u"نام وارد شده در لیست محلات شما قرار دارد!";
    static constexpr QStringView kHasFilesText =
        u"برای این محله تعدادی فایل ثبت شده است\nلطفا قبل از حذف با ویرایش فایل ها آنها را به محله ای دیگر منتقل نمایید.";

    static constexpr QStringView kErrorText = u"خطایی رخ داده است (کد 102)";

    explicit DistrictsBloc(DistrictsServices services, QObject *parent = nullptr);

    // The entries of the list, in order, whose title holds the text (its digits made ASCII,
    // letter case ignored); untitled ones never.
    static std::vector<District> matching(const std::vector<District> &districts, const QString &text);

protected:
    void handlerFailed(const std::exception_ptr &error) override;

private:
    QCoro::Task<> onLoad(LoadDistrictsEvent event);
    QCoro::Task<> onSearch(SearchDistrictsEvent event);
    QCoro::Task<> onFileCount(DistrictFileCountEvent event);
    QCoro::Task<> onSave(SaveDistrictEvent event);
    QCoro::Task<> onAction(DistrictActionEvent event);
    QCoro::Task<> onDelete(DeleteDistrictEvent event);
    QCoro::Task<> onMerge(MergeDistrictsEvent event);
    QCoro::Task<> onReload(ReloadDistrictsEvent event);
    QCoro::Task<> onChanged(DistrictChangedEvent event);

    // Whether shownDistricts[index] is still the district of that local id.
    bool stillShown(int index, qint64 localId) const;

    DistrictsServices m_services;
    DistrictService m_districts;
    bool m_subscribed = false;
};

} // namespace dv

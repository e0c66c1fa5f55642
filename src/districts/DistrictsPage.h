#pragma once

#include "districts/DistrictsBloc.h"
#include "widgets/lists/RecordListPage.h"

#include <optional>

namespace dv {

class DistrictList;
struct RouteRequest;

// The page of route "district": a search over the account's districts, their rows with
// their file counts, and a round plus button for a new one. Only a manager or a
// vice-manager works here; anyone else reaching the route by name sees the refusal.
class DistrictsPage : public RecordListPage {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"محلات";
    static constexpr QStringView kDialogTitle = u"محله جدید";
    static constexpr QStringView kDialogLabel = u"نام محله";
    static constexpr QStringView kRefusedText = u"دسترسی شما به این بخش توسط مدیریت محدود شده است.";

    // openFiles pushes route file_list by default.
    DistrictsPage(DistrictsServices services, OpenFiles openFiles = {}, QWidget *parent = nullptr);

    // None on the refusal.
    DistrictsBloc *bloc() const { return m_bloc; }
    DistrictList *list() const { return m_list; }
    // The title dialog: empty for a new district, the title of the row for a rename.
    void openTitleDialog(const std::optional<District> &renamed = std::nullopt, int index = -1);

private:
    void draw(const DistrictsState &state);

    DistrictsBloc *m_bloc = nullptr;
    DistrictList *m_list = nullptr;
};

QWidget *buildDistrictsPage(const RouteRequest &request, QWidget *parent);

} // namespace dv

#pragma once

#include "common/routing/RouteArguments.h"
#include "districts/DistrictsBloc.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace dv {

class AppIconButton;
class AppSearchField;
class DistrictList;
struct RouteRequest;

// The page of route "district": a search over the account's districts, their rows with
// their file counts, and a round plus button for a new one. Only a manager or a
// vice-manager works here; anyone else reaching the route by name sees the refusal.
class DistrictsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 700;
    static constexpr QStringView kTitle = u"محلات";
    static constexpr QStringView kDialogTitle = u"محله جدید";
    static constexpr QStringView kDialogLabel = u"نام محله";
    static constexpr QStringView kRefusedText = u"دسترسی شما به این بخش توسط مدیریت محدود شده است.";

    using OpenFiles = std::function<void(QWidget *context, const RouteArguments &arguments)>;

    // openFiles pushes route file_list by default.
    DistrictsPage(DistrictsServices services, OpenFiles openFiles = {}, QWidget *parent = nullptr);

    // None on the refusal.
    DistrictsBloc *bloc() const { return m_bloc; }
    DistrictList *list() const { return m_list; }
    AppSearchField *searchField() const { return m_search; }
    AppIconButton *addButton() const { return m_add; }
    // The title dialog: empty for a new district, the title of the row for a rename.
    void openTitleDialog(const std::optional<District> &renamed = std::nullopt, int index = -1);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw(const DistrictsState &state);
    void place();

    DistrictsBloc *m_bloc = nullptr;
    OpenFiles m_openFiles;
    QWidget *m_column = nullptr;
    AppSearchField *m_search = nullptr;
    DistrictList *m_list = nullptr;
    AppIconButton *m_add = nullptr;
};

QWidget *buildDistrictsPage(const RouteRequest &request, QWidget *parent);

} // namespace dv

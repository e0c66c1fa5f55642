#include "districts/DistrictsPage.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/dialogs/TextInputDialog.h"
#include "common/icons/IconView.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "districts/DistrictList.h"
#include "repositories/AccessRights.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

DistrictsPage::DistrictsPage(DistrictsServices services, OpenFiles openFiles, QWidget *parent)
    : RecordListPage({kTitle.toString(), AppIcon::mdi(u"map"_s), true, std::move(openFiles)}, parent)
{
    LocalStore &hub = services.hub;
    // The drawer offers the page to managers only, but the route opens by name from
    // anywhere: the page asks itself.
    if (!AccessRights::ofCurrentUser(hub).isManager()) {
        QWidget *inside = column()->parentWidget();
        column()->addStretch(1);
        column()->addWidget(new IconView(AppIcon::mdi(u"lockOutline"_s), 64, PaletteSlot::listIcon, inside), 0,
                            Qt::AlignHCenter);
        column()->addWidget(new AppText(kRefusedText.toString(), {.size = 17, .align = Qt::AlignCenter}, inside));
        column()->addStretch(2);
        return;
    }
    m_bloc = new DistrictsBloc(std::move(services), this);
    // In every trade and in the bin too, drafts aside.
    m_list = new DistrictList(
        [&hub](const std::vector<District> &districts) { return std::make_unique<DistrictFileTally>(hub, districts); });
    addSearchAndList(m_list);

    connect(searchField(), &AppSearchField::changed, this,
            [this](const QString &text) { m_bloc->add(SearchDistrictsEvent{text}); });
    connect(addButton(), &TapArea::tapped, this, [this] { openTitleDialog(); });
    connect(m_list, &DistrictList::counted, this,
            [this](qint64 count, qint64 localId) { m_bloc->add(DistrictFileCountEvent{count, localId}); });
    connect(m_list, &DistrictList::editRequested, this,
            [this](int index, qint64 localId) { m_bloc->add(DistrictActionEvent{index, localId}); });
    connect(m_list, &DistrictList::deleteConfirmed, this,
            [this](int index, qint64 localId) { m_bloc->add(DeleteDistrictEvent{index, localId}); });
    connect(m_list, &DistrictList::mergeChosen, this, [this](const QString &sourceId, const QString &targetId) {
        m_bloc->add(MergeDistrictsEvent{sourceId, targetId});
    });
    connect(m_list, &DistrictList::opened, this,
            [this](const District &district) { showFiles(districtFilesArgs(district)); });
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    m_bloc->add(LoadDistrictsEvent{});
}

void DistrictsPage::draw(const DistrictsState &state)
{
    // A rename request only opens its dialog; the list stays as it is drawn.
    if (state.status == DistrictStatus::edit) {
        if (const auto renamed = state.editing())
            openTitleDialog(renamed, state.editIndex);
        return;
    }
    bindSearch(state.searchController.get());
    m_list->build(state.shownDistricts, state.allDistricts);
}

void DistrictsPage::openTitleDialog(const std::optional<District> &renamed, int index)
{
    if (!m_bloc)
        return;
    QPointer<DistrictsBloc> bloc(m_bloc);
    std::optional<int> row;
    qint64 localId = 0;
    if (renamed) {
        row = index;
        localId = renamed->id;
    }
    auto dialog = std::make_shared<TextInputDialog>(
        kDialogLabel.toString(),
        [bloc, row, localId](const QString &title) {
            if (bloc)
                bloc->add(SaveDistrictEvent{title, row, localId});
        },
        kDialogTitle.toString());
    dialog->icon = HeaderIcon{AppIcon::mdi(u"mapMarkerPlus"_s), 25, PaletteSlot::accent};
    dialog->initialText = renamed ? renamed->title.value_or(QString()) : QString();
    TextInputDialog::show(dialog, this);
}

QWidget *buildDistrictsPage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new DistrictsPage(DistrictsServices::of(*session), {}, parent);
}

} // namespace dv

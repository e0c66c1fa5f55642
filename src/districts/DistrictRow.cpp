/*
 * Shows one district with its actions and turns taps into signals; the row changes no stored data
 * itself. Deleting goes through a confirmation, merging through a confirmation and then a
 * searchable list of targets. The row may be replaced while one of these is open, so their
 * callbacks hold a QPointer and do nothing once it is gone.
 */
#include "districts/DistrictRow.h"

#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"

#include <QtCore/QPointer>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// A stored count of 0 is passed on as no known count, while 7 is passed on as 7. The base reads
// title and count before m_district takes the district over by move, and that order must hold.
DistrictRow::DistrictRow(District district, int index, std::shared_ptr<const std::vector<District>> all,
                         QWidget *parent)
    : CountedRow(AppIcon::mdi(u"mapMarker"_s), district.title.value_or(QString()),
                 district.fileCount == 0 ? std::nullopt : std::optional(district.fileCount), parent)
    , m_district(std::move(district))
    , m_index(index)
    , m_all(std::move(all))
{
    const QColor green(0x2E, 0x7D, 0x32);
    m_edit = actionButton("pencil", green);
    m_merge = actionButton("merge", green);
    m_delete = actionButton("deleteForever", QColor(0xE5, 0x39, 0x35));
    setActions({m_edit, m_merge, m_delete});

    connect(card(), &TapArea::tapped, this, [this] { Q_EMIT opened(m_district); });
    connect(m_edit, &TapArea::tapped, this, [this] {
        toggleActions();
        Q_EMIT editRequested(m_index, m_district.id);
    });
    connect(m_merge, &TapArea::tapped, this, &DistrictRow::confirmMerge);
    connect(m_delete, &TapArea::tapped, this, &DistrictRow::confirmDelete);
}

// Leaves out a district that matches by either id, so the row is not offered as its own target;
// without a list there are no targets.
std::vector<District> DistrictRow::mergeTargets() const
{
    std::vector<District> out;
    if (!m_all)
        return out;
    for (const District &district : *m_all) {
        if (district.id != m_district.id && district.serverId != m_district.serverId)
            out.push_back(district);
    }
    return out;
}

void DistrictRow::confirmDelete()
{
    toggleActions();
    QPointer self(this);
    const int index = m_index;
    const qint64 localId = m_district.id;
    MessageSheet sheet = MessageSheet::confirmation(
        kDeleteMessage.toString(),
        [self, index, localId] {
            if (self)
                Q_EMIT self->deleteConfirmed(index, localId);
        },
        AppGlobals::assetsDirectory() + kDeleteAnimation.toString());
    sheet.title = kConfirmTitle.toString();
    MessageSheetRoute::present(std::move(sheet), this);
}

void DistrictRow::confirmMerge()
{
    toggleActions();
    QPointer self(this);
    MessageSheet sheet = MessageSheet::confirmation(kMergeMessage.toString(), [self] {
        if (self)
            self->chooseMergeTarget();
    });
    sheet.title = kConfirmTitle.toString();
    MessageSheetRoute::present(std::move(sheet), this);
}

// entries and ids are filled in the same order, so a choice at position 2 means ids[2]; skipping a
// district in only one of them would merge into the wrong one.
void DistrictRow::chooseMergeTarget()
{
    const std::vector<District> targets = mergeTargets();
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = kMergeListTitle.toString();
    dialog->icon = HeaderIcon{AppIcon::mdi(u"map"_s), 22};
    QStringList ids;
    for (const District &district : targets) {
        dialog->entries.append(ListDialogItem{.title = district.title.value_or(QString())});
        ids.append(district.serverId.value_or(QString()));
    }
    QPointer self(this);
    const QString sourceId = m_district.serverId.value_or(QString());
    // Entries carry no value of their own, so a choice comes as its position.
    dialog->onSelect = [self, sourceId, ids](int position) {
        if (self && position >= 0 && position < ids.size())
            Q_EMIT self->mergeChosen(sourceId, ids.at(position));
    };
    SearchableListDialog::show(dialog, this);
}

// Files are selected by the local id, unlike merging, which works with server ids.
FileListArgs districtFilesArgs(const District &district)
{
    return recordFileListArgs(u"district_id"_s, district.id, u"فایل های محله "_s + district.title.value_or(QString()));
}

} // namespace dv

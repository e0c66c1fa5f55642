#pragma once

#include "services/files/FileListArgs.h"
#include "store/entities/District.h"
#include "widgets/lists/CountedRow.h"

#include <memory>
#include <vector>

namespace dv {

// One district of the districts page: its icon and title, the number of files that list
// it, and the edit, merge and delete buttons behind the menu button. The row counts its
// files once, unless the district brings a count from an earlier row.
class DistrictRow : public CountedRow {
    Q_OBJECT
public:
    static constexpr QStringView kConfirmTitle = u"آیا مطمئن هستید؟";
    static constexpr QStringView kDeleteMessage = u"بعد از حذف محله ،قادر به برگرداندن آن نخواهید بود!";
    static constexpr QStringView kDeleteAnimation = u"/lottie/anim_delete_district.json";
    static constexpr QStringView kMergeMessage =
        u"در صورت ادامه فایل های این محله به محله جدید منتقل شده و این محله حذف خواهد شد.";
    static constexpr QStringView kMergeListTitle = u"محله مورد نظر را انتخاب نمایید";

    // all: every district of the account, from which the merge list is made.
    DistrictRow(District district, int index, std::shared_ptr<const std::vector<District>> all,
                QWidget *parent = nullptr);

    const District &district() const { return m_district; }
    int index() const { return m_index; }
    AppIconButton *editButton() const { return m_edit; }
    AppIconButton *mergeButton() const { return m_merge; }
    AppIconButton *deleteButton() const { return m_delete; }
    // The districts the merge list offers: all but this one, which it cannot merge into.
    std::vector<District> mergeTargets() const;

Q_SIGNALS:
    void editRequested(int index, qint64 localId);
    void deleteConfirmed(int index, qint64 localId);
    void mergeChosen(const QString &sourceId, const QString &targetId);
    void opened(const District &district);

private:
    void confirmDelete();
    void confirmMerge();
    void chooseMergeTarget();

    District m_district;
    int m_index;
    std::shared_ptr<const std::vector<District>> m_all;
    AppIconButton *m_edit = nullptr;
    AppIconButton *m_merge = nullptr;
    AppIconButton *m_delete = nullptr;
};

// The file list of one district: every trade (archived ones too), the bin's files as well.
FileListArgs districtFilesArgs(const District &district);

} // namespace dv

#pragma once

#include "store/entities/District.h"

#include <QtCore/QList>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class ApiSession;
class AppButton;
class AppDialog;
class AppIconButton;
class AppSearchField;
class AppSpinner;
class LocalStore;
struct TokenPair;

using DistrictCreator = std::function<QCoro::Task<std::optional<District>>(QString title)>;

// Creates a district from the picker through the district service: the title goes as
// typed, and the created district is stored at once. None when the server refused it
// or could not be reached (the API client has told the user). Tokens default to the
// signed-in user's.
DistrictCreator districtCreator(ApiSession &api, LocalStore &hub, std::function<TokenPair()> tokens = {});

// What one opening of the district picker works with. The picker copies the lists; the
// caller hears of the choice only through the callbacks, after the dialog has closed.
struct DistrictMultiPicker {
    std::vector<District> all;
    // Ticks and a "ثبت" button; off, a tap on a row chooses it at once.
    bool multiSelect = false;
    bool canAdd = true;
    std::vector<District> preselected;
    std::function<void(const District &added)> onAdded;
    std::function<void(const std::vector<District> &chosen)> onSubmit;
    // Creates a district on the server; none here leaves the add controls out.
    DistrictCreator create;
};

// Shows the picker in the kit's dialog ("انتخاب محله") and returns it at once.
AppDialog *showDistrictMultiPicker(const std::shared_ptr<DistrictMultiPicker> &picker, QWidget *context);

// The picker's body: the search (or new name) line with the add controls, and the rows.
class DistrictPickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 500;
    static constexpr int kGrowMs = 150;

    explicit DistrictPickerView(std::shared_ptr<DistrictMultiPicker> picker, QWidget *parent = nullptr);

    const std::vector<District> &shown() const { return m_shown; }
    const std::vector<District> &selection() const { return m_selection; }
    bool isSelected(const District &district) const;
    bool isAddMode() const { return m_addMode; }
    bool isSaving() const { return m_saving; }
    AppSearchField *searchField() const { return m_search; }
    AppIconButton *addButton() const { return m_add; }
    AppIconButton *cancelButton() const { return m_cancel; }
    AppButton *submitButton() const { return m_submit; }
    QList<QWidget *> rows() const;

    void filter(const QString &text);
    void toggleSelection(const District &district, bool selected);
    // A tap on the row of a shown district.
    void tapRow(int shown);
    void pressAdd();
    void pressCancel();
    void submit();

private:
    QCoro::Task<> addDistrict();
    void render();
    void close();

    std::shared_ptr<DistrictMultiPicker> m_picker;
    std::vector<District> m_selection;
    std::vector<District> m_shown;
    bool m_addMode = false;
    bool m_saving = false;
    QVariantAnimation m_grow;
    AppSearchField *m_search = nullptr;
    AppIconButton *m_cancel = nullptr;
    AppIconButton *m_add = nullptr;
    AppSpinner *m_spinner = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    AppButton *m_submit = nullptr;
};

} // namespace dv

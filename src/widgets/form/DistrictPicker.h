#pragma once

#include "store/entities/District.h"
#include "widgets/form/AddablePickerView.h"

#include <QtCore/QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class AppButton;
class AppDialog;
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
class DistrictPickerView : public AddablePickerView {
    Q_OBJECT
public:
    explicit DistrictPickerView(std::shared_ptr<DistrictMultiPicker> picker, QWidget *parent = nullptr);

    const std::vector<District> &shown() const { return m_shown; }
    const std::vector<District> &selection() const { return m_selection; }
    bool isSelected(const District &district) const;
    bool isSaving() const { return isBusy(); }
    AppButton *submitButton() const { return m_submit; }
    QList<QWidget *> rows() const { return rowWidgets(); }

    void filter(const QString &text);
    void toggleSelection(const District &district, bool selected);
    // A tap on the row of a shown district.
    void tapRow(int shown);
    void submit();

private:
    QCoro::Task<> addTypedName() override;
    void render() override;

    std::shared_ptr<DistrictMultiPicker> m_picker;
    std::vector<District> m_selection;
    std::vector<District> m_shown;
    AppButton *m_submit = nullptr;
};

} // namespace dv

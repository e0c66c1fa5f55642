#pragma once

#include "common/controls/TapArea.h"
#include "widgets/form/FormCardFrame.h"
#include "filter/FilterBloc.h"

#include <QtCore/QPointer>
#include <QtCore/QList>

#include <functional>
#include <memory>

namespace dv {

class AppButton;
class AppDialog;
class AppIconButton;
class AppText;
class AppTextField;
class DatePickerSheet;
class FormStepper;
class FormToggleChip;
struct DistrictMultiPicker;

// The rows of the filter page. Each is built from the state it is given and reports the
// user's changes to the filter's state holder as events; none keeps criteria of its own.

// Whether the criterion of the key, as the arguments gave it, is locked (is_default).
bool isDefaultCriterion(const std::vector<FilterCriterion> &loaded, const QString &key);
// Four chips a row for exactly four toggles of at most 12 characters and 29 together;
// otherwise three.
int filterChipsPerRow(const FormCard &card);
// The moment of a picked day for one end of a range: 00:00:00 local time of that day for
// the lower end, 23:59:59 for the upper, the picked moment's milliseconds kept.
qint64 dayBoundMillis(qint64 picked, bool lower);

// The trade or the property row: a rounded card with its text centred and a chevron.
class FilterPickerRow : public TapArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;

    explicit FilterPickerRow(const QString &text, QWidget *parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppText *m_text;
};

// The two bounds of one form input: "از" and "تا", with a day picker for dates and a
// year picker for the build year. Typing or picking sends RangeValueChanged.
class FilterRangeField : public FormCardFrame {
    Q_OBJECT
public:
    FilterRangeField(QPointer<FilterBloc> bloc, FormInput input, const FilterState &state, QWidget *parent = nullptr);

    // Shows the bounds the state holds (the page redrew).
    void fill(const FilterState &state);

    const FormInput &input() const { return m_input; }
    bool isLocked() const { return m_locked; }
    bool isDate() const;
    bool isYear() const;
    QString title() const;
    AppTextField *lowerField() const { return m_lower; }
    AppTextField *upperField() const { return m_upper; }
    // The picker a tap on the bound opens: none for a plain field or a locked one.
    DatePickerSheet *openPicker(bool lower);

private:
    AppTextField *makeField(bool lower, QWidget *parent);
    void typed(bool lower, const QString &text);
    void send(bool lower, const QString &value);

    QPointer<FilterBloc> m_bloc;
    FormInput m_input;
    bool m_locked = false;
    AppText *m_title = nullptr;
    AppTextField *m_lower = nullptr;
    AppTextField *m_upper = nullptr;
};

// The chosen districts as closable tiles and the button that opens the district picker.
class FilterDistrictField : public FormCardFrame {
    Q_OBJECT
public:
    static constexpr int kTileWidth = 200;
    static constexpr int kTileHeight = 40;
    static constexpr int kTileGap = 10;

    // create: makes a district on the server for the picker's add controls; none leaves them out.
    FilterDistrictField(QPointer<FilterBloc> bloc, const FilterState &state,
                        std::function<QCoro::Task<std::optional<District>>(QString title)> create,
                        QWidget *parent = nullptr);

    QList<QWidget *> tiles() const { return m_tiles; }
    QList<AppIconButton *> closeButtons() const { return m_closes; }
    AppButton *chooseButton() const { return m_choose; }
    // Opens the picker over all districts with the current choice.
    AppDialog *openPicker();
    // What the picker works with when it opens now.
    std::shared_ptr<DistrictMultiPicker> pickerFor(const FilterState &state) const;

private:
    QPointer<FilterBloc> m_bloc;
    std::function<QCoro::Task<std::optional<District>>(QString title)> m_create;
    QList<QWidget *> m_tiles;
    QList<AppIconButton *> m_closes;
    AppButton *m_choose = nullptr;
};

// One form card as its title, its toggles as chips in rows and its stepper.
class FilterCardSection : public FormCardFrame {
    Q_OBJECT
public:
    FilterCardSection(QPointer<FilterBloc> bloc, FormCard card, const FilterState &state, QWidget *parent = nullptr);

    // Whether a criterion selects the toggle, and whether a loaded default one locks it.
    static bool isSelected(const std::vector<FilterCriterion> &criteria, const FormToggle &toggle);
    static bool isLocked(const std::vector<FilterCriterion> &loaded, const FormToggle &toggle);

    const FormCard &card() const { return m_card; }
    QString title() const;
    QList<QList<FormToggleChip *>> chipRows() const { return m_rows; }
    FormStepper *stepper() const { return m_stepper; }

private:
    QPointer<FilterBloc> m_bloc;
    FormCard m_card;
    AppText *m_title = nullptr;
    QList<QList<FormToggleChip *>> m_rows;
    FormStepper *m_stepper = nullptr;
};

// The card of the account's hashtags as toggles of the group "hashtag_id".
FormCard hashtagCard(const std::vector<Hashtag> &hashtags);

} // namespace dv

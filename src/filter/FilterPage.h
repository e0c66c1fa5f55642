#pragma once

#include "common/routing/PendingRouteResult.h"
#include "filter/FilterBloc.h"
#include "filter/FilterPageFrame.h"

#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

namespace dv {

class AppDialog;
class FilterCardSection;
class FilterDistrictField;
class FilterLabelSelector;
class FilterPickerRow;
class FilterRangeField;
struct RouteRequest;

// The filter page (route "filter", the JSON text of a FilterArgs under "query"): the
// trade and property rows, the range fields of the pair's first form card with the
// date row, the districts, the further cards as chips, the hashtags and the label, and
// the two buttons that reset the criteria or save them. Saving hands the criteria back
// to the opener in return mode, else counts the files they find and opens that list.
class FilterPage : public FilterPageFrame {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 65;
    static constexpr QStringView kTitle = u"انتخاب فیلتر";
    static constexpr QStringView kBusyText = u"در حال جستجو بین فایلها";

    // Takes the result slot's callback as it is made, so that no later page hears it.
    FilterPage(ApiSession &api, LocalStore &hub, const QString &query, QWidget *parent = nullptr);

    FilterBloc &bloc() const { return *m_bloc; }

    // The rows now shown; none (or empty) when absent.
    FilterPickerRow *tradeRow() const;
    FilterPickerRow *propertyRow() const;
    QList<FilterRangeField *> rangeFields() const { return m_ranges; }
    FilterDistrictField *districtField() const;
    QList<FilterCardSection *> cardSections() const { return m_cards; }
    FilterLabelSelector *labelRow() const;
    QWidget *bottomBar() const { return bar(); }
    AppButton *resetButton() const { return firstButton(); }
    AppButton *saveButton() const { return secondButton(); }
    // The busy dialog while a save runs.
    AppDialog *busyDialog() const;

    // The pickers of the trade and the property type; none when the page is not shown
    // (or no card offers property types).
    AppDialog *pickTrade();
    AppDialog *pickProperty();
    // "ذخیره فیلترها".
    QCoro::Task<> save();

private:
    void draw(const FilterState &state);
    void rebuild(const FilterState &state);
    void clearRows();
    void closeBusy();

    ApiSession &m_api;
    LocalStore &m_hub;
    std::optional<PendingRouteResult> m_opener;
    FilterBloc *m_bloc = nullptr;
    QPointer<FilterPickerRow> m_tradeRow;
    QPointer<FilterPickerRow> m_propertyRow;
    QList<FilterRangeField *> m_ranges;
    QPointer<FilterDistrictField> m_districts;
    QList<FilterCardSection *> m_cards;
    QPointer<FilterLabelSelector> m_label;
    QPointer<AppDialog> m_busy;
    bool m_saving = false;
};

QWidget *buildFilterPage(const RouteRequest &request, QWidget *parent);

} // namespace dv

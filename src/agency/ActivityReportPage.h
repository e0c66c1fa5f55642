/*
 * Declares the page widget that shows the bloc's report and gives read access to what is on
 * screen. The text getters and tableRows read the widgets, not the bloc's state, so they change
 * only once draw has handled a normal state. The two dialog getters give what draw last opened,
 * and null before that.
 */
#pragma once

#include "agency/ActivityReportBloc.h"
#include "common/pickers/DatePickerSheet.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QGridLayout;
class QVBoxLayout;

namespace dv {

class ApiSession;
class AppText;
class PageFrame;
class SearchableListDialog;
class TapArea;
struct RouteRequest;

// The activity report page (route report): the date filter with its quick ranges, the two
// totals, and the table by property type.
class ActivityReportPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kDateHeading = u"فیلتر تاریخ";
    static constexpr QStringView kStartLabel = u"تاریخ شروع";
    static constexpr QStringView kEndLabel = u"تاریخ پایان";
    static constexpr QStringView kTotalsHeading = u"گزارش کلی فایل ها";
    static constexpr QStringView kRegisteredLabel = u"فایل های ثبت شده";
    static constexpr QStringView kArchivedLabel = u"فایل های بایگانی شده";
    static constexpr QStringView kRegisteredTableHeading = u"گزارش فایل های ثبت شده به تفکیک نوع ملک";
    static constexpr QStringView kArchivedTableHeading = u"گزارش فایل های بایگانی به تفکیک نوع ملک";
    static constexpr QStringView kQuickTitle = u"انتخاب سریع";
    static constexpr QStringView kPickerTitle = u"انتخاب تاریخ";
    // Shared by the header row and the data rows, in pixels.
    static constexpr int kRowHeight = 40;

    // query goes to the bloc as it is, in the first event. session and hub are held by reference
    // for the page's whole life.
    ActivityReportPage(ApiSession &session, LocalStore &hub, const QString &query, ActivityReportBloc::Clock clock = {},
                       QWidget *parent = nullptr);

    // Valid from the end of the constructor on, as the page creates and owns the bloc.
    ActivityReportBloc &bloc() const { return *m_bloc; }
    QString title() const;
    TapArea *quickButton() const { return m_quick; }
    QString quickButtonText() const;
    TapArea *startField() const { return m_startField; }
    TapArea *endField() const { return m_endField; }
    QString startText() const;
    QString endText() const;
    TapArea *registeredTile() const { return m_registered; }
    TapArea *archivedTile() const { return m_archived; }
    QString registeredText() const;
    QString archivedText() const;
    QString tableHeading() const;
    // The table's rows as shown: title, listings, requests.
    QList<QStringList> tableRows() const;
    // What the last quick or date status opened.
    const std::shared_ptr<SearchableListDialog> &quickList() const { return m_quickList; }
    DatePickerSheet *datePicker() const { return m_picker.data(); }
    // What a total's tile does.
    void openTotal(int kind);

private:
    // Runs once at the end of construction and then on each change the bloc signals. It may open a
    // dialog instead of drawing.
    void draw(const ActivityReportState &state);
    void openQuickList();
    void openPicker(bool start);

    ActivityReportBloc *m_bloc = nullptr;
    PageFrame *m_frame = nullptr;
    TapArea *m_quick = nullptr;
    AppText *m_quickText = nullptr;
    TapArea *m_startField = nullptr;
    TapArea *m_endField = nullptr;
    AppText *m_startText = nullptr;
    AppText *m_endText = nullptr;
    TapArea *m_registered = nullptr;
    TapArea *m_archived = nullptr;
    AppText *m_registeredNumber = nullptr;
    AppText *m_archivedNumber = nullptr;
    AppText *m_tableHeading = nullptr;
    QWidget *m_table = nullptr;
    // Holds the header, the rows and the lines between them; emptied and refilled at each normal
    // state.
    QVBoxLayout *m_tableRows = nullptr;
    // Kept after a choice is made, until the next opening replaces it.
    std::shared_ptr<SearchableListDialog> m_quickList;
    // Turns null by itself when the sheet is destroyed, so datePicker never returns a dangling
    // pointer.
    QPointer<DatePickerSheet> m_picker;
};

QWidget *buildActivityReportPage(const RouteRequest &request, QWidget *parent);

} // namespace dv

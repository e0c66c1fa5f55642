#pragma once

#include "common/controls/TapArea.h"
#include "common/icons/AppIcon.h"
#include "notes/NotesTasksBloc.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <array>

class QScrollArea;

namespace dv {

class AppButton;
class AppIconButton;
class AppSearchField;
class IconView;
class NotesBoard;
class PageFrame;
class SegmentedTabBar;
class SessionManager;
struct RouteRequest;

// One tab row of the wide layout: its icon, label and count in a round badge.
class NotesTabRow : public TapArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 80;
    NotesTabRow(const AppIcon &icon, const QString &label, bool alertBadge, QWidget *parent = nullptr);
    void show(qint64 count, bool selected);
    QString label() const { return m_label; }
    qint64 count() const { return m_count; }
    bool isSelected() const { return m_selected; }
    // Red while the count is above 0, on the rows that warn (today's notes, open tasks).
    QColor badgeColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    QString m_label;
    bool m_alert;
    qint64 m_count = 0;
    bool m_selected = false;
};

// The notes page (route "notes"): four tabs of today's notes, all notes, open and done
// tasks with their counts, a search box, list or grid, and the buttons of the forms. From
// 900 wide the tabs stand in a side column; narrower, two segmented bars head one list.
class NotesTasksPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;

    NotesTasksPage(SessionManager &session, QWidget *parent = nullptr, NotesClock clock = &currentMillis);

    NotesTasksBloc &bloc() const { return *m_bloc; }
    bool isWide() const { return m_wide; }
    const std::array<NotesTabRow *, 4> &tabRows() const { return m_rows; }
    QWidget *marker() const { return m_marker; }
    AppSearchField *searchField() const;
    AppIconButton *viewButton() const { return m_view; }
    AppButton *newNoteButton() const { return m_newNote; }
    AppButton *newTaskButton() const { return m_newTask; }
    AppIconButton *plusButton() const { return m_plus; }
    SegmentedTabBar *mainBar() const { return m_mainBar; }
    SegmentedTabBar *subBar() const { return m_subBar; }
    NotesBoard *board() const { return m_board; }
    QScrollArea *scroll() const { return m_scroll; }
    // The grid's columns for a page width: 4 above 1500, 3 above 1000, else 2.
    static int gridColumns(int width);

    void openNewNote();
    void openNewTask();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw(const NotesTasksState &state);
    void place();
    void arrangeBoard();
    void fadeFrom(const QPixmap &before);

    NotesTasksBloc *m_bloc = nullptr;
    PageFrame *m_frame = nullptr;
    QWidget *m_body = nullptr;
    bool m_wide = true;
    std::array<NotesTabRow *, 4> m_rows{};
    QWidget *m_marker = nullptr;
    QVariantAnimation m_slide;
    double m_markerTop = NotesTabRow::kHeight;
    AppSearchField *m_wideSearch = nullptr;
    AppIconButton *m_view = nullptr;
    AppButton *m_newNote = nullptr;
    AppButton *m_newTask = nullptr;
    QScrollArea *m_scroll = nullptr;
    NotesBoard *m_board = nullptr;
    QWidget *m_narrowHead = nullptr;
    SegmentedTabBar *m_mainBar = nullptr;
    SegmentedTabBar *m_subBar = nullptr;
    AppSearchField *m_narrowSearch = nullptr;
    AppIconButton *m_plus = nullptr;
    QPointer<QWidget> m_fade; // deletes itself when its fade ends
    int m_listKey = -1;
    int m_tabShown = -1;
    int m_boardColumns = 0;
    int m_boardMargin = 0;
};

QWidget *buildNotesPage(const RouteRequest &request, QWidget *parent);

} // namespace dv

#pragma once

#include "common/dialogs/AppDialog.h"
#include "notes/NoteFormFrame.h"
#include "notes/TaskFormBloc.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollArea;

namespace dv {

class AppButton;
class AppDialog;
class AppText;
class CheckListDialog;
class SessionManager;
class TapArea;
struct RouteRequest;

// One assignee of the task form: a rounded chip in the task's colour with a close badge
// and the agent's name.
class AssigneeChip : public QWidget {
    Q_OBJECT
public:
    AssigneeChip(const User &agent, const QColor &taskColor, QWidget *parent = nullptr);
    const User &agent() const { return m_agent; }
    TapArea *closeBadge() const { return m_close; }
    QColor textColor() const { return m_text; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void removeTapped();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    User m_agent;
    QColor m_fill;
    QColor m_text;
    TapArea *m_close;
};

// The agents of the task, 120 high and scrolling sideways, their chips in three rows.
class AssigneeBand : public QWidget {
    Q_OBJECT
public:
    explicit AssigneeBand(QWidget *parent = nullptr);
    void show(const std::vector<User> &assignees, const QColor &taskColor);
    QList<AssigneeChip *> chips() const;

Q_SIGNALS:
    void removeTapped(const User &agent);

private:
    QScrollArea *m_scroll;
    QWidget *m_strip;
};

// The agents picker of the task form: every agent of the agency, those of the band ticked,
// with the select-all row; the ticked agents go to chosen in the agents' order.
std::shared_ptr<CheckListDialog> assigneePicker(const TaskFormState &state,
                                                std::function<void(std::vector<User>)> chosen);

// The task form (route "task_create", query: TaskFormArgs as JSON): title, body, colour
// and the agents; "انتخاب مشاور" and "ثبت" for managers on an open task only.
class TaskFormPage : public NoteFormFrame {
    Q_OBJECT
public:
    TaskFormPage(SessionManager &session, const QString &argument, QWidget *parent = nullptr);

    TaskFormBloc &bloc() const { return *m_bloc; }
    AssigneeBand *band() const { return m_band; }
    AppButton *pickButton() const { return m_pick; }
    // The agents picker while it is open, else none.
    AppDialog *picker() const { return m_picker; }

private:
    void draw(const TaskFormState &state);

    TaskFormBloc *m_bloc = nullptr;
    AssigneeBand *m_band = nullptr;
    AppButton *m_pick = nullptr;
    QPointer<AppDialog> m_picker;
};

QWidget *buildTaskFormPage(const RouteRequest &request, QWidget *parent);

} // namespace dv

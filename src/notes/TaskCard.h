#pragma once

#include "notes/CardPieces.h"
#include "notes/FileCodeText.h"
#include "repositories/AccessRights.h"
#include "store/entities/Task.h"
#include "store/entities/User.h"

#include "common/clock/KitTimer.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

namespace dv {

class AppDialog;
class AppIconButton;
class MessageSheetRoute;
class ModalRoute;
class NotesTasksBloc;
class TapArea;

// One task of the notes page, in its own colour: the title with the menu (open) or the
// picture of who completed it (done), the body with its file codes as links, the pictures
// of the first four assignees, the creation pill and, once done, the completion pill.
// Every action ends in an event to the page's holder.
class TaskCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownPictures = 4;
    static constexpr int kMenuWidth = 170;
    static constexpr int kMenuEntryHeight = 48;

    enum class MenuEntry { edit, remove, done };

    TaskCard(const Task &task, std::optional<AccessRights> rights, NotesTasksBloc *bloc, QWidget *parent = nullptr);

    const Task &task() const { return m_task; }
    void setTask(const Task &task, std::optional<AccessRights> rights);
    CardColors colors() const { return CardColors::of(m_task.color); }
    QString bodyText() const { return m_body.text(); }
    // The assignees whose pictures the card shows, in order.
    const std::vector<User> &shownAssignees() const { return m_shown; }
    const std::vector<User> &assignees() const { return m_assignees; }
    QString creationText() const { return cardDateText(m_task.create); }
    QString completionText() const { return cardDateText(m_task.endDate); }

    // The menu's entries for the card's rights: edit and delete for managers, then done.
    QList<MenuEntry> menuEntries() const;
    static QString labelOf(MenuEntry entry);
    AppIconButton *menuButton() const { return m_menuButton; }
    TapArea *completerButton() const { return m_completer; }
    TapArea *peopleButton() const { return m_people; }

    // What the gestures and the menu do.
    ModalRoute *openMenu();
    void choose(MenuEntry entry);
    void openEditor();
    // A long press or right click: only on a done task, and only for a manager, the
    // delete question; none otherwise.
    MessageSheetRoute *longPress();
    MessageSheetRoute *confirmDelete();
    AppDialog *openCompletion();
    AppDialog *showAssignees();
    AppDialog *showCompleter();
    QString linkAt(const QPoint &point) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The card's own drawing, without its child widgets, at the painter's origin.
    void paintFace(QPainter &painter) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void rebuild();
    void placeChildren();
    bool isManager() const { return m_rights && m_rights->isManager(); }
    double contentWidth(int width) const { return std::max(1, width - 20); }
    double headerWidth(int width) const;
    double headerHeight(int width) const;

    Task m_task;
    std::optional<AccessRights> m_rights;
    QPointer<NotesTasksBloc> m_bloc;
    std::vector<User> m_assignees;
    std::vector<User> m_shown;
    std::optional<User> m_completedBy;
    mutable CardParagraph m_title;
    mutable CardParagraph m_body;
    AppIconButton *m_menuButton = nullptr;
    TapArea *m_completer = nullptr;
    TapArea *m_people = nullptr;
    KitTimer m_hold;
    bool m_held = false;
};

} // namespace dv

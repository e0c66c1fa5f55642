#pragma once

#include "files/outputs/ColleaguesBloc.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class AppButton;
class ColleagueAddDialog;
class AppSearchField;
class KitTimer;
class LabeledCheckbox;
class SessionManager;
struct RouteRequest;

// One colleague of the list: picture, name and mobile. A tap flips the colleague's
// selection (the row is tinted while selected); a long press or a right click asks
// whether to remove the colleague and, on yes, calls onRemove.
class SendToColleaguesItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    static constexpr QStringView kRemoveTitle = u"حذف مخاطب";
    static constexpr QStringView kRemoveMessage = u"آیا از حذف این مخاطب اطمینان دارید؟";

    SendToColleaguesItem(ColleagueRef colleague, std::function<void(const User &)> onRemove,
                         QWidget *parent = nullptr);

    const ColleagueRef &colleague() const { return m_colleague; }
    bool isSelected() const { return m_selected; }
    // Takes the colleague's flag again (the list drew anew, "select all" changed it).
    void takeSelection();
    // What a tap does: the flag flips on the row and on the colleague.
    void toggle();
    // The removal question.
    void askRemoval();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ColleagueRef m_colleague;
    std::function<void(const User &)> m_onRemove;
    KitTimer *m_pressTimer = nullptr;
    bool m_longPressed = false;
    bool m_selected = false;
};

// The send-to-colleagues page (route friend): the agent picks colleagues, and "ارسال"
// hands their server ids to the callback the opener left in the result slot, then the
// page closes. The page itself sends nothing.
class SendToColleaguesPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 700;
    static constexpr QStringView kTitle = u"ارسال به …";
    static constexpr QStringView kAddLabel = u"افزودن مخاطبین";
    static constexpr QStringView kSearchHint = u"جستجو";
    static constexpr QStringView kSelectAllLabel = u"انتخاب همه";
    static constexpr QStringView kSendLabel = u"ارسال";
    static constexpr QStringView kAddConfirmLabel = u"افزودن";

    // The page takes the result slot's callback as it is made, so that no later page
    // hears it.
    SendToColleaguesPage(ColleaguesRepository colleagues, const QString &query, QWidget *parent = nullptr);

    ColleaguesBloc &bloc() const { return *m_bloc; }
    QList<SendToColleaguesItem *> rows() const;
    AppSearchField *searchField() const { return m_search; }
    LabeledCheckbox *selectAllBox() const { return m_selectAll; }
    AppButton *addButton() const { return m_add; }
    AppButton *sendButton() const { return m_send; }
    // The search dialog of "افزودن مخاطبین", shown over the page.
    std::shared_ptr<ColleagueAddDialog> openAddDialog();

private:
    void draw(const ColleaguesState &state);

    ColleaguesRepository m_colleagues;
    ColleaguesBloc *m_bloc = nullptr;
    QWidget *m_column = nullptr;
    AppButton *m_add = nullptr;
    AppSearchField *m_search = nullptr;
    LabeledCheckbox *m_selectAll = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    AppButton *m_send = nullptr;
    TextController *m_boundController = nullptr;
};

QWidget *buildSendToColleaguesPage(const RouteRequest &request, QWidget *parent);

} // namespace dv

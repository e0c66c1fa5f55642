#pragma once

#include "agency/AgentFormArgs.h"
#include "agency/MyAgencyBloc.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <boost/json/object.hpp>

#include <memory>

class QStackedLayout;

namespace dv {

class AgencyScrollList;
class AppButton;
class AppSearchField;
class AppText;
class ColleagueAddDialog;
class IconView;
class TapArea;
class TextController;
struct RouteRequest;
class SearchableListDialog;

// One member of the table: a bar in the colour of its status, its picture, its name and
// the label of its type; an inactive member is drawn in the quieter text colour.
class AgencyMemberRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    static constexpr int kBarWidth = 6;
    static constexpr int kPictureSize = 44;

    explicit AgencyMemberRow(const User &member, QWidget *parent = nullptr);
    const User &member() const { return m_member; }
    bool isActive() const { return m_member.status == 1; }
    QString nameText() const;
    QString typeText() const;
    QColor barColor() const;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    User m_member;
    AppText *m_name = nullptr;
    AppText *m_type = nullptr;
};

// The page "بنگاه من" (route my_agency): the agency's members with the new-member button,
// the search, the sortable header and a menu per member. Only a manager or a
// vice-manager gets the table; anybody else reads the refusal.
class MyAgencyPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"بنگاه من";
    static constexpr QStringView kNewAgentLabel = u"کاربر جدید";
    static constexpr QStringView kSearchHint = u"جستجو";
    static constexpr QStringView kNameColumn = u"نام کاربر";
    static constexpr QStringView kTypeColumn = u"نوع کاربر";
    static constexpr QStringView kAddConfirmLabel = u"اضافه به بنگاه";
    static constexpr QStringView kRemoveTitle = u"حذف کاربر";
    static constexpr QStringView kRemoveMessage = u"پس از حذف، فایل های این کاربر به مدیر اختصاص پیدا می کند!";
    static constexpr QStringView kFilesTitlePrefix = u"فایل های ";

    // The member menu, in its order.
    enum MenuEntry { toggleStatus, edit, report, files, devices, binderAccess, wardrobeAccess, remove };

    MyAgencyPage(AgencyRepository agency, PageEventRegistry &events, QWidget *parent = nullptr);

    MyAgencyBloc &bloc() const { return *m_bloc; }
    AppButton *newAgentButton() const { return m_newAgent; }
    AppSearchField *searchField() const { return m_search; }
    TapArea *nameColumn() const { return m_nameColumn; }
    TapArea *typeColumn() const { return m_typeColumn; }
    // The arrow of a column: "arrowUp", "arrowDown", or empty while it is not the sort.
    QString nameArrow() const { return m_nameArrowName; }
    QString typeArrow() const { return m_typeArrowName; }
    QList<AgencyMemberRow *> rows() const;
    // The refusal shown to anybody but a manager.
    AppText *refusal() const { return m_refusal; }

    // What the last newAgent and contextMenu opened.
    const std::shared_ptr<ColleagueAddDialog> &addDialog() const { return m_addDialog; }
    const std::shared_ptr<SearchableListDialog> &memberMenu() const { return m_menu; }
    // What a menu entry does for the selected member.
    void runMenuEntry(MenuEntry entry);
    // The member's files, as the file list takes them.
    static boost::json::object memberFilesArgs(const User &member);

private:
    void draw(const MyAgencyState &state);
    void openAddDialog(const MyAgencyState &state);
    void openMemberMenu(const MyAgencyState &state);
    void openAgentForm(const AgentFormArgs &args);
    void openBinderAccess();
    void openWardrobeAccess();
    void askRemoval();
    void setArrow(IconView *arrow, QString &name, int sortKey, int ascending, int descending);

    MyAgencyBloc *m_bloc = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_table = nullptr;
    AppText *m_refusal = nullptr;
    AppButton *m_newAgent = nullptr;
    AppSearchField *m_search = nullptr;
    TapArea *m_nameColumn = nullptr;
    TapArea *m_typeColumn = nullptr;
    IconView *m_nameArrow = nullptr;
    IconView *m_typeArrow = nullptr;
    QString m_nameArrowName;
    QString m_typeArrowName;
    AgencyScrollList *m_list = nullptr;
    TextController *m_boundController = nullptr;
    std::shared_ptr<ColleagueAddDialog> m_addDialog;
    std::shared_ptr<SearchableListDialog> m_menu;
};

QWidget *buildMyAgencyPage(const RouteRequest &request, QWidget *parent);

} // namespace dv

#pragma once

#include "agency/AgencyUserFormBloc.h"
#include "shell/RouteNavigator.h"

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace dv {

class AgencyScrollList;
class AppButton;
class AppSearchField;
class AppSwitch;
class AppText;
class LabeledCheckbox;
class PageFrame;
struct RouteRequest;

// The three member types side by side; the chosen one carries a highlight that slides to
// a new choice in 150 ms. Without a choice (an unknown type) no segment is marked.
class AgentTypeSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 150;
    static const std::vector<AgentType> &types();

    explicit AgentTypeSelector(QWidget *parent = nullptr);
    // The owner's value; the highlight slides there and nothing is reported.
    void setType(AgentType type);
    int chosenIndex() const { return m_chosen; }
    double highlightOffset() const { return m_offset; }
    // What a tap on the segment does.
    void tapSegment(int index);
    QRectF segmentRect(int index) const;
    QSize sizeHint() const override { return QSize(360, 46); }

Q_SIGNALS:
    void chosen(AgentType type);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_chosen = 0;
    double m_offset = 0;
    QVariantAnimation m_slide;
};

// Pages laid side by side, one shown; only the owner moves it, sliding over 400 ms.
class FormPager : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 400;

    explicit FormPager(QWidget *parent = nullptr);
    void addPage(QWidget *page);
    void slideTo(int page);
    int currentPage() const { return m_target; }
    // The shown position, from 0 to the last page; fractional while sliding.
    double position() const { return m_position; }
    QWidget *page(int index) const { return m_pages.value(index); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QList<QWidget *> m_pages;
    int m_target = 0;
    double m_position = 0;
    QVariantAnimation m_slide;
};

// The agency user form (route agent): a new member in three pages (type and rights,
// binders, wardrobes), or one page to edit a member's type and rights.
class AgencyUserFormPage : public QWidget, public PageWillPop {
    Q_OBJECT
public:
    static constexpr QStringView kCreateTitle = u"ایجاد کاربر جدید";
    static constexpr QStringView kEditTitle = u"ویرایش کاربر";
    static constexpr QStringView kTypeHeading = u"نوع کاربر";
    static constexpr QStringView kAccessHeading = u"تعیین سطح دسترسی";
    static constexpr QStringView kBindersHeading = u"دسترسی دراونل ها";
    static constexpr QStringView kWardrobesHeading = u"دسترسی کمدها";
    static constexpr QStringView kSearchHint = u"جستجو";
    static constexpr QStringView kSelectAllLabel = u"انتخاب همه";
    static constexpr QStringView kSubmitLabel = u"ثبت";
    static constexpr QStringView kNextLabel = u"ادامه";

    // The page takes the result slot's callback as it is made, so that no later page hears it.
    AgencyUserFormPage(AgencyRepository agency, const QString &query, QWidget *parent = nullptr);

    AgencyUserFormBloc &bloc() const { return *m_bloc; }
    AgentTypeSelector *typeSelector() const { return m_type; }
    // The switch of a right, in the form's order.
    AppSwitch *switchOf(AgentAccess right) const;
    AppButton *bottomButton() const { return m_bottom; }
    FormPager *pager() const { return m_pager; }
    AppSearchField *searchField(int page) const;
    LabeledCheckbox *selectAllBox(int page) const;
    QList<LabeledCheckbox *> entryBoxes(int page) const;
    // The compact header of pages 1 and 2 and its back arrow.
    QWidget *compactHeader() const { return m_compactHeader; }
    QWidget *largeHeader() const { return m_largeHeader; }
    QWidget *backArrow() const { return m_back; }
    QString title() const;
    AppText *refusal() const { return m_refusal; }

    // What the bottom button does.
    void pressBottomButton();
    QCoro::Task<bool> willPop() override;

private:
    QWidget *buildHeader(const AgentFormArgs &args, bool compact);
    QWidget *buildRightsPage();
    QWidget *buildListPage(int page);
    void draw(const AgentFormState &state);
    void drawList(int page, const std::vector<AccessEntryRef> &shown, bool allSelected);

    AgencyUserFormBloc *m_bloc = nullptr;
    PageFrame *m_frame = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_form = nullptr;
    AppText *m_refusal = nullptr;
    QWidget *m_largeHeader = nullptr;
    QWidget *m_compactHeader = nullptr;
    QWidget *m_back = nullptr;
    FormPager *m_pager = nullptr;
    AgentTypeSelector *m_type = nullptr;
    std::vector<std::pair<AgentAccess, AppSwitch *>> m_switches;
    AppSearchField *m_search[2] = {nullptr, nullptr};
    LabeledCheckbox *m_selectAll[2] = {nullptr, nullptr};
    AgencyScrollList *m_lists[2] = {nullptr, nullptr};
    AppButton *m_bottom = nullptr;
    bool m_editing = false;
};

QWidget *buildAgencyUserFormPage(const RouteRequest &request, QWidget *parent);

} // namespace dv

#pragma once

#include "binders/ShelvesBloc.h"
#include "shell/RouteNavigator.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace dv {

class AppButton;
class AppSearchField;
class AppText;
class LabeledCheckbox;
class LabeledTextField;
class PageHeaderBar;
class WardrobeDesignCarousel;
struct RouteRequest;

// The asset name (for loadAssetImage) of a design's door preview, as the form's carousel
// shows it: "shelves/img_shelves0<d>_door_preview" for 0 to 6, the "_door2_preview" of
// the design's picture for 7 to 13.
QString shelfDoorPreviewAsset(qint64 design);
// The size of a design page for its distance k from the chosen design: 1, 0.85, 0.75,
// then 0.65 for 3 and more.
double wardrobeDesignPageScale(qint64 distance);

// The seven sign colours in a row 70 high; the chosen one carries a ring.
class WardrobeColorRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;
    explicit WardrobeColorRow(QWidget *parent = nullptr);
    void setChosen(qint64 number);
    qint64 chosen() const { return m_chosen; }
    // The circle of a colour number 1 to 7, as laid out now.
    QRectF circleOf(qint64 number) const;
    QSize sizeHint() const override { return QSize(7 * 50, kHeight); }

Q_SIGNALS:
    void picked(qint64 number);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qint64 m_chosen = 3;
};

// One page of the design carousel: the sign in the chosen colour above the door preview
// of its design (1 : 5), scaled by its distance from the chosen design. Missing pictures
// are drawn in the sign's and the design's colours.
class WardrobeDesignPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResizeMs = 250;
    WardrobeDesignPage(qint64 design, qint64 chosenDesign, qint64 color, QWidget *parent = nullptr);
    void show(qint64 chosenDesign, qint64 color);
    qint64 design() const { return m_design; }
    double targetScale() const { return m_target; }
    double shownScale() const { return m_scale; }
    // The box drawn now: scale × 400 wide, scale × 0.6 × the screen height high.
    QSizeF boxSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadPictures();

    qint64 m_design;
    qint64 m_color;
    double m_target = 1;
    double m_scale = 1;
    QVariantAnimation m_resize;
    QPixmap m_sign;
    QPixmap m_door;
    QString m_signName;
};

// The form's first part, shared by both forms: the name, the sign colour and the design.
class WardrobeNameStep : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kFirstText = u"برای شروع ابتدا یک کمد بسازید.";
    static constexpr QStringView kNameLabel = u"نام کمد";
    static constexpr QStringView kColorCaption = u"رنگ تابلو";
    WardrobeNameStep(ShelvesBloc &bloc, QWidget *parent = nullptr);
    void draw(const ShelvesState &state);
    LabeledTextField *nameField() const { return m_name; }
    WardrobeColorRow *colorRow() const { return m_colors; }
    WardrobeDesignCarousel *carousel() const { return m_carousel; }
    AppText *firstText() const { return m_first; }
    std::vector<WardrobeDesignPage *> designPages() const { return m_pages; }

private:
    QPointer<ShelvesBloc> m_bloc;
    AppText *m_first = nullptr;
    LabeledTextField *m_name = nullptr;
    WardrobeColorRow *m_colors = nullptr;
    WardrobeDesignCarousel *m_carousel = nullptr;
    std::vector<WardrobeDesignPage *> m_pages;
    TextController *m_boundName = nullptr;
};

// The second step of a new wardrobe: who of the agency may see it.
class WardrobeAccessStep : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kSearchHint = u"جستجو";
    static constexpr QStringView kSelectAll = u"انتخاب همه";
    WardrobeAccessStep(ShelvesBloc &bloc, QWidget *parent = nullptr);
    void draw(const ShelvesState &state);
    AppSearchField *searchField() const { return m_search; }
    LabeledCheckbox *selectAllBox() const { return m_all; }
    std::vector<LabeledCheckbox *> userRows() const { return m_rows; }

private:
    QPointer<ShelvesBloc> m_bloc;
    AppSearchField *m_search = nullptr;
    LabeledCheckbox *m_all = nullptr;
    QWidget *m_list = nullptr;
    std::vector<LabeledCheckbox *> m_rows;
    std::vector<ShelfMemberRef> m_shown;
};

// The one-page form: header, name step, and "ثبت", which waits while a save runs.
class WardrobeFormPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kSubmit = u"ثبت";
    static constexpr QStringView kWaiting = u"لطفا منتظر بمانید ...";
    WardrobeFormPage(ShelvesBloc &bloc, std::function<void()> onLeave, QWidget *parent = nullptr);
    void draw(const ShelvesState &state);
    WardrobeNameStep *nameStep() const { return m_step; }
    AppButton *submitButton() const { return m_submit; }
    PageHeaderBar *header() const { return m_header; }

private:
    PageHeaderBar *m_header = nullptr;
    WardrobeNameStep *m_step = nullptr;
    AppButton *m_submit = nullptr;
};

// The two-step form of a new wardrobe in an agency with agents: the name step, then the
// access step, in a pager that slides between them in 200 ms.
class NewWardrobeDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 200;
    static constexpr QStringView kNext = u"ادامه";
    static constexpr QStringView kSubmit = u"ثبت";
    NewWardrobeDialog(ShelvesBloc &bloc, std::function<void()> onLeave,
                      std::function<void(const QString &)> toast, QWidget *parent = nullptr);
    void draw(const ShelvesState &state);
    int step() const { return m_step; }
    void goToStep(int step);
    // The button: "ادامه" on step 0 moves on when a name is given, "ثبت" on step 1 saves.
    void press();
    WardrobeNameStep *nameStep() const { return m_name; }
    WardrobeAccessStep *accessStep() const { return m_access; }
    AppButton *actionButton() const { return m_action; }
    PageHeaderBar *header() const { return m_header; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSteps();

    QPointer<ShelvesBloc> m_bloc;
    std::function<void(const QString &)> m_toast;
    PageHeaderBar *m_header = nullptr;
    QWidget *m_pager = nullptr;
    WardrobeNameStep *m_name = nullptr;
    WardrobeAccessStep *m_access = nullptr;
    AppButton *m_action = nullptr;
    int m_step = 0;
    double m_offset = 0;
    QVariantAnimation m_slide;
};

// The page of route "shelves": makes the form's state holder, loads the wardrobe from the
// route's text and shows the one-page or the two-step form. The first wardrobe of an
// account cannot be left without saving.
class WardrobeFormScreen : public QWidget, public PageWillPop {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"کمد جدید";
    static constexpr QStringView kMustHaveOne = u"برای کار با دراونل به حداقل یک کمد احتیاج دارید.";
    static constexpr int kColumnWidth = 700;

    struct Options {
        // Toasts of the page (the plain ones; errors too unless the holder is given its own).
        std::function<void(const QString &text, bool error)> toast;
        std::function<void()> refresh;
    };

    // The opener's callback is taken from the result slot here, as the page is made.
    WardrobeFormScreen(ApiSession &session, LocalStore &hub, const QString &query, Options options = {},
                       QWidget *parent = nullptr);

    ShelvesBloc &bloc() const { return *m_bloc; }
    WardrobeFormPage *formPage() const { return m_page; }
    NewWardrobeDialog *twoStepForm() const { return m_dialog; }
    // Close button or back: stays (with the reason) or leaves the route.
    void requestLeave();
    QCoro::Task<bool> willPop() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw(const ShelvesState &state);
    // True when the page must stay; shows why.
    bool holdsOn();
    void placeForm();

    Options m_options;
    ShelvesBloc *m_bloc = nullptr;
    QWidget *m_form = nullptr;
    WardrobeFormPage *m_page = nullptr;
    NewWardrobeDialog *m_dialog = nullptr;
    bool m_closing = false;
};

QWidget *buildWardrobeFormScreen(const RouteRequest &request, QWidget *parent);

// The wall menu's "ویرایش": the form of the wardrobe, in a desktop tab "ویرایش کمد" while
// the multi-window mode is on, else pushed. onSaved hears the saved wardrobe at most once;
// the result slot is emptied again when the page has taken it or has closed.
QCoro::Task<> openWardrobeEditor(QWidget *context, qint64 shelfLocalId,
                                 std::function<void(const ShelfViewModel &)> onSaved);

} // namespace dv

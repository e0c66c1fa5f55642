#pragma once

#include "binders/BinderFormBloc.h"
#include "binders/WardrobeWall.h"
#include "common/controls/Buttons.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace dv {

class AppDialog;
class AppText;
class PageFrame;
class SessionManager;
struct RouteRequest;

// The new binder as it will look: its picture and, over it, its own name or the titles
// of its trade, property type and filters.
class BinderFormPreview : public QWidget {
    Q_OBJECT
public:
    explicit BinderFormPreview(QWidget *parent = nullptr);
    void show(const BinderFormState &state);
    // How much of it shows above the criteria list.
    void setShownHeight(int height);

    // The texts the preview shows now, top to bottom.
    QStringList shownTexts() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect pictureRect() const;
    void placeTexts();

    qint64 m_color = 0;
    int m_shownHeight = 0;
    QPixmap m_picture;
    qint64 m_loaded = -1;
    bool m_loadedDark = false;
    AppText *m_name;
    AppText *m_trade;
    AppText *m_property;
    AppText *m_filters;
    QWidget *m_texts;
};

// One criterion of the list: its title and, for an added filter, the remove button. A
// tap on the trade or property row asks for a new choice.
class BinderCriterionRow : public QWidget {
    Q_OBJECT
public:
    BinderCriterionRow(const FilterCriterion &criterion, QWidget *parent = nullptr);

    const FilterCriterion &criterion() const { return m_criterion; }
    AppIconButton *removeButton() const { return m_remove; }
    QString title() const;

Q_SIGNALS:
    void tapped();
    void removeTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    FilterCriterion m_criterion;
    AppText *m_title;
    AppIconButton *m_remove = nullptr;
};

// The form: the preview over the wardrobe's background with the colour and name buttons,
// and under it the criteria with the add-filter and submit buttons.
class BinderFormBody : public QWidget {
    Q_OBJECT
public:
    explicit BinderFormBody(QWidget *parent = nullptr);
    void show(const BinderFormState &state);

    BinderFormPreview *preview() const { return m_preview; }
    AppIconButton *colorButton() const { return m_colorButton; }
    AppIconButton *renameButton() const { return m_renameButton; }
    QList<BinderCriterionRow *> rows() const;
    // None while the list does not show them.
    AppButton *addFilterButton() const { return m_addFilter; }
    AppButton *submitButton() const { return m_submit; }

Q_SIGNALS:
    void colorTapped();
    void renameTapped();
    void rowTapped(const FilterCriterion &criterion);
    void removeTapped(const FilterCriterion &criterion);
    void addFilterTapped();
    void submitTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int margin() const;
    int upperHeight() const;
    void place();

    QPixmap m_background;
    bool m_backgroundDark = false;
    BinderFormPreview *m_preview;
    AppIconButton *m_colorButton;
    AppIconButton *m_renameButton;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
    QPointer<AppButton> m_addFilter;
    QPointer<AppButton> m_submit;
};

// The create-binder screen (route "dravonel_create", query "shelves_id": the wardrobe's
// local id as text). The new binder goes to the callback the opener left in the result
// slot, as a CreatedBinder, and the screen closes; without one the binder is made all the
// same and the screen stays.
class BinderFormPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"ایجاد دراونل جدید";
    static constexpr int kSwitchMs = 200;

    // Takes the result slot's callback as it is made, so that no later page hears it.
    BinderFormPage(SessionManager &session, const QString &shelvesId, QWidget *parent = nullptr);

    BinderFormBloc &bloc() const { return *m_bloc; }
    PageFrame *frame() const { return m_frame; }
    // The colour grid while it is shown, else none.
    BinderColorPicker *colorPicker() const { return m_picker; }
    // The form while it is shown, else none.
    BinderFormBody *body() const { return m_body; }

    // The header's back action: from the colour grid with a colour chosen, back to the
    // form; otherwise the screen closes.
    void goBack();
    AppDialog *pickTradeType();
    AppDialog *pickPropertyType();
    AppDialog *pickFilter();
    AppDialog *openRename();
    // The access list; its confirmation submits the binder.
    AppDialog *pickAccessUsers();

private:
    enum class Shown { nothing, colors, form };
    void draw(const BinderFormState &state);
    void showPart(Shown part);

    SessionManager &m_session;
    BinderFormBloc *m_bloc = nullptr;
    PageFrame *m_frame = nullptr;
    QWidget *m_host = nullptr;
    Shown m_shown = Shown::nothing;
    QPointer<QWidget> m_current;
    QPointer<BinderColorPicker> m_picker;
    QPointer<BinderFormBody> m_body;
    bool m_closing = false;
};

// Opens the create-binder screen for the wardrobe of that local id; created hears the
// new binder when the screen has made it.
void openBinderForm(QWidget *context, qint64 shelvesId, std::function<void(const BinderViewModel &binder)> created);

QWidget *buildBinderFormPage(const RouteRequest &request, QWidget *parent);

} // namespace dv

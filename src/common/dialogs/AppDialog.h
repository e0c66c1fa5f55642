#pragma once

#include "common/controls/AppSearchField.h"
#include "common/dialogs/Routes.h"
#include "common/dialogs/SharedCallback.h"
#include "common/icons/AppIcon.h"

#include <optional>

// At global scope: a first mention inside dv would declare a dv::QVBoxLayout that hides Qt's.
class QVBoxLayout;

namespace dv {

class AppSearchField;
class AppText;
class TapArea;

// The redraw callback a dialog body receives: it asks the body to show its data again.
using Redraw = std::function<void()>;
// Builds a dialog's (or sheet's) content under its header.
using BodyBuilder = SharedCallback<QWidget *(QWidget *parent, const Redraw &redraw)>;

// A body that can show its data again in place; the shells call refresh() on a
// redraw instead of building the body anew, so lists keep their scroll position.
class RefreshableBody : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void refresh() = 0;
};

// The icon at the start of a dialog's header.
struct HeaderIcon {
    AppIcon icon;
    double size = 22;
    ThemeColor color = PaletteSlot::accent;
    bool operator==(const HeaderIcon &) const = default;
};

// The options of the dialog shell; they compare field by field, callbacks by identity.
struct AppDialogOptions {
    double width = 550;
    QString title;
    SharedCallback<void()> onClose; // the close control runs it instead of closing
    bool showSearch = false;
    bool showDivider = true;
    QString searchHint = QStringLiteral("جستجو ...");
    KeyboardType searchKeyboard = KeyboardType::text;
    SharedCallback<void(const QString &)> onSearch;
    BodyBuilder body;
    std::optional<HeaderIcon> icon;
    bool showClose = true;
    bool showHeader = true;
    std::optional<ThemeColor> background; // palette card when unset
    bool barrierDismissible = true;
    bool operator==(const AppDialogOptions &) const = default;
};

// Every centred dialog of the application: a rounded card with an optional
// header (icon, one-line title, close control), a fading divider, an optional
// search field and the caller's body. It does not block: await show() or
// listen to finished().
class AppDialog : public DialogRoute {
    Q_OBJECT
public:
    // Opens the dialog over the window of the context and returns it at once.
    static AppDialog *present(const AppDialogOptions &options, QWidget *context);
    // Opens the dialog and completes when it has closed.
    static QCoro::Task<> show(AppDialogOptions options, QWidget *context);

    const AppDialogOptions &options() const { return m_options; }
    QWidget *card() const { return m_card; }
    QWidget *header() const { return m_header; }
    AppText *titleText() const { return m_title; }
    TapArea *closeControl() const { return m_close; }
    AppSearchField *searchField() const { return m_search; }
    QWidget *divider() const { return m_divider; }
    QWidget *body() const { return m_body; }
    // Shows the body's data again (the redraw callback the body receives).
    void redraw();

private:
    AppDialog(const AppDialogOptions &options, QWidget *context);
    void buildBody();

    AppDialogOptions m_options;
    QWidget *m_card = nullptr;
    QWidget *m_header = nullptr;
    AppText *m_title = nullptr;
    TapArea *m_close = nullptr;
    AppSearchField *m_search = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_column = nullptr;
};

// A full-width line 1.25 high that fades from light grey at the ends to a darker middle.
class FadingDivider : public QWidget {
    Q_OBJECT
public:
    explicit FadingDivider(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(100, 2); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace dv

#pragma once

#include "common/icons/AppIcon.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace dv {

class AppText;

enum class ToastStatus { success, error, message };
// "ToastStatus.success" and so on.
QString toastStatusName(ToastStatus status);
QColor toastColor(ToastStatus status);
AppIcon toastIcon(ToastStatus status);

class ToastEntry;

// A short message on a coloured card that slides up near the bottom right of a
// window area, stays about two seconds and slides away. It takes no focus and
// cannot be tapped away; several can stand at once, the newest on top.
struct AppToast {
    QString text;
    ToastStatus kind = ToastStatus::message;
    bool persistent = false; // stays until its area goes away

    // Shows the toast in the overlay given, else in the overlay area above the
    // context; returns the entry that draws it (none when there is no area).
    ToastEntry *show(QWidget *context, QWidget *overlay = nullptr) const;
};

// Shows an error or a plain message in the current tab (multi-window mode) or
// in the root navigator; nothing is shown when there is neither.
ToastEntry *showToast(const QString &text, bool isError = false, bool persistent = false);

// Marks a widget as an overlay area: toasts shown for widgets inside it stand in it.
void markOverlayArea(QWidget *widget);
QWidget *overlayAreaOf(QWidget *context);

// The entry of one toast in its area.
class ToastEntry : public QWidget {
    Q_OBJECT
public:
    ToastEntry(const AppToast &toast, QWidget *area);

    const AppToast &toast() const { return m_toast; }
    int countdown() const { return m_countdown; }
    bool isShown() const { return m_shown; }
    bool isClosing() const { return m_closing; }
    // The card's distance from the bottom of the area, as drawn now.
    double bottomOffset() const { return m_offset; }
    // Where the card is going: 50 (multi-window) or 30 while shown, −90 hidden.
    double targetOffset() const;
    QSize screenSize() const { return m_screen; }
    QWidget *card() const { return m_card; }
    AppText *textLabel() const { return m_label; }
    // Slides the toast away now: how a persistent one ends once what it tells is over.
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void redraw();
    void tick();
    void place();

    AppToast m_toast;
    QSize m_screen;
    int m_countdown = 2;
    bool m_shown = false;
    bool m_closing = false;
    double m_offset = -90;
    QWidget *m_card = nullptr;
    AppText *m_label = nullptr;
    QVariantAnimation m_move;
};

// Puts the text on the clipboard; once written, calls onCopied and, when a
// context is given, confirms with a toast.
void copyToClipboard(const QString &text, QWidget *context = nullptr, std::function<void()> onCopied = {},
                     const QString &message = QStringLiteral("متن مورد نظر با موفقیت کپی شد"));

} // namespace dv

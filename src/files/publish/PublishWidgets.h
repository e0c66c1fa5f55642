#pragma once

#include "common/icons/AppIcon.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

namespace dv {

class AppButton;
class AppText;
class SessionManager;
struct AppTextOptions;

// A read-only text in a rounded box of the field colour: the file's own texts in the
// editor and the links in the sheets.
class RoundedTextBox : public QWidget {
    Q_OBJECT
public:
    RoundedTextBox(const QString &text, const AppTextOptions &options, double radius, QMargins inner,
                   QWidget *parent = nullptr);
    AppText *label() const { return m_label; }
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppText *m_label;
    double m_radius;
};

// A full-width button with an icon before its label, as the sheets use them.
AppButton *iconButton(const QString &label, const AppIcon &icon, double labelSize, double height,
                      QWidget *parent = nullptr);

// The public web site's address from the ".env" setting, always ending in "/".
QString webBaseAddress();

// Lays out again the dialog that holds the widget after its height changed: the dialog
// places its card when it opens and when its window resizes.
void placeDialogAgain(QWidget *inside);

// The session above a widget, or none.
SessionManager *sessionAbove(QWidget *context);

} // namespace dv

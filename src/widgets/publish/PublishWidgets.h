#pragma once

#include "common/icons/AppIcon.h"

#include <QtCore/QString>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace dv {

class AppButton;
class AppText;
class SessionManager;
struct AppTextOptions;

// Pages side by side of which one shows; a move to another slides it in from the end
// edge (forwards) or the start edge (backwards), by default over 300 ms, pushing the old one out.
// Only the owner moves between pages: there is no swiping.
class SlidingPages : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultSlideMs = 300;
    explicit SlidingPages(QWidget *parent = nullptr);
    void setDuration(int ms) { m_slide.setDuration(ms); }
    void addPage(QWidget *page);
    int currentIndex() const { return m_current; }
    QWidget *page(int index) const { return m_pages.value(index); }
    void setCurrentIndex(int index);
    bool isSliding() const { return m_slide.state() == QAbstractAnimation::Running; }
    // How far the current page has come in, 0 to 1.
    double progress() const { return m_progress; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QList<QWidget *> m_pages;
    int m_current = 0;
    int m_previous = -1;
    double m_progress = 1;
    QVariantAnimation m_slide;
};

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

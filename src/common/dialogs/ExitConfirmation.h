#pragma once

#include "common/dialogs/Routes.h"

#include <QtWidgets/QAbstractButton>

#include <functional>

namespace dv {

// The question the home page asks before the application closes, in the
// toolkit's plain alert style (light in both appearances, as the toolkit theme is).
class ExitConfirmation : public DialogRoute {
    Q_OBJECT
public:
    static QString titleText() { return QStringLiteral("خروج از برنامه"); }
    static QString messageText() { return QStringLiteral("آیا مطمئن هستید که می‌خواهید خارج شوید؟"); }
    static QString noText() { return QStringLiteral("خیر"); }
    static QString yesText() { return QStringLiteral("بله"); }

    // The question and its title; the home page's own when none are given (the
    // window's close asks in other words).
    struct Texts {
        QString title;
        QString message;
        QString no;  // noText() when empty
        QString yes; // yesText() when empty
        double radius = 4;
    };

    static ExitConfirmation *present(QWidget *context);
    static ExitConfirmation *present(QWidget *context, const Texts &texts);
    QAbstractButton *yesButton() const { return m_yes; }
    QAbstractButton *noButton() const { return m_no; }

private:
    ExitConfirmation(QWidget *context, const Texts &texts);
    QAbstractButton *m_yes = nullptr;
    QAbstractButton *m_no = nullptr;
};

// Asks, and on "بله" closes the application 100 ms later with closeApplication
// (the application's quit when none is given). Completes with the answer.
QCoro::Task<bool> confirmExit(QWidget *context, std::function<void()> closeApplication = {});

} // namespace dv

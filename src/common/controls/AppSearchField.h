#pragma once

#include "common/controls/TextController.h"
#include "common/theme/ThemeColor.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

#include <optional>

namespace dv {

class IconView;

// How a text field's keyboard is set up.
enum class KeyboardType { text, multiline, number, phone, email, url };
void applyKeyboardType(QWidget *field, KeyboardType type);

// The search field of lists and dialogs: one centred line of at most 50
// characters with a clear button while it holds text. Its text lives in the
// controller of its options, or in one of its own when none is given. Only the
// user's edits are reported (changed(), submitted()): text set through the
// controller is not.
class AppSearchField : public QLineEdit {
    Q_OBJECT
public:
    struct Options {
        KeyboardType keyboard = KeyboardType::text;
        QString hint = QStringLiteral("جستجو ...");
        std::optional<ThemeColor> fill; // palette tint when unset
        double fontSize = 18;
        TextController *controller = nullptr; // not owned; must outlive the field
    };
    explicit AppSearchField(Options options, QWidget *parent = nullptr);
    // A parent that draws again with new options: the given controller is taken,
    // else the field's own one (made once) comes back.
    void setConfiguration(Options options);
    TextController *controller() const { return m_controller; }
    bool showsClearButton() const;
    // What the clear button does: the empty text is reported as changed and submitted.
    void clearText();
    QSize sizeHint() const override;

Q_SIGNALS:
    void changed(const QString &text);
    void submitted(const QString &text);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void restyle();
    void bindController(TextController *controller);
    Options m_options;
    QWidget *m_clear;
    TextController *m_ownController = nullptr;
    QPointer<TextController> m_controller;
    QMetaObject::Connection m_controllerLink;
};

} // namespace dv

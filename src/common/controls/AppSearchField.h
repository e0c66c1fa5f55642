#pragma once

#include "common/theme/ThemeColor.h"

#include <QtWidgets/QLineEdit>

#include <functional>
#include <optional>

namespace dv {

class IconView;

// How a text field's keyboard is set up.
enum class KeyboardType { text, multiline, number, phone, email, url };
void applyKeyboardType(QWidget *field, KeyboardType type);

// The search field of lists and dialogs: one centred line of at most 50
// characters with a clear button while it holds text.
class AppSearchField : public QLineEdit {
    Q_OBJECT
public:
    struct Options {
        std::function<void(const QString &)> onChanged;
        std::function<void(const QString &)> onSubmitted;
        KeyboardType keyboard = KeyboardType::text;
        QString hint = QStringLiteral("جستجو ...");
        std::optional<ThemeColor> fill; // palette tint when unset
        double fontSize = 18;
    };
    explicit AppSearchField(Options options, QWidget *parent = nullptr);
    bool showsClearButton() const;
    // What the clear button does.
    void clearText();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void restyle();
    Options m_options;
    QWidget *m_clear;
};

} // namespace dv

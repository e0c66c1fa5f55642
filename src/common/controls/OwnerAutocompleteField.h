#pragma once

#include "common/theme/ThemeColor.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

#include <optional>

namespace dv {

class AppText;

// The input box of the owner field: one centred line under a floating caption,
// filled with the tint and outlined in blue while focused.
class OwnerInputBox : public QWidget {
    Q_OBJECT
public:
    OwnerInputBox(const QString &caption, std::optional<int> maxLength, QWidget *parent = nullptr);
    QLineEdit *lineEdit() const { return m_line; }
    AppText *caption() const { return m_caption; }
    QColor outlineColor() const;

Q_SIGNALS:
    // The text changed, typed or set.
    void changed(const QString &text);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_line;
    AppText *m_caption;
};

// One suggestion: a person's name and a line under it (the mobile number).
struct OwnerOption {
    QString title;
    QString subtitle;
};

// The owner field of the file form: while it has the focus and some options'
// titles contain the typed text, a list of them hangs under the box.
class OwnerAutocompleteField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<OwnerOption> options;
        QString caption;
        std::optional<int> maxLength;
        QString text;
    };
    explicit OwnerAutocompleteField(Options options, QWidget *parent = nullptr);
    ~OwnerAutocompleteField() override;

    QLineEdit *lineEdit() const { return m_box->lineEdit(); }
    OwnerInputBox *inputBox() const { return m_box; }
    QList<OwnerOption> matches() const;
    // The suggestion list, when it is shown.
    QWidget *suggestions() const;
    void setOptions(QList<OwnerOption> options);

Q_SIGNALS:
    // The user chose a suggestion.
    void selected(const OwnerOption &option);
    // The box's text changed.
    void changed(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateSuggestions();
    void dropSuggestions();
    void placeSuggestions();

    Options m_options;
    OwnerInputBox *m_box;
    QPointer<QWidget> m_list;
};

} // namespace dv

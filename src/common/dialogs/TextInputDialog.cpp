/*
 * Shows a dialog that asks for text and passes it to a callback. The caller's shared record holds
 * the settings; show() copies the title and icon into the dialog's options, and the body builder
 * reads the rest when it runs. That builder also owns a reference to the record, so the caller may
 * drop its own while the dialog is up. Tapping the button reads the field, closes the dialog and
 * then submits.
 */
#include "TextInputDialog.h"

#include "common/controls/Buttons.h"
#include "common/controls/TextFields.h"
#include "common/text/AppText.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace dv {

namespace {
// Selects the whole text each time the field gains the focus, so typing replaces it.
class SelectAllOnFocus : public QObject {
public:
    // The field is the parent, so the filter is deleted with it. It is installed on the field's
    // inner editor, the widget that receives the focus.
    SelectAllOnFocus(AppTextField *field) : QObject(field), m_field(field) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            QPointer<AppTextField> field = m_field;
            // A click would move the caret after the focus arrives; select once it has.
            QTimer::singleShot(0, field, [field] { field->selectAll(); });
        }
        // The editor must still handle the event itself.
        return false;
    }

private:
    AppTextField *m_field;
};
} // namespace

TextInputDialog::TextInputDialog(QString label, std::function<void(const QString &)> onSubmit, QString title)
    : m_label(std::move(label)), m_onSubmit(std::move(onSubmit)), m_title(std::move(title))
{
}

AppDialog *TextInputDialog::show(const std::shared_ptr<TextInputDialog> &dialog, QWidget *context)
{
    AppDialogOptions options;
    options.width = 400;
    options.title = dialog->m_title;
    options.icon = dialog->icon;
    options.showSearch = false;
    options.showDivider = true;
    options.showHeader = true;
    options.showClose = true;
    options.barrierDismissible = true;
    // The shown dialog keeps the record alive through its options.
    options.body = [dialog](QWidget *parent, const Redraw &) -> QWidget * {
        const auto &owner = dialog;
        auto *body = new QWidget(parent);
        std::weak_ptr<TextInputDialog> weak = dialog;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (owner->description && !owner->description->isEmpty()) {
            column->addWidget(centeredAppText(PaletteSlot::hint, *owner->description, {}, body));
            column->addSpacing(30);
        }
        AppTextOptions label;
        label.color = PaletteSlot::accent;
        column->addWidget(new AppText(owner->m_label, label, body));
        AppTextField::Options field;
        field.text = owner->initialText;
        field.minLines = kMinLines;
        field.maxLines = owner->maxLines;
        field.keyboard = owner->keyboard;
        field.textAlign = Qt::AlignCenter;
        field.textSize = 20;
        field.cornerRadius = 25;
        auto *input = new AppTextField(field, body);
        input->editor()->installEventFilter(new SelectAllOnFocus(input));
        // A guarded pointer, so field() returns null again once the dialog's widgets are deleted.
        owner->m_field = input;
        column->addWidget(input);
        column->addSpacing(20);
        AppButton::Options submit;
        submit.label = QStringLiteral("ثبت");
        submit.height = 55;
        submit.labelSize = 27.5;
        auto *button = new AppButton(submit, body);
        QObject::connect(button, &TapArea::tapped, input, [weak, input] {
            // Order matters here. The lock keeps the record alive through the closing, which may
            // release the dialog's own reference, and the text is read while the field surely
            // exists. The callback then runs without waiting for finished(), and an empty text is
            // submitted like any other.
            auto current = weak.lock();
            const QString text = input->text();
            ModalRoute::popAbove(input);
            if (current && current->m_onSubmit)
                current->m_onSubmit(text);
        });
        column->addWidget(button);
        return body;
    };
    auto *shown = AppDialog::present(options, context);
    return shown;
}

} // namespace dv

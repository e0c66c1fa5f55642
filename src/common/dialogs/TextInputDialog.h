#pragma once

#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"

#include <memory>

namespace dv {

class AppTextField;

// Asks for one line (or a few lines) of text: an optional explanation, a label,
// the field and "ثبت". Submitting closes the dialog first and hands the text,
// unchanged, to on-submit; closing it otherwise submits nothing.
class TextInputDialog {
public:
    TextInputDialog(QString label, std::function<void(const QString &)> onSubmit, QString title);

    std::optional<HeaderIcon> icon;
    QString initialText;
    std::optional<QString> description;
    KeyboardType keyboard = KeyboardType::text;
    int maxLines = 1;
    static constexpr int kMinLines = 1;

    const QString &label() const { return m_label; }
    const QString &title() const { return m_title; }

    static AppDialog *show(const std::shared_ptr<TextInputDialog> &dialog, QWidget *context);
    // The field of the shown dialog, none before show().
    AppTextField *field() const { return m_field; }

private:
    QString m_label;
    std::function<void(const QString &)> m_onSubmit;
    QString m_title;
    QPointer<AppTextField> m_field;
};

} // namespace dv

#pragma once

#include "store/entities/FormInput.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

class AppIconButton;
class AppText;
class AppTextField;
class FileFormBloc;
class OwnerAutocompleteField;
class TapArea;
struct FileFormState;

// What Return does in a field of the form: on to the next field, or done.
enum class FormKeyAction { next, done };

// One stored input of the file form. Most are a text field whose keyboard, length,
// grouping, direction and label come from the input; the districts, the city, the build
// year and the tenant's vacate date open a picker; the customer's name offers contacts and
// a Mr/Ms choice; the customer's mobile leads to that customer's other files. Every change
// goes to the form's state holder; the field keeps only its text.
class FormInputField : public QWidget {
    Q_OBJECT
public:
    enum class Shape { plain, picker, ownerName, mobile };
    static constexpr int kPickerHeight = 60;

    FormInputField(FileFormBloc &bloc, FormInput input, FormKeyAction action, QWidget *parent = nullptr);

    static Shape shapeOf(const FormInput &input);
    // The title for offers (also before a trade is chosen), the request title for requests;
    // an archived code counts as its live one.
    static QString labelFor(const FormInput &input, qint64 tradeType);
    // A pasted phone number as the server keeps it: ASCII digits, "+98" as "0", no blanks
    // or dashes, and one leading character less when it is still longer than 11.
    static QString cleanPhoneText(const QString &text);
    static bool isNumberKeyboard(const FormInput &input);
    static bool isRightToLeft(const FormInput &input);

    // The form drew its state again: the label, the value (unless the user is typing in
    // the field) and the buttons follow it.
    void refresh(const FileFormState &state);

    const FormInput &input() const { return m_input; }
    Shape shape() const { return m_shape; }
    QString text() const;
    QString label() const;
    // The typing line: the owner field's line for the customer's name with suggestions.
    QWidget *editor() const;
    AppTextField *textField() const { return m_field; }
    OwnerAutocompleteField *ownerField() const { return m_owner; }
    // Shown only while a picker field has text.
    AppIconButton *clearButton() const { return m_clear; }
    // Shown only while the typed mobile is a customer's with files.
    AppIconButton *customerFilesButton() const { return m_customerFiles; }
    TapArea *genderSelector() const { return m_gender; }
    qint64 shownGender() const { return m_genderCode; }

    // The user's actions, callable from tests.
    void typeText(const QString &text);
    void openPicker();
    void clearPicked();
    void openCustomerFiles();
    void chooseGender(qint64 code);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTextField(bool picker);
    void buildOwner(bool suggestions);
    void onTextChanged(const QString &text);
    void applyPhoneText(const QString &text);
    void send(const QString &text);
    void setShownText(const QString &text);
    void submitted();
    void pickDistricts();
    void pickCity();
    void pickBuildYear();
    void pickDueDate();
    void placeOverlays();

    FileFormBloc &m_bloc;
    FormInput m_input;
    FormKeyAction m_action;
    Shape m_shape;
    QString m_previous;
    qint64 m_genderCode = 1;
    bool m_suggestions = false;
    AppText *m_caption = nullptr;
    AppTextField *m_field = nullptr;
    OwnerAutocompleteField *m_owner = nullptr;
    TapArea *m_cover = nullptr;
    AppIconButton *m_clear = nullptr;
    AppIconButton *m_customerFiles = nullptr;
    TapArea *m_gender = nullptr;
    AppText *m_genderText = nullptr;
};

} // namespace dv

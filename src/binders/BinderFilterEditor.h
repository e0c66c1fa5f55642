#pragma once

#include "repositories/FilterCriterion.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace dv {

class AppButton;
class AppDialog;
class AppTextField;
class FormToggleChip;
class SessionManager;

// Where the editor hands each finished criterion.
using BinderCriterionReceiver = std::function<void(const FilterCriterion &criterion)>;

// Asks for one criterion's values: a range of numbers, of days or of build years, or one
// option of a form card. With a form input (or in date mode) it shows the two range
// fields, else the option grid of the card.
class CriterionValueDialog {
public:
    static constexpr QStringView kTitle = u"افزودن فیلتر دراونل";
    static constexpr QStringView kSubmitLabel = u"ثبت";

    std::optional<FormInput> formInput;
    std::optional<QString> title;
    bool isDate = false;
    bool isYear = false;
    std::optional<FormCard> formCard;
    // The first and the second value; for an option its key and title, both empty when
    // none was chosen.
    std::function<void(const QString &first, const QString &second)> onDone;

    // Shows the dialog over the context's window (550 wide, no search box).
    static AppDialog *show(const std::shared_ptr<CriterionValueDialog> &dialog, QWidget *context);

    bool showsRange() const { return formInput.has_value() || isDate; }

    // The shown dialog's parts; none before show() or after it closed.
    AppTextField *fromField() const { return m_from; }
    AppTextField *toField() const { return m_to; }
    AppButton *submitButton() const { return m_submit; }
    QList<FormToggleChip *> chips() const;
    const std::optional<FormToggle> &chosen() const { return m_chosen; }

    // A tap on the chip of the option: it becomes the one chosen.
    void choose(const FormToggle &option);
    // "ثبت": checks the range (a toast when it runs the wrong way, the dialog stays), or
    // hands the chosen option on; the dialog closes first.
    void submit();
    // A tap on a range field in date or year mode opens the picker.
    void pickInto(AppTextField *field);

private:
    QWidget *buildBody(QWidget *parent);
    void close();

    std::optional<FormToggle> m_chosen;
    QPointer<AppDialog> m_dialog;
    QPointer<AppTextField> m_from;
    QPointer<AppTextField> m_to;
    QPointer<AppButton> m_submit;
    QList<QPointer<FormToggleChip>> m_chips;
};

// The filter editor of the create-binder screen: the fields a binder of its trade and
// property type may filter, and for the chosen one its picker or the value dialog. Each
// finished criterion goes to receive. None when the form has no card for the pair (the
// list does not open).
AppDialog *pickBinderFilterField(QWidget *context, SessionManager &session,
                                 const std::vector<FilterCriterion> &criteria, BinderCriterionReceiver receive);

// What a chosen field key opens (the list's selection, also reachable on its own).
void openBinderFilterField(QWidget *context, SessionManager &session, const std::vector<FilterCriterion> &criteria,
                           const QString &key, BinderCriterionReceiver receive);

// The pickers of the reference fields, each a list that closes on selection.
AppDialog *pickBinderDistrict(QWidget *context, SessionManager &session, BinderCriterionReceiver receive);
AppDialog *pickBinderCity(QWidget *context, SessionManager &session, BinderCriterionReceiver receive);
AppDialog *pickBinderHashtag(QWidget *context, SessionManager &session, BinderCriterionReceiver receive);
AppDialog *pickBinderAgent(QWidget *context, SessionManager &session, BinderCriterionReceiver receive);
AppDialog *pickBinderDate(QWidget *context, SessionManager &session, BinderCriterionReceiver receive);

} // namespace dv

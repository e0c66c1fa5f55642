/*
 * Lets the user choose a filter field for a binder and then its value, and hands the finished
 * criterion to a receiver callback. pickBinderFilterField lists the fields and passes the chosen
 * key to openBinderFilterField, which opens a record list, a range dialog or an option dialog
 * according to what the key stands for. CriterionValueDialog serves ranges and options alike and
 * reports two texts through onDone, which the functions that open it turn into a criterion.
 * Several callbacks hold the session or its store by plain pointer, so both must outlive the open
 * dialogs.
 */
#include "binders/BinderFilterEditor.h"

#include "services/wardrobes/BinderCriteria.h"
#include "common/controls/Buttons.h"
#include "common/controls/FormToggleChip.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ListDialogs.h"
#include "common/messages/AppToast.h"
#include "common/pickers/DatePickerSheet.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "repositories/AccountRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/FormCardRepository.h"
#include "repositories/ServiceLocator.h"
#include "services/files/FileLabels.h"
#include "services/files/FileService.h"
#include "services/hashtags/HashtagService.h"
#include "shell/SessionManager.h"
#include "store/entities/District.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The first field lets through digits and commas only, ten at most.
EditValue digitsAndCommasOnly(const EditValue &oldValue, const EditValue &newValue)
{
    static const QRegularExpression allowed(u"^[0-9,]*$"_s);
    // An edit that breaks either rule is undone as a whole: pasting "12a" brings back the old
    // text, not "12". Commas count towards the ten, so "1,234,567" uses nine. An empty text
    // matches the pattern, which lets the field be cleared.
    if (!allowed.match(newValue.text).hasMatch() || newValue.text.size() > 10)
        return oldValue;
    return newValue;
}

// A free function, so that its address can serve as an InputFormatter. The formatter is made anew
// for each edit and carries nothing from one keystroke to the next.
EditValue regroupThousands(const EditValue &oldValue, const EditValue &newValue)
{
    return ThousandsInputFormatter().edit(oldValue, newValue);
}

QString recordTitle(const std::optional<QString> &title) { return title.value_or(QString()); }

// A list that closes on selection and hands the chosen position on; it opens only while
// the calling screen is still shown.
AppDialog *showPickList(QWidget *context, const QString &title, const QStringList &titles,
                        std::function<void(int position)> chosen)
{
    if (!context || !context->isVisible())
        return nullptr;
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = title;
    for (const QString &entry : titles)
        dialog->entries.append(ListDialogItem{entry, {}, {}, {}, {}, {}});
    // Positions outside the list, such as -1, stop here, so the callbacks of the callers can index
    // their own vectors without a check.
    dialog->onSelect = [chosen = std::move(chosen), count = titles.size()](int position) {
        if (position >= 0 && position < count)
            chosen(position);
    };
    return SearchableListDialog::show(dialog, context);
}

// The account's rows of an entity, in store order (an agent's are the agency's).
template <class Record, class Owner>
std::vector<Record> accountRows(LocalStore &hub, const Owner &owner)
{
    const auto files = ServiceLocator::get<FileRepository>(hub);
    const auto account = files->currentAccount();
    // With no current account the query still runs, for owner id 0.
    const ObjectId accountId = account ? ObjectId(account->id) : ObjectId(0);
    return files->box<Record>().query(owner.equals(accountId)).build().find();
}

// A list of records by their names; the chosen one becomes the criterion that the field
// key refers to it.
template <class Record>
AppDialog *pickBinderReference(QWidget *context, const QString &title, std::vector<Record> records, const QString &key,
                               std::optional<QString> Record::*name, BinderCriterionReceiver receive)
{
    // The list's callback runs after this function has returned, so it shares ownership of the
    // records instead of referring to a local vector.
    const auto shown = std::make_shared<std::vector<Record>>(std::move(records));
    QStringList titles;
    // A record without a name still gets an (empty) line. Skipping it would shift the ones after
    // it: of three records the last must stay at position 2, or the callback would pick the wrong
    // one.
    for (const Record &record : *shown)
        titles << recordTitle(record.*name);
    return showPickList(context, title, titles, [shown, key, name, receive](int position) {
        const Record &record = (*shown)[std::size_t(position)];
        receive(binderReferenceCriterion(key, record.serverId.value_or(QString()), recordTitle(record.*name)));
    });
}

} // namespace

// ---- CriterionValueDialog

AppDialog *CriterionValueDialog::show(const std::shared_ptr<CriterionValueDialog> &dialog, QWidget *context)
{
    if (!dialog || !context)
        return nullptr;
    AppDialogOptions options;
    options.width = 550;
    options.title = kTitle.toString();
    options.showSearch = false;
    // The body builder must not own the dialog, whose lifetime hangs on the finished connection
    // below. If the description is already gone, an empty widget takes the place of the body.
    const std::weak_ptr<CriterionValueDialog> weak = dialog;
    options.body = [weak](QWidget *parent, const Redraw &) -> QWidget * {
        const auto self = weak.lock();
        return self ? self->buildBody(parent) : new QWidget(parent);
    };
    AppDialog *shown = AppDialog::present(options, context);
    // Kept for close(), which does nothing as long as this is null.
    dialog->m_dialog = shown;
    // The shown dialog keeps its description alive until it closes.
    QObject::connect(shown, &ModalRoute::finished, shown, [keep = dialog] { Q_UNUSED(keep); });
    return shown;
}

QList<FormToggleChip *> CriterionValueDialog::chips() const
{
    QList<FormToggleChip *> out;
    // Entries that have become null are left out, so callers can use what they get without
    // checking.
    for (const auto &chip : m_chips) {
        if (chip)
            out.append(chip);
    }
    return out;
}

// Builds two text fields for a range or a grid of chips for options, with one submit button under
// either. It reads the flags, the title and the form input or card, so these must be set before
// show() is called.
QWidget *CriterionValueDialog::buildBody(QWidget *parent)
{
    auto *body = new QWidget(parent);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(15, 10, 15, 15);
    column->setSpacing(12);
    AppTextOptions heading;
    heading.size = 22;
    heading.align = Qt::AlignCenter;
    // A rebuilt body makes new chips; without this, choose() would also go over those of the
    // earlier body.
    m_chips.clear();

    if (showsRange()) {
        const CriterionRangeSetup setup = criterionRangeSetup(formInput, title);
        column->addWidget(new AppText(setup.heading, heading, body));
        auto *row = new QHBoxLayout;
        row->setSpacing(15);
        const bool picked = isDate || isYear;
        // Makes both range fields alike, so they differ only in hint, formatters and limit. The
        // formatters and the limit count for typed input alone and are ignored when the value is
        // picked.
        const auto field = [&](const QString &hint, QList<InputFormatter> formatters, std::optional<int> limit) {
            AppTextField::Options options;
            options.hint = hint;
            options.textSize = 20;
            options.textAlign = Qt::AlignCenter;
            // A picked text is ours: no limit may cut a day short.
            options.maxLength = picked ? std::nullopt : limit;
            // Picked fields take no typing, but their taps are still used below to open the date
            // sheet.
            options.readOnly = picked;
            if (!picked) {
                options.formatters = std::move(formatters);
                options.keyboard = KeyboardType::number;
            }
            auto *made = new AppTextField(options, body);
            row->addWidget(made, 1);
            return made;
        };
        const std::optional<int> inputLimit
            = setup.maxLength ? std::optional(int(*setup.maxLength)) : std::optional<int>();
        QList<InputFormatter> first;
        std::optional<int> firstLimit = inputLimit;
        // For money both fields regroup thousands as the user types. Otherwise only the second one
        // does, and the first keeps digits and commas as they were entered.
        if (setup.currency) {
            first << InputFormatter(&regroupThousands);
        } else {
            first << InputFormatter(&digitsAndCommasOnly);
            // Brings the limit in line with the formatter, which refuses more than ten characters:
            // an input limit of 15 becomes 10, one of 6 stays 6, and none becomes 10.
            firstLimit = firstLimit ? std::min(*firstLimit, 10) : 10;
        }
        m_from = field(u"از"_s, first, firstLimit);
        m_to = field(u"تا"_s, {InputFormatter(&regroupThousands)}, inputLimit);
        m_from->setObjectName(u"criterion_from"_s);
        m_to->setObjectName(u"criterion_to"_s);
        if (picked) {
            for (AppTextField *target : {m_from.data(), m_to.data()}) {
                // The field is the context of its own connection, so the handler goes when the
                // field does. The captured this stays valid because show() keeps the description
                // until the dialog has finished.
                QObject::connect(target, &AppTextField::tapped, target, [this, target] { pickInto(target); });
            }
        }
        column->addLayout(row);
    } else {
        // Without a card an empty one stands in: the heading is blank, and with no options to tap
        // the submit button hands on empty texts.
        const FormCard card = formCard.value_or(FormCard());
        column->addWidget(new AppText(recordTitle(card.title), heading, body));
        std::vector<FormToggle> options;
        for (const FormToggle &option : card.toggles)
            options.push_back(option);
        if (!options.empty()) {
            // Asked for only when there is at least one option, because the result is the divisor
            // that places the chips.
            const int columns = binderOptionColumns(options);
            auto *grid = new QGridLayout;
            grid->setSpacing(8);
            for (int i = 0; i < int(options.size()); ++i) {
                FormToggleChip::Options chipOptions;
                chipOptions.toggle = options[std::size_t(i)];
                chipOptions.controlled = true;
                const FormToggle option = options[std::size_t(i)];
                // The chip compares its option with m_chosen whenever it is asked, so a choice
                // made before the body was rebuilt shows up again.
                chipOptions.selectedState = [this, option] { return m_chosen && *m_chosen == option; };
                auto *chip = new FormToggleChip(chipOptions, body);
                QObject::connect(chip, &TapArea::tapped, chip, [this, option] { choose(option); });
                // Fills row by row: with three columns, the option at index 4 goes to row 1,
                // column 1.
                grid->addWidget(chip, i / columns, i % columns);
                m_chips.append(chip);
            }
            // Equal stretch shares the width evenly among the columns, even if the last row is not
            // full.
            for (int c = 0; c < columns; ++c)
                grid->setColumnStretch(c, 1);
            column->addLayout(grid);
        }
    }
    AppButton::Options button;
    button.label = kSubmitLabel.toString();
    button.height = 50;
    m_submit = new AppButton(button, body);
    m_submit->setObjectName(u"criterion_submit"_s);
    QObject::connect(m_submit, &TapArea::tapped, m_submit, [this] { submit(); });
    column->addSpacing(5);
    column->addWidget(m_submit);
    return body;
}

// One option at a time: the new choice replaces the old one, and each chip is told whether it
// matches. Tapping the chosen option again leaves it chosen.
void CriterionValueDialog::choose(const FormToggle &option)
{
    m_chosen = option;
    for (FormToggleChip *chip : chips())
        chip->setSelected(chip->toggle() == option);
}

void CriterionValueDialog::close()
{
    if (m_dialog)
        m_dialog->close();
}

void CriterionValueDialog::submit()
{
    // Taken as a local copy because close() may end the connection that keeps this object alive.
    // After close() no member may be read, so everything handed on below is held in locals too.
    const auto done = onDone;
    if (!showsRange()) {
        // An option without a key counts as "0", while an empty text means that nothing was
        // chosen. openBinderFilterField relies on this difference and compares keys in the same
        // way.
        const QString key = m_chosen ? QString::number(m_chosen->key.value_or(0)) : QString();
        const QString chosenTitle = m_chosen ? recordTitle(m_chosen->title) : QString();
        const bool chosen = m_chosen.has_value();
        close();
        if (done)
            done(chosen ? key : QString(), chosen ? chosenTitle : QString());
        return;
    }
    const QString from = m_from ? m_from->text() : QString();
    const QString to = m_to ? m_to->text() : QString();
    // The range is checked before closing, so a refused one leaves the dialog open with its texts
    // for the user to correct.
    const auto accepted = isDate ? acceptDateRange(from, to) : acceptNumberRange(from, to);
    if (!accepted) {
        showToast(QString::fromUtf16(kRangeRefusedText), true);
        return;
    }
    close();
    if (done)
        done(accepted->first, accepted->second);
}

void CriterionValueDialog::pickInto(AppTextField *field)
{
    // Only date and year ranges have a sheet to pick from; a typed number range must not open one.
    if (!field || !(isDate || isYear))
        return;
    DatePickerSheet::Options options;
    options.title = u"انتخاب تاریخ"_s;
    options.mode = isYear ? PDatePickerMode::year : PDatePickerMode::day;
    // The sheet starts from the text already in the field, which is the only place an earlier pick
    // is kept.
    options.initialValue = isYear ? yearPickerStart(field->text()) : datePickerStart(field->text());
    auto *sheet = new DatePickerSheet(options);
    // The handler gets a guarded field and a copy of the flag instead of this, so it depends on
    // neither the field nor the dialog description still being there.
    const QPointer<AppTextField> target(field);
    const bool year = isYear;
    QObject::connect(sheet, &DatePickerSheet::selected, field, [target, year](qint64 millis) {
        // The sheet reports milliseconds, but the field receives a Jalali year or date as text,
        // and submit() reads that text back like a typed one.
        if (target)
            target->setText(year ? QString::number(jalaliYearOf(millis)) : formatJalaliDate(millis));
    });
    sheet->show(field);
}

// ---- the pickers

AppDialog *pickBinderDistrict(QWidget *context, SessionManager &session, BinderCriterionReceiver receive)
{
    // The four record pickers differ only in title, source of the records, criterion key and the
    // member that holds the name; pickBinderReference does the rest.
    return pickBinderReference(context, u"انتخاب محله"_s, accountRows<District>(session.store(), District_::userId),
                               u"district_ref"_s, &District::title, std::move(receive));
}

AppDialog *pickBinderCity(QWidget *context, SessionManager &session, BinderCriterionReceiver receive)
{
    return pickBinderReference(context, u"انتخاب شهر"_s,
                               AccountRepository(session.apiSession(), session.store()).loadCities(), u"city_ref"_s,
                               &City::title, std::move(receive));
}

AppDialog *pickBinderHashtag(QWidget *context, SessionManager &session, BinderCriterionReceiver receive)
{
    // The service is needed only until getAll has returned; the list shown afterwards works on the
    // records themselves.
    const HashtagService service(session.apiSession(), session.store(), FileService::signedInUserTokens(session.store()));
    return pickBinderReference(context, u"انتخاب برچسب"_s, service.getAll(), u"hashtag_ref"_s, &Hashtag::title,
                               std::move(receive));
}

AppDialog *pickBinderAgent(QWidget *context, SessionManager &session, BinderCriterionReceiver receive)
{
    const AccountRepository accounts(session.apiSession(), session.store());
    const AccessRights rights = accounts.accessRights();
    // Members are found by the owner of the account, not by the signed-in user, and are listed by
    // full name.
    return pickBinderReference(context, u"کاربر بنگاه من"_s, accounts.agencyMembers(rights.accountOwner()),
                               u"agent_ref"_s, &User::fullName, std::move(receive));
}

AppDialog *pickBinderDate(QWidget *context, SessionManager &session, BinderCriterionReceiver receive)
{
    // The list pickers get this check from showPickList. CriterionValueDialog::show tests only for
    // a null context, so visibility has to be checked here.
    if (!context || !context->isVisible())
        return nullptr;
    auto dialog = std::make_shared<CriterionValueDialog>();
    // Makes the fields read-only with a day picker behind them, and makes submit() judge the range
    // as dates.
    dialog->isDate = true;
    dialog->title = u"تاریخ"_s;
    // Input 1 lends the fields its settings; without it they take plain ones.
    dialog->formInput = ServiceLocator::get<FormCardRepository>(session.store())->getById<FormInput>(ObjectId(1));
    dialog->onDone = [receive](const QString &start, const QString &end) { receive(binderDateCriterion(start, end)); };
    return CriterionValueDialog::show(dialog, context);
}

// ---- the field list

void openBinderFilterField(QWidget *context, SessionManager &session, const std::vector<FilterCriterion> &criteria,
                           const QString &key, BinderCriterionReceiver receive)
{
    // Checked again although the field list did so when it opened: by the time a field is chosen,
    // the calling screen may be hidden.
    if (!context || !context->isVisible())
        return;
    // The key decides the way from here: an input leads to a range dialog, a card to a record
    // list, the date range or an option dialog, and any other kind to nothing.
    const BinderFieldChoice choice = binderFieldChoiceOf(key);
    const auto cards = ServiceLocator::get<FormCardRepository>(session.store());
    if (choice.kind == BinderFieldChoice::Kind::input) {
        const auto input = cards->getById<FormInput>(ObjectId(choice.id));
        // An input that is not in the store opens nothing, and the receiver is not called.
        if (!input)
            return;
        auto dialog = std::make_shared<CriterionValueDialog>();
        dialog->formInput = input;
        // The build year is picked from a year sheet instead of being typed.
        dialog->isYear = input->key == u"build_year"_s;
        // Worked out now from the criteria gathered so far and kept as a number, so the callback
        // does not need the caller's vector, which may be gone by then.
        const qint64 trade = binderSummaryTradeOf(criteria);
        LocalStore *hub = &session.store();
        const FormInput chosen = *input;
        dialog->onDone = [hub, chosen, trade, receive](const QString &from, const QString &to) {
            receive(binderInputCriterion(*hub, chosen, from, to, trade));
        };
        CriterionValueDialog::show(dialog, context);
        return;
    }
    if (choice.kind != BinderFieldChoice::Kind::card)
        return;
    // These negative ids have pickers of their own and must return before the lookup below, which
    // is meant for stored form cards. Any other id goes on to that lookup.
    switch (choice.id) {
    case -1: pickBinderDistrict(context, session, receive); return;
    case -2: pickBinderCity(context, session, receive); return;
    case -3: pickBinderHashtag(context, session, receive); return;
    case -4: pickBinderAgent(context, session, receive); return;
    case -5: pickBinderDate(context, session, receive); return;
    default: break;
    }
    const auto card = cards->getById<FormCard>(ObjectId(choice.id));
    if (!card)
        return;
    auto dialog = std::make_shared<CriterionValueDialog>();
    dialog->formCard = card;
    const FormCard chosenCard = *card;
    // The title that comes as the second text is not needed, as the whole option is found again by
    // its key in the copied card.
    dialog->onDone = [chosenCard, receive](const QString &toggleKey, const QString &) {
        // Nothing chosen, or nothing to choose: no criterion.
        if (toggleKey.isEmpty())
            return;
        std::optional<FormToggle> option;
        for (const FormToggle &toggle : chosenCard.toggles) {
            // The first match wins if two options share a key. The fallback to 0 has to stay the
            // same as in submit(), or an option without a key would not be found again.
            if (QString::number(toggle.key.value_or(0)) == toggleKey) {
                option = toggle;
                break;
            }
        }
        // No criterion may come of the card and option, and then the receiver is left alone.
        if (const auto criterion = binderCardCriterion(chosenCard, option))
            receive(*criterion);
    };
    CriterionValueDialog::show(dialog, context);
}

AppDialog *pickBinderFilterField(QWidget *context, SessionManager &session,
                                 const std::vector<FilterCriterion> &criteria, BinderCriterionReceiver receive)
{
    if (!context || !context->isVisible())
        return nullptr;
    // No list of fields for these criteria means that no dialog opens and the caller gets null.
    const auto fields = binderFilterFields(session.store(), criteria);
    if (!fields)
        return nullptr;
    QStringList titles;
    for (const BinderFilterField &field : *fields)
        titles << field.title;
    // The screen may be gone when a field is chosen; the guarded pointer is null then and the
    // choice is dropped. The session below has no such guard.
    const QPointer<QWidget> where(context);
    SessionManager *owner = &session;
    // The callback keeps its own copies of the criteria and the fields. Titles and fields share
    // one order, so the position chosen in the list leads to the right key.
    return showPickList(context, u"انتخاب فیلتر"_s, titles,
                        [where, owner, criteria, receive, keys = *fields](int position) {
                            if (where)
                                openBinderFilterField(where, *owner, criteria, keys[std::size_t(position)].key, receive);
                        });
}

} // namespace dv

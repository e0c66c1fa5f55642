/*
 * Builds one row of a file form from its stored input and keeps it in step with the form's bloc.
 * The constructor picks a shape from the input's keys, builds the widgets for it and ends with
 * refresh, which copies label, value and button visibility out of the state. Changes run the other
 * way: typed text goes through onTextChanged and send, picked values leave from the picker
 * callbacks, and both reach the bloc as events. m_previous keeps the last text seen, which tells a
 * paste from a keystroke. The buttons over the box lie outside the layout, so placeOverlays
 * positions them by hand.
 */
#include "files/form/FormInputField.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/OwnerAutocompleteField.h"
#include "common/controls/TextFields.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ListDialogs.h"
#include "common/geometry/Placement.h"
#include "common/pickers/DatePickerSheet.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "widgets/form/DistrictPicker.h"
#include "files/form/RequestedDistrictsPanel.h"
#include "files/form/FileFormBloc.h"
#include "repositories/AccountRepository.h"
#include "server/JsonFields.h"
#include "services/files/FileFormTexts.h"
#include "services/files/FileLabels.h"
#include "services/files/FileListArgs.h"
#include "store/entities/Tenant.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {
constexpr int kRoundSide = 36;
constexpr int kGenderWidth = 70;
constexpr int kGenderHeight = 50;

// Both tests give false for a missing key, so an input without keys ends up as a plain text field.
bool contains(const std::optional<QString> &text, QStringView part) { return text && text->contains(part); }
bool is(const std::optional<QString> &text, QStringView value) { return text && *text == value; }

QString genderTitle(qint64 code) { return code == 2 ? u"خانم"_s : u"آقا"_s; }

AppIconButton *roundButton(const QString &icon, QWidget *parent)
{
    // A radius of half the side, 18 for 36, makes the square button a circle. It starts hidden;
    // refresh decides when it shows.
    auto *button = new AppIconButton({.radius = kRoundSide / 2.0, .background = PaletteSlot::card,
                                      .icon = AppIcon::mdi(icon), .iconSize = 20, .iconColor = PaletteSlot::accent,
                                      .elevation = 1},
                                     parent);
    button->setFixedSize(kRoundSide, kRoundSide);
    button->hide();
    return button;
}
} // namespace

FormInputField::Shape FormInputField::shapeOf(const FormInput &input)
{
    // City and build year open a picker under whatever parent they stand, while due_date does so
    // because of its tenant parent.
    if (is(input.parentKey, u"district") || is(input.key, u"city") || is(input.key, u"build_year")
        || (is(input.parentKey, u"tenant") && is(input.key, u"due_date")))
        return Shape::picker;
    if (is(input.parentKey, u"customer") && is(input.key, u"name_family"))
        return Shape::ownerName;
    if (is(input.parentKey, u"customer") && is(input.key, u"mobile_1"))
        return Shape::mobile;
    return Shape::plain;
}

QString FormInputField::labelFor(const FormInput &input, qint64 tradeType)
{
    // Codes above 8 drop by 8 before the test: 14 becomes 6 and takes the request title, 10
    // becomes 2 and takes the ordinary one. A code of 0 also stays below 5.
    const qint64 live = tradeType > 8 ? tradeType - 8 : tradeType;
    return (live >= 5 ? input.requestTitle : input.title).value_or(QString());
}

QString FormInputField::cleanPhoneText(const QString &text)
{
    // The digits are converted first, because the search for +98 below would miss a prefix written
    // in Persian digits.
    QString cleaned = normaliseDigits(text);
    cleaned.replace(u"+98"_s, u"0"_s);
    cleaned.remove(u' ');
    cleaned.remove(u'-');
    cleaned = cleaned.trimmed();
    // Text such as +98 0912 345 6789 has become 009123456789 by now, twelve characters, and loses
    // its first zero to give 09123456789. One character goes, however long the text is.
    if (cleaned.size() > 11)
        cleaned.remove(0, 1);
    return cleaned;
}

bool FormInputField::isNumberKeyboard(const FormInput &input)
{
    return input.inputType == 2 || input.inputType == 3;
}

bool FormInputField::isRightToLeft(const FormInput &input)
{
    return contains(input.key, u"address") || contains(input.key, u"name");
}

// m_shape is worked out from m_input, not from the parameter that was moved away, so m_input has
// to stay declared before m_shape in the class.
FormInputField::FormInputField(FileFormBloc &bloc, FormInput input, FormKeyAction action, QWidget *parent)
    : QWidget(parent), m_bloc(bloc), m_input(std::move(input)), m_action(action), m_shape(shapeOf(m_input))
{
    setObjectName(m_input.parentKey.value_or(QString()) + u'.' + m_input.key.value_or(QString()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    m_caption = new AppText(QString(), {.color = PaletteSlot::textSecondary, .size = 15, .maxLines = 1}, this);
    column->addWidget(m_caption);
    const auto &access = m_bloc.state().access;
    switch (m_shape) {
    case Shape::picker:
        buildTextField(true);
        m_clear = roundButton(u"close"_s, this);
        connect(m_clear, &TapArea::tapped, this, &FormInputField::clearPicked);
        break;
    case Shape::ownerName:
        // Without an access record the test is false, and the name becomes an ordinary text field
        // with no suggestions.
        buildOwner(access && access->hasSensitiveInfoAccess());
        break;
    case Shape::mobile:
        buildTextField(false);
        m_customerFiles = roundButton(u"fileAccount"_s, this);
        connect(m_customerFiles, &TapArea::tapped, this, &FormInputField::openCustomerFiles);
        break;
    case Shape::plain:
        buildTextField(false);
        break;
    }
    // This has to come last: refresh fills the widgets built above and decides whether the round
    // buttons appear.
    refresh(m_bloc.state());
}

void FormInputField::buildTextField(bool picker)
{
    KeyboardType keyboard = isNumberKeyboard(m_input) ? KeyboardType::number : KeyboardType::text;
    // A telephone number may come pasted with its "+98", blanks and dashes, which the
    // phone step then cleans.
    const bool phone = contains(m_input.key, u"mobile") || contains(m_input.key, u"phone");
    // The customer's mobile gets the phone keyboard whatever its input type; another phone field
    // gets it if its type asked for numbers.
    if (m_shape == Shape::mobile || (phone && keyboard == KeyboardType::number))
        keyboard = KeyboardType::phone;
    // A field the file keeps as a number takes only a number, whatever keyboard its input names.
    const auto number = FileViewModel::numberKindOf(m_input.key.value_or(QString()), m_input.parentKey.value_or(QString()));
    // Only a text keyboard is changed here, so a phone keyboard chosen above is kept.
    if (number != FileViewModel::FieldNumber::none && keyboard == KeyboardType::text)
        keyboard = KeyboardType::number;
    AppTextField::Options options;
    options.wholeNumber = number == FileViewModel::FieldNumber::whole;
    // A missing, zero or negative length leaves the option at its default.
    if (m_input.maxLength && *m_input.maxLength > 0)
        options.maxLength = int(*m_input.maxLength);
    options.thousands = m_input.currency;
    options.keyboard = keyboard;
    options.readOnly = picker;
    options.textSize = 18;
    m_field = new AppTextField(options, this);
    m_field->editor()->setLayoutDirection(isRightToLeft(m_input) && m_shape != Shape::mobile ? Qt::RightToLeft
                                                                                              : Qt::LeftToRight);
    m_field->setFixedHeight(picker ? kPickerHeight : 55);
    layout()->addWidget(m_field);
    if (picker) {
        // The picker's value is chosen, never typed: the whole field is one tap area.
        m_cover = new TapArea(this);
        m_cover->setCursor(Qt::PointingHandCursor);
        connect(m_cover, &TapArea::tapped, this, &FormInputField::openPicker);
        // A picker leaves before the two connections below, so onTextChanged does not send its
        // text. clearPicked and the picker callbacks must therefore send for themselves.
        return;
    }
    connect(m_field, &AppTextField::changed, this, &FormInputField::onTextChanged);
    connect(m_field, &AppTextField::submitted, this, &FormInputField::submitted);
}

void FormInputField::buildOwner(bool suggestions)
{
    m_suggestions = suggestions;
    if (suggestions) {
        OwnerAutocompleteField::Options options;
        if (m_input.maxLength && *m_input.maxLength > 0)
            options.maxLength = int(*m_input.maxLength);
        m_owner = new OwnerAutocompleteField(options, this);
        layout()->addWidget(m_owner);
        connect(m_owner, &OwnerAutocompleteField::changed, this, [this](const QString &text) {
            // A signal that repeats the last text sends nothing to the bloc.
            if (text == m_previous)
                return;
            m_previous = text;
            send(m_input.currency ? QString(text).remove(u',') : normaliseDigits(text));
        });
        connect(m_owner, &OwnerAutocompleteField::selected, this, [this](const OwnerOption &option) {
            // The focus goes first, because refresh leaves a focused field alone and would not
            // write the picked contact's name into it.
            m_owner->lineEdit()->clearFocus();
            // An option carries just the name and mobile, so the contact is looked up again by
            // both. Where two contacts share the pair the first one wins; if none matches, nothing
            // is sent.
            for (const Contact &contact : *m_bloc.state().contacts) {
                if (contact.fullName.value_or(QString()) == option.title
                    && contact.mobile.value_or(QString()) == option.subtitle) {
                    m_bloc.add(ContactPicked{contact.serverId.value_or(QString())});
                    return;
                }
            }
        });
    } else {
        buildTextField(false);
    }
    m_gender = new TapArea(this);
    m_gender->setFixedSize(kGenderWidth, kGenderHeight);
    m_gender->setCursor(Qt::PointingHandCursor);
    auto *inside = new QVBoxLayout(m_gender);
    inside->setContentsMargins(0, 0, 0, 0);
    m_genderText = new AppText(QString(), {.color = PaletteSlot::accent, .size = 16, .bold = true,
                                           .align = Qt::AlignCenter, .maxLines = 1},
                               m_gender);
    // The label lies on top of the tap area, so it lets the mouse through to m_gender.
    m_genderText->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(m_genderText);
    // Two choices: a tap moves to the other one.
    connect(m_gender, &TapArea::tapped, this, [this] { chooseGender(m_genderCode == 2 ? 1 : 2); });
    // The choice stands over the box: it follows the box wherever the layout moves it.
    QWidget *box = m_owner ? static_cast<QWidget *>(m_owner->inputBox()) : static_cast<QWidget *>(m_field);
    // The box's place in this widget adds up from its own offset and those of its parents, so each
    // widget on the way up is watched. Watching the box alone would miss a move of its container.
    for (QWidget *moving = box; moving && moving != this; moving = moving->parentWidget())
        moving->installEventFilter(this);
    // The choice stands at the start of the box, so the keyboard meets it before the
    // name: Tab then goes from the name straight on to the next field, and Shift+Tab
    // from that field straight back to the name.
    if (QWidget *line = editor())
        setTabOrder(m_gender, line);
}

bool FormInputField::eventFilter(QObject *watched, QEvent *event)
{
    // Qt has already set the new geometry when it sends these events, so placeOverlays reads the
    // new position. The event is then passed on, not consumed.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

QWidget *FormInputField::editor() const
{
    if (m_owner)
        return m_owner->lineEdit();
    return m_field ? m_field->editor() : nullptr;
}

QString FormInputField::text() const
{
    if (m_owner)
        return m_owner->lineEdit()->text();
    return m_field ? m_field->text() : QString();
}

QString FormInputField::label() const { return m_caption->text(); }

void FormInputField::refresh(const FileFormState &state)
{
    m_caption->setText(labelFor(m_input, state.tradeType));
    if (m_owner) {
        QList<OwnerOption> options;
        for (const Contact &contact : *state.contacts) {
            const QString name = contact.fullName.value_or(QString());
            // A contact without a name makes no option; one without a mobile does, with an empty
            // subtitle.
            if (!name.isEmpty())
                options.append(OwnerOption{name, contact.mobile.value_or(QString())});
        }
        m_owner->setOptions(options);
    }
    if (m_gender) {
        const std::shared_ptr<Contact> customer = state.file ? state.file->file().customer.target() : nullptr;
        // No file, no linked customer and no stored gender all give code 1.
        m_genderCode = customer && customer->gender.value_or(1) == 2 ? 2 : 1;
        m_genderText->setText(genderTitle(m_genderCode) + u" ▾"_s);
    }
    // The field being typed in already shows what it sent.
    const bool typing = editor() && editor()->hasFocus() && m_shape != Shape::picker;
    if (!typing) {
        const QString value =
            formInputFieldText(fileFormInputText(state.file.get(), *state.selectedDistricts, m_input), m_input);
        // Equal text is not written again, since setShownText would also move a text field's
        // cursor to the end.
        if (value != text())
            setShownText(value);
        // The shown value is the base for the next length check in onTextChanged. Without it, the
        // first keystroke in a phone field filled with 11 digits would be compared with an older
        // text and could pass for a paste.
        m_previous = value;
    }
    if (m_clear)
        m_clear->setVisible(!text().isEmpty());
    if (m_customerFiles)
        m_customerFiles->setVisible(state.customerHasFiles);
    placeOverlays();
}

void FormInputField::setShownText(const QString &text)
{
    if (m_owner) {
        // Blocking m_owner keeps its changed signal from sending a value that came from the state
        // straight back to it.
        const QSignalBlocker quiet(m_owner);
        m_owner->lineEdit()->setText(text);
    } else if (m_field) {
        m_field->setText(text);
        if (auto *line = m_field->lineEdit())
            line->setCursorPosition(int(text.size()));
    }
}

void FormInputField::typeText(const QString &text)
{
    // The owner field's signals stay on here, as its changed handler does the sending. A text
    // field gets its onTextChanged call directly below.
    if (m_owner) {
        m_owner->lineEdit()->setText(text);
        return;
    }
    setShownText(text);
    onTextChanged(text);
}

void FormInputField::onTextChanged(const QString &text)
{
    const bool phone = contains(m_input.key, u"mobile") || contains(m_input.key, u"phone");
    // A length change of two or more counts as a paste: an empty field that receives 11 digits
    // jumps by 11 and is cleaned as a whole. A single keystroke changes the length by one and is
    // left as typed, so a plus sign or dash can stand while the user goes on. Deleting a selection
    // of several characters takes the paste path too.
    if (phone && std::abs(text.size() - m_previous.size()) > 1) {
        applyPhoneText(text);
        return;
    }
    m_previous = normaliseDigits(text);
    // The grouping commas are for display: 1,500,000 is sent as 1500000.
    send(m_input.currency ? normaliseDigits(QString(text).remove(u',')) : normaliseDigits(text));
}

void FormInputField::applyPhoneText(const QString &text)
{
    const QString cleaned = cleanPhoneText(text);
    setShownText(cleaned);
    // m_previous takes the cleaned text, not the pasted one, so the next keystroke again counts as
    // a change of one character.
    m_previous = cleaned;
    send(cleaned);
}

void FormInputField::send(const QString &text) { m_bloc.add(FileFormInputChanged{text, m_input}); }

void FormInputField::submitted()
{
    // Return either follows the tab order or drops the focus, after which refresh may write to the
    // field again.
    if (m_action == FormKeyAction::next)
        focusNextChild();
    else if (editor())
        editor()->clearFocus();
}

void FormInputField::chooseGender(qint64 code)
{
    // Any code other than 2 becomes 1. The label changes at once, without waiting for the bloc;
    // the next refresh sets it from the customer's stored gender.
    m_genderCode = code == 2 ? 2 : 1;
    if (m_genderText)
        m_genderText->setText(genderTitle(m_genderCode) + u" ▾"_s);
    m_bloc.add(GenderChanged{m_genderCode});
}

void FormInputField::openPicker()
{
    const QString key = m_input.key.value_or(QString());
    // shapeOf makes a title a picker only under the district parent, so here the key stands for
    // the districts.
    if (key == u"title")
        pickDistricts();
    else if (key == u"city")
        pickCity();
    else if (key == u"build_year")
        pickBuildYear();
    else if (key == u"due_date")
        pickDueDate();
}

void FormInputField::clearPicked()
{
    const QString key = m_input.key.value_or(QString());
    // For districts and city the bloc is told to drop the choice, and the text follows with
    // refresh. A year or date is emptied in the field here and sent as empty text.
    if (key == u"title") {
        m_bloc.add(FileFormDistrictsAdded{std::nullopt});
    } else if (key == u"city") {
        m_bloc.add(CitySelected{std::nullopt});
    } else if (key == u"build_year" || key == u"due_date") {
        setShownText(QString());
        send(QString());
    }
    if (m_clear)
        m_clear->setVisible(!text().isEmpty());
}

void FormInputField::pickDistricts()
{
    const auto &access = m_bloc.state().access;
    // The callbacks hold a guarded pointer, so an answer that comes after the bloc is gone does
    // nothing.
    QPointer<FileFormBloc> bloc(&m_bloc);
    auto picker = std::make_shared<DistrictMultiPicker>();
    picker->all = *m_bloc.state().districts;
    picker->multiSelect = false;
    picker->canAdd = access && access->isManager();
    picker->onAdded = [bloc](const District &district) {
        if (bloc)
            bloc->add(FileFormDistrictsAdded{std::vector<District>{district}});
    };
    picker->onSubmit = [bloc](const std::vector<District> &chosen) {
        // With multiSelect off the first entry is the choice. An empty choice changes nothing, as
        // clearing belongs to clearPicked.
        if (bloc && !chosen.empty())
            bloc->add(FileFormDistrictsAdded{std::vector<District>{chosen.front()}});
    };
    picker->create = districtCreator(m_bloc);
    showDistrictMultiPicker(picker, this);
}

void FormInputField::pickCity()
{
    const std::vector<City> cities = AccountRepository(m_bloc.api(), m_bloc.hub()).loadCities();
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = u"انتخاب شهر"_s;
    dialog->icon = HeaderIcon{AppIcon::mdi(u"cityVariant"_s), 22};
    // Entries follow the order of cities, so a position in the dialog is also an index into the
    // vector. The callback keeps its own copy, because the local vector is gone once this method
    // returns.
    for (const City &city : cities)
        dialog->entries.append(ListDialogItem{.title = city.title.value_or(QString())});
    QPointer<FileFormBloc> bloc(&m_bloc);
    dialog->onSelect = [bloc, cities](int position) {
        if (bloc && position >= 0 && position < int(cities.size()))
            bloc->add(CitySelected{cities[std::size_t(position)]});
    };
    SearchableListDialog::show(dialog, this);
}

void FormInputField::pickBuildYear()
{
    bool number = false;
    // The field holds the year as text and is read back from there; empty or unreadable text opens
    // the sheet at the current Jalali year. The sheet works in milliseconds, so the year goes in
    // as the start of that year and the chosen moment is turned back into a year below.
    int year = normaliseDigits(text()).toInt(&number);
    if (!number)
        year = jalaliYearOf(QDateTime::currentMSecsSinceEpoch());
    auto *sheet = new DatePickerSheet(
        {.title = u"انتخاب سال ساخت"_s, .initialValue = jalaliYearStartMillis(year), .mode = PDatePickerMode::year});
    QPointer self(this);
    connect(sheet, &DatePickerSheet::selected, this, [self](qint64 millis) {
        if (!self)
            return;
        const QString chosen = QString::number(jalaliYearOf(millis));
        self->setShownText(chosen);
        self->send(chosen);
        if (self->m_clear)
            self->m_clear->show();
    });
    sheet->show(this);
}

void FormInputField::pickDueDate()
{
    const FileViewModel *file = m_bloc.state().file.get();
    const std::shared_ptr<Tenant> tenant = file ? file->file().tenant.target() : nullptr;
    // The starting point is the stored moment, not the shown text, which is a formatted date. A
    // value below 1 counts as not set and gives the sheet no initial date.
    const qint64 stored = tenant ? tenant->dueDate.value_or(0) : 0;
    auto *sheet = new DatePickerSheet({.title = u"انتخاب تاریخ تخلیه"_s,
                                       .initialValue = stored >= 1 ? std::optional<qint64>(stored) : std::nullopt,
                                       .mode = PDatePickerMode::day});
    QPointer self(this);
    connect(sheet, &DatePickerSheet::selected, this, [self](qint64 millis) {
        if (!self)
            return;
        // Shown and sent text differ here: the user sees a Jalali date, the bloc gets the
        // milliseconds as digits.
        self->setShownText(formatJalaliDate(millis));
        self->send(QString::number(millis));
        if (self->m_clear)
            self->m_clear->show();
    });
    sheet->show(this);
}

void FormInputField::openCustomerFiles()
{
    const FileFormState &state = m_bloc.state();
    FileListArgs args;
    const QString trades[] = {u"1"_s, u"16"_s};
    // The filter goes by the contact id in the state, while the page title below takes the mobile
    // of the file's linked customer and ends after its fixed words if there is none.
    args.filters.push_back(FilterCriterion::make(u"customer_id"_s, QString::number(state.customerContactId)));
    args.filters.push_back(FilterCriterion::make(u"trade_ref"_s, trades[0], trades[1]));
    args.filters.push_back(FilterCriterion::make(u"ignore_delete"_s, u"true"_s));
    const std::shared_ptr<Contact> customer = state.file ? state.file->file().customer.target() : nullptr;
    args.pageTitle = u"فایل های "_s + (customer ? customer->mobile.value_or(QString()) : QString());
    args.isFiltered = true;
    args.lottieAnimation = AppGlobals::assetsDirectory() + u"/lottie/anim_guitar.json"_s;
    pushRoute(this, u"file_list"_s, queryArguments(args.toJson()));
}

void FormInputField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void FormInputField::placeOverlays()
{
    QWidget *box = m_owner ? static_cast<QWidget *>(m_owner->inputBox()) : static_cast<QWidget *>(m_field);
    // Until a box is built there is nothing to line up with.
    if (!box)
        return;
    const QRect area(box->mapTo(this, QPoint(0, 0)), box->size());
    if (m_cover) {
        // The raise calls set the stacking order: the cover goes first and the round buttons after
        // it. The other way round, the cover would take the taps meant for the clear button.
        m_cover->setGeometry(area);
        m_cover->raise();
    }
    const Placement placement(this);
    // The clear and files buttons sit near the end edge, the Mr/Ms choice at the start.
    const QRect end = placement.atEnd(area.adjusted(8, 0, -8, 0), kRoundSide);
    // The button is centred on the box: in a picker 60 high it starts 12 below the top edge, in a
    // field 55 high 9 below it, as the half is dropped.
    const QRect button(end.x(), area.y() + (area.height() - kRoundSide) / 2, kRoundSide, kRoundSide);
    // A picker has just the clear button and the mobile field just the files button, so one
    // rectangle serves both. Hidden buttons are placed too and stand right when they appear.
    for (AppIconButton *overlay : {m_clear, m_customerFiles}) {
        if (overlay) {
            overlay->setGeometry(button);
            overlay->raise();
        }
    }
    if (m_gender) {
        const QRect start = placement.atStart(area.adjusted(4, 0, -4, 0), kGenderWidth);
        m_gender->setGeometry(start.x(), area.y() + (area.height() - kGenderHeight) / 2, kGenderWidth, kGenderHeight);
        m_gender->raise();
    }
}

} // namespace dv

/*
 * Draws the screen on which a new binder is put together and turns its taps into events for the
 * state holder. The page shows one part at a time, the colour grid or the form, and builds a new
 * part when the status asks for the other. Taps in the form come up as signals; the page sends an
 * event at once or opens a dialog whose result becomes one. A change of state comes back through
 * draw, which swaps the part if needed and hands the state to the form. The opener's callback has
 * to be taken from its slot while the page is being built.
 */
#include "binders/BinderFormPage.h"

#include "services/wardrobes/BinderCriteria.h"
#include "binders/BinderFilterEditor.h"
#include "binders/BinderSlots.h"
#include "binders/DrawnBinder.h"
#include "binders/WardrobeWall.h"
#include "common/assets/AssetImage.h"
#include "common/controls/Buttons.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/TextInputDialog.h"
#include "common/frames/PageFrame.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/TabActions.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"
#include "common/theme/ThemeChange.h"
#include "repositories/AccountRepository.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kColumnWidth = 700;

// The column is centred once the window is wider than 700: a width of 1000 gives 150 on each side,
// a width of 700 or less gives 0.
int sideMargin(int width) { return width > kColumnWidth ? (width - kColumnWidth) / 2 : 0; }

QString shownTitle(const std::optional<QString> &title) { return title.value_or(QString()); }

// A list of one card's options; the one chosen goes to the holder as Chosen{key, title}.
template <class Chosen>
AppDialog *pickOption(QWidget *context, BinderFormBloc *holder, QString title, std::vector<FormToggle> choices)
{
    // The dialog reports only a position, so the options are kept in the same order as the entries
    // and shared with the callback, which runs after this function has returned.
    const auto options = std::make_shared<std::vector<FormToggle>>(std::move(choices));
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = std::move(title);
    for (const FormToggle &option : *options)
        dialog->entries.append(ListDialogItem{shownTitle(option.title), {}, {}, {}, {}, {}});
    const QPointer<BinderFormBloc> bloc(holder);
    dialog->onSelect = [bloc, options](int position) {
        // The page and its state holder may be gone by the time a row is tapped; the range check
        // guards the index into options.
        if (!bloc || position < 0 || position >= int(options->size()))
            return;
        const FormToggle &option = (*options)[std::size_t(position)];
        bloc->add(Chosen{option.key.value_or(0), shownTitle(option.title)});
    };
    return SearchableListDialog::show(dialog, context);
}

AppText *previewText(double size, int maxLines, QWidget *parent)
{
    AppTextOptions options;
    options.size = size;
    options.align = Qt::AlignCenter;
    options.maxLines = maxLines;
    options.color = ThemeColor(QColor(0x21, 0x21, 0x21));
    auto *text = new AppText(QString(), options, parent);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    return text;
}

// The binder's picture: the asset of its number, else the binder drawn in its colour.
QImage fallbackBinder(qint64 color, QSize size)
{
    // Colours run from 1 to 20 and then start over: 20 gives 20, 21 gives 1 and 45 gives 5. Zero,
    // the value before a colour is chosen, and negative numbers give 1.
    const int code = color >= 1 ? int((color - 1) % 20) + 1 : 1;
    return drawnBinderImage(swatchForColorCode(code), size);
}

} // namespace

// ---- BinderFormPreview

BinderFormPreview::BinderFormPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"BinderFormPreview"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_texts = new QWidget(this);
    auto *column = new QVBoxLayout(m_texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_name = previewText(24, 2, m_texts);
    m_trade = previewText(26, 1, m_texts);
    m_property = previewText(26, 1, m_texts);
    m_filters = previewText(14, 2, m_texts);
    m_filters->setFixedSize(270, 35);
    column->addWidget(m_name);
    column->addWidget(m_trade);
    column->addSpacing(15);
    column->addWidget(m_property);
    column->addSpacing(20);
    column->addWidget(m_filters, 0, Qt::AlignHCenter);
    column->addStretch();
}

// A name of the binder's own takes the place of the trade, property and filter lines; without one
// they appear as far as the criteria go. With [trade, property, a, b] and the property chosen, the
// trade, the property and "a b" are shown. Until a trade is picked the list has one entry, and
// none of these lines is shown.
void BinderFormPreview::show(const BinderFormState &state)
{
    m_color = state.color;
    const bool named = state.name.has_value();
    const std::size_t n = state.criteria.size();
    m_name->setText(state.name.value_or(QString()));
    m_name->setVisible(named);
    m_trade->setText(n >= 2 ? shownTitle(state.criteria[0].title) : QString());
    m_trade->setVisible(!named && n >= 2);
    m_property->setText(state.propertyChosen && n >= 2 ? shownTitle(state.criteria[1].title) : QString());
    m_property->setVisible(!named && state.propertyChosen);
    QStringList filters;
    for (std::size_t i = 2; i < n; ++i)
        filters << shownTitle(state.criteria[i].title);
    m_filters->setText(filters.join(u' '));
    m_filters->setVisible(!named && n >= 3);
    // The picture depends on the colour and on dark mode alone, so changing the name or adding a
    // filter does not load it again.
    if (m_loaded != m_color || m_loadedDark != isDarkMode()) {
        m_loaded = m_color;
        m_loadedDark = isDarkMode();
        m_picture = QPixmap();
        const QPointer<BinderFormPreview> self(this);
        loadAssetImage(binderImageAsset(m_color), true, this, [self](const QPixmap &pixmap) {
            if (!self)
                return;
            self->m_picture = pixmap;
            // The picture's size decides where the label is, so the texts are placed again once it
            // is known.
            self->placeTexts();
            self->update();
        });
    }
    placeTexts();
    update();
}

void BinderFormPreview::setShownHeight(int height)
{
    m_shownHeight = height;
    update();
}

QStringList BinderFormPreview::shownTexts() const
{
    QStringList out;
    for (const AppText *text : {m_name, m_trade, m_property, m_filters}) {
        if (!text->isHidden())
            out << text->text();
    }
    return out;
}

QRect BinderFormPreview::pictureRect() const
{
    if (!m_picture.isNull()) {
        // The whole picture is fitted and kept at the top: 400 by 800 in a preview of 700 by 550
        // becomes 275 by 550, starting at x = 212.
        const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - fitted.width()) / 2, 0), fitted);
    }
    const int w = std::min(width(), 320);
    return QRect((width() - w) / 2, 0, w, height());
}

void BinderFormPreview::placeTexts()
{
    // The texts stand on the binder's label.
    const QRect target = pictureRect();
    // At least the filter box's 270, whatever the picture's width.
    const int textWidth = std::min(width(), std::max(270, std::min(target.width() - 24, 300)));
    // For a picture 275 wide, 275 - 24 is 251, which the minimum raises to 270; one 500 wide is
    // held to 300. A preview narrower than that limits the texts to its own width.
    m_texts->setGeometry(target.center().x() - textWidth / 2, target.top() + 30, textWidth, 220);
}

void BinderFormPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTexts();
}

void BinderFormPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The binder reaches below the upper area, which cuts it off.
    painter.setClipRect(QRect(0, 0, width(), m_shownHeight));
    const QRect target = pictureRect();
    if (!m_picture.isNull())
        painter.drawPixmap(target, m_picture);
    else
        painter.drawImage(target.topLeft(), fallbackBinder(m_color, target.size()));
}

// ---- BinderCriterionRow

BinderCriterionRow::BinderCriterionRow(const FilterCriterion &criterion, QWidget *parent)
    : QWidget(parent), m_criterion(criterion)
{
    setFixedHeight(50);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 8, 0);
    AppTextOptions options;
    options.maxLines = 1;
    m_title = new AppText(shownTitle(criterion.title), options, this);
    // The title lets the mouse through so that a tap on the text reaches the row.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_title, 1);
    // The trade and property rows offer no removal, as the state holder counts on them at index 0
    // and 1. A criterion without the flag counts as removable.
    if (!criterion.isDefault.value_or(false)) {
        AppIconButton::Options close;
        close.icon = AppIcon::mdi(u"close"_s);
        close.radius = 17;
        close.iconSize = 20;
        close.iconColor = ThemeColor(QColor(0xD3, 0x2F, 0x2F));
        close.background = PaletteSlot::card;
        m_remove = new AppIconButton(close, this);
        m_remove->setObjectName(u"criterion_remove"_s);
        connect(m_remove, &TapArea::tapped, this, &BinderCriterionRow::removeTapped);
        row->addWidget(m_remove);
    }
}

QString BinderCriterionRow::title() const { return m_title->text(); }

void BinderCriterionRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppPalette::cardOutline(), 1));
    painter.setBrush(AppPalette::card());
    // Half a pixel inwards puts the middle of the one-pixel pen on pixel centres, which keeps the
    // outline sharp and inside the widget. A radius of 25 is half the row's height, so the ends
    // are round.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 25, 25);
}

void BinderCriterionRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

// ---- BinderFormBody

BinderFormBody::BinderFormBody(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"BinderFormBody"_s);
    m_preview = new BinderFormPreview(this);
    AppIconButton::Options button;
    button.radius = 25;
    button.iconSize = 26;
    button.elevation = 2;
    button.background = PaletteSlot::card;
    button.icon = AppIcon::mdi(u"palette"_s);
    m_colorButton = new AppIconButton(button, this);
    m_colorButton->setObjectName(u"binder_color"_s);
    button.icon = AppIcon::mdi(u"pencil"_s);
    m_renameButton = new AppIconButton(button, this);
    m_renameButton->setObjectName(u"binder_rename"_s);
    connect(m_colorButton, &TapArea::tapped, this, &BinderFormBody::colorTapped);
    connect(m_renameButton, &TapArea::tapped, this, &BinderFormBody::renameTapped);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(10, 15, 10, 15);
    m_list->setSpacing(10);
    // This stretch stays last for good: it keeps the rows at the top, and show inserts in front of
    // it.
    m_list->addStretch();
    m_scroll->setWidget(list);

    const QPointer<BinderFormBody> self(this);
    loadAssetImage(u"shelves_back/img_back01"_s, true, this, [self](const QPixmap &pixmap) {
        if (self) {
            self->m_background = pixmap;
            self->update();
        }
    });
    m_backgroundDark = isDarkMode();
}

// Rebuilds the whole list for each state instead of comparing old and new rows. Whether the filter
// and submit buttons follow the rows is decided by binderCriteriaListLayout from the number of
// criteria and propertyChosen.
void BinderFormBody::show(const BinderFormState &state)
{
    m_preview->show(state);
    // Later: the tap of a row or button may be what brought this state.
    while (m_list->count() > 1) {
        // takeAt hands over the layout item, which does not own its widget, so the two are deleted
        // separately. The loop stops at one item, the stretch.
        QLayoutItem *item = m_list->takeAt(0);
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const BinderCriteriaListLayout layout = binderCriteriaListLayout(int(state.criteria.size()), state.propertyChosen);
    int at = 0;
    for (int i = 0; i < layout.rows && i < int(state.criteria.size()); ++i) {
        // A copy, because the lambdas below outlive both this loop and the state passed in.
        const FilterCriterion criterion = state.criteria[std::size_t(i)];
        auto *row = new BinderCriterionRow(criterion);
        connect(row, &BinderCriterionRow::tapped, this, [this, criterion] { Q_EMIT rowTapped(criterion); });
        connect(row, &BinderCriterionRow::removeTapped, this, [this, criterion] { Q_EMIT removeTapped(criterion); });
        m_list->insertWidget(at++, row);
    }
    const auto wide = [&](const QString &label, const QString &name, const ThemeColor &background) {
        AppButton::Options options;
        options.label = label;
        options.height = 55;
        options.background = background;
        options.radii = CornerRadii::all(25);
        auto *button = new AppButton(options);
        button->setObjectName(name);
        // insertWidget gives the button its parent; at counts on from the rows, so the buttons
        // land below them and above the stretch.
        m_list->insertWidget(at++, button);
        return button;
    };
    m_addFilter = nullptr;
    m_submit = nullptr;
    if (layout.addFilterButton) {
        m_addFilter = wide(u"انتخاب فیلتر"_s, u"binder_add_filter"_s, ThemeColor(QColor(0x0D, 0x47, 0xA1)));
        connect(m_addFilter, &TapArea::tapped, this, &BinderFormBody::addFilterTapped);
    }
    if (layout.submitButton) {
        m_submit = wide(u"ثبت"_s, u"binder_submit"_s, ThemeColor(QColor(0x2E, 0x7D, 0x32)));
        connect(m_submit, &TapArea::tapped, this, &BinderFormBody::submitTapped);
    }
}

QList<BinderCriterionRow *> BinderFormBody::rows() const
{
    QList<BinderCriterionRow *> out;
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *row = qobject_cast<BinderCriterionRow *>(m_list->itemAt(i)->widget()))
            out.append(row);
    }
    return out;
}

int BinderFormBody::margin() const { return sideMargin(width()); }

// Three sevenths of the height, in whole pixels: 700 gives 300, 500 gives 214.
int BinderFormBody::upperHeight() const { return height() * 3 / 7; }

void BinderFormBody::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect upper(0, 0, width(), upperHeight());
    if (m_background.isNull())
        painter.fillRect(upper, isDarkMode() ? QColor(0x3E, 0x27, 0x23) : QColor(0xD7, 0xCC, 0xC8));
    else
        painter.drawTiledPixmap(upper, m_background);
    painter.fillRect(QRect(0, upper.bottom() + 1, width(), height() - upper.height()), AppPalette::background());
}

void BinderFormBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void BinderFormBody::place()
{
    const int m = margin();
    const int upper = upperHeight();
    // The preview reaches 300 below the upper area, where the list covers it.
    m_preview->setShownHeight(std::max(0, upper - 50));
    // For a form 700 high the upper area is 300: the preview starts at 50, is 550 high and paints
    // its first 250, so the picture is cut exactly where the list begins. A very low window would
    // make upper - 50 negative, hence the max.
    m_preview->setGeometry(m, 50, width() - 2 * m, std::max(0, upper - 50) + 300);
    const QSize button = m_colorButton->sizeHint();
    // The colour button at the bottom-left corner, the name button at the bottom-right.
    m_colorButton->setGeometry(m + 10, upper - 10 - button.height(), button.width(), button.height());
    m_renameButton->setGeometry(width() - m - 10 - button.width(), upper - 10 - button.height(), button.width(),
                                button.height());
    m_scroll->setGeometry(m, upper, width() - 2 * m, height() - upper);
    m_colorButton->raise();
    m_renameButton->raise();
}

// ---- BinderFormPage

BinderFormPage::BinderFormPage(SessionManager &session, const QString &shelvesId, QWidget *parent)
    : QWidget(parent), m_session(session)
{
    // Taken now: the slot is empty again before anything else can open.
    std::optional<PendingRouteResult> callback = takePendingRouteResult();

    m_host = new QWidget;
    auto *hostLayout = new QVBoxLayout(m_host);
    hostLayout->setContentsMargins(0, 0, 0, 0);

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"palette"_s);
    // The page answers the back button itself, since back from the colour grid can mean a return
    // to the form.
    frame.header.backClosesRoute = false;
    frame.body = m_host;
    m_frame = new PageFrame(std::move(frame));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    fillBackground(this, PaletteSlot::background);
    connect(m_frame->headerBar(), &PageHeaderBar::backTapped, this, &BinderFormPage::goBack);

    m_bloc = new BinderFormBloc(session, std::move(callback), BinderFormActions::ofShell(), this);
    // Connected before the load event is added, so the first state is drawn too.
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    m_bloc->add(LoadBinderForm{shelvesId});
}

// Back from the colour grid returns to the form if a colour was chosen before, by sending that
// same colour again. In the first grid after loading the colour is still 0 and there is no form to
// return to, so the screen closes.
void BinderFormPage::goBack()
{
    const BinderFormState &state = m_bloc->state();
    if (state.status == DravonelCreateStatus::colorSelect && state.color > 0) {
        m_bloc->add(BinderColorSelected{state.color});
        return;
    }
    // m_closing is shared with draw, so the screen is closed at most once, whether by back or by a
    // finished submit.
    if (!m_closing) {
        m_closing = true;
        closeScreen(this);
    }
}

void BinderFormPage::draw(const BinderFormState &state)
{
    if (state.status == DravonelCreateStatus::close) {
        if (!m_closing) {
            m_closing = true;
            closeScreen(this);
        }
        // Stops here, or the switch below would treat close as a form state and draw into a screen
        // that is leaving.
        return;
    }
    switch (state.status) {
    case DravonelCreateStatus::open: showPart(Shown::nothing); break;
    case DravonelCreateStatus::colorSelect: showPart(Shown::colors); break;
    default: showPart(Shown::form); break;
    }
    // There is a body only while the form is the current part. Coming back from the grid makes a
    // new one, which gets its whole content from this state.
    if (m_body)
        m_body->show(state);
}

void BinderFormPage::showPart(Shown part)
{
    // Many states change within the same part, which is then kept and not faded in again. The
    // check of m_current lets the first call build a part even if the requested one equals the
    // starting value of m_shown.
    if (part == m_shown && m_current)
        return;
    m_shown = part;
    // Later: the tap that switches the part may still be running inside it.
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    // Cleared at once, as the old part is still waiting for its deletion and must not get another
    // state.
    m_picker = nullptr;
    m_body = nullptr;
    QWidget *next = nullptr;
    const QPointer<BinderFormBloc> bloc(m_bloc);
    if (part == Shown::colors) {
        auto *picker = new BinderColorPicker([bloc](int look) {
            if (bloc)
                bloc->add(BinderColorSelected{look});
        });
        m_picker = picker;
        next = picker;
    } else if (part == Shown::form) {
        auto *body = new BinderFormBody;
        connect(body, &BinderFormBody::colorTapped, this, [this] { m_bloc->add(OpenBinderColorGrid{}); });
        connect(body, &BinderFormBody::renameTapped, this, [this] { openRename(); });
        connect(body, &BinderFormBody::addFilterTapped, this, [this] { pickFilter(); });
        connect(body, &BinderFormBody::submitTapped, this, [this] { pickAccessUsers(); });
        connect(body, &BinderFormBody::removeTapped, this,
                [this](const FilterCriterion &criterion) { m_bloc->add(RemoveBinderCriterion{criterion}); });
        connect(body, &BinderFormBody::rowTapped, this, [this](const FilterCriterion &criterion) {
            if (criterion.key == u"trade"_s)
                pickTradeType();
            else if (criterion.key == u"property"_s)
                pickPropertyType();
        });
        m_body = body;
        next = body;
    } else {
        next = new QWidget;
    }
    m_current = next;
    m_host->layout()->addWidget(next);
    // The new part fades in.
    auto *fade = new QGraphicsOpacityEffect(next);
    fade->setOpacity(0);
    next->setGraphicsEffect(fade);
    auto *animation = new QVariantAnimation(next);
    animation->setDuration(kSwitchMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const QPointer<QWidget> shown(next);
    connect(animation, &QVariantAnimation::valueChanged, next, [fade](const QVariant &value) { fade->setOpacity(value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, next, [shown] {
        // Fully shown: no effect left to slow the drawing down.
        if (shown)
            shown->setGraphicsEffect(nullptr);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

AppDialog *BinderFormPage::pickTradeType()
{
    if (!isVisible())
        return nullptr;
    return pickOption<SelectBinderTradeType>(this, m_bloc, u"نوع معامله"_s, binderTradeOptions(m_session.store()));
}

AppDialog *BinderFormPage::pickPropertyType()
{
    if (!isVisible())
        return nullptr;
    std::vector<FormToggle> options =
        binderPropertyOptions(m_session.store(), binderTradeCodeOf(m_bloc->state().criteria));
    // No card for the trade: the list does not open.
    if (options.empty())
        return nullptr;
    return pickOption<SelectBinderPropertyType>(this, m_bloc, u"نوع ملک"_s, std::move(options));
}

// The editor gets the current criteria, as the fields on offer depend on the trade and property
// type. Each finished criterion comes back as an event, and the state holder turns away
// duplicates.
AppDialog *BinderFormPage::pickFilter()
{
    const QPointer<BinderFormBloc> bloc(m_bloc);
    return pickBinderFilterField(this, m_session, m_bloc->state().criteria, [bloc](const FilterCriterion &criterion) {
        if (bloc)
            bloc->add(AddBinderCriterion{criterion});
    });
}

AppDialog *BinderFormPage::openRename()
{
    const QPointer<BinderFormBloc> bloc(m_bloc);
    auto dialog = std::make_shared<TextInputDialog>(
        u"ویرایش نام دراونل"_s,
        [bloc](const QString &name) {
            if (bloc)
                bloc->add(ChangeBinderName{name});
        },
        u"نام دراونل"_s);
    dialog->initialText = m_bloc->state().name.value_or(QString());
    return TextInputDialog::show(dialog, this);
}

// The last step before the submit: the user ticks members of the account owner's agency, and
// confirming sends their ids. accessRights is missing until the load event has been handled, and
// until then no list opens.
AppDialog *BinderFormPage::pickAccessUsers()
{
    const BinderFormState &state = m_bloc->state();
    if (!state.accessRights)
        return nullptr;
    const std::vector<User> members = AccountRepository(m_session.apiSession(), m_session.store())
                                          .agencyMembers(state.accessRights->accountOwner());
    auto dialog = std::make_shared<CheckListDialog>();
    dialog->title = u"تعیین سطح دسترسی"_s;
    dialog->icon = AppIcon::mdi(u"accountCheck"_s);
    // The server id travels as the payload, because it, not the shown name, goes into the access
    // list; nobody is ticked at first.
    for (const User &member : members)
        dialog->entries.append(SelectableItem{shownTitle(member.fullName), false, member.serverId.value_or(QString()), {}});
    const QPointer<BinderFormBloc> bloc(m_bloc);
    // The dialog holds this callback, so a shared pointer inside it would keep the dialog alive
    // for good; the weak one breaks the circle.
    const std::weak_ptr<CheckListDialog> weak = dialog;
    dialog->onConfirm = [bloc, weak] {
        const auto shown = weak.lock();
        if (!bloc || !shown)
            return;
        QStringList access;
        for (const SelectableItem &entry : shown->entries) {
            if (entry.selected)
                access << entry.payload.toString();
        }
        bloc->add(SubmitBinderForm{access});
    };
    return CheckListDialog::show(dialog, this);
}

void openBinderForm(QWidget *context, qint64 shelvesId, std::function<void(const BinderViewModel &)> created)
{
    // created is wrapped so that it runs only for a result with a binder in it. The state holder
    // calls the wrapper with a CreatedBinder after the server's answer and before the screen
    // closes.
    PendingRouteResult callback = routeResultOf<CreatedBinder>([created = std::move(created)](const CreatedBinder &made) {
        if (made.binder && created)
            created(*made.binder);
    });
    pushRouteForResult(context, u"dravonel_create"_s, shelvesIdArguments(shelvesId), std::move(callback));
}

QWidget *buildBinderFormPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // Without a session above the parent the route shows an empty widget, as the page holds a
    // reference and cannot be built without one.
    if (!session)
        return new QWidget(parent);
    return new BinderFormPage(*session, routeText(request.value), parent);
}

} // namespace dv

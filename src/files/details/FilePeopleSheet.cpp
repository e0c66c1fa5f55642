/*
 * Shows the people behind a file with their phone numbers in a sheet. The model decides at
 * construction what the user may see and who there is to choose; the view builds its body from the
 * model's fields. A tapped tab has the model refill its one set of name and number fields, after
 * which the view replaces the body and animates to the new height, so the model must change before
 * the body is built. The route listens to the height signal and places the sheet again at each
 * step.
 */
#include "files/details/FilePeopleSheet.h"

#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "common/geometry/Placement.h"
#include "common/messages/AppToast.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "files/details/VisitHoursEditor.h"
#include "store/entities/Contact.h"
#include "store/entities/TradeTypes.h"
#include "store/entities/Tenant.h"
#include "store/entities/Visit.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

QFont sheetFont(double size)
{
    QFont font(u"IranBakhFarsi"_s);
    // Pixel sizes are whole numbers, so a fraction is cut off: 18.9 gives 18.
    font.setPixelSize(static_cast<int>(size));
    return font;
}

AppText *whiteText(const QString &text, double size, QWidget *parent, Qt::Alignment align = Qt::AlignCenter)
{
    return new AppText(text, {.color = QColor(Qt::white), .size = size, .align = align}, parent);
}

} // namespace

// FilePeopleSheet

FilePeopleSheet::FilePeopleSheet(FileViewModel fileView, AccessRights rights)
    : file(std::move(fileView)), accessRights(std::move(rights))
{
    // Reads the member, because the parameter has already been moved from.
    const File &f = file.file();
    // This flag comes from a detail value, not from the tenant record, so it can be true while
    // tenant.target() is null. Code that reads the record checks for that.
    hasTenant = file.detailValue(u"701"_s, u"condition"_s) == u"true";
    hasGuard = f.guard.target() != nullptr;
    canSeeContacts = accessRights.canSeeSensitiveInfo(f);
    isRequest = isRequestTrade(f.tradeType);
    hasVisitHours = f.visit.target() != nullptr;
    // Leaves before any name, number or amount is filled in, so without the right these fields
    // stay empty. The flags above are set either way.
    if (!canSeeContacts)
        return;
    if (hasTenant) {
        const auto tenantRecord = f.tenant.target();
        // Zero stands for no due date, whether the record, its date or both are missing, and gives
        // an empty text instead of a formatted date.
        const qint64 due = tenantRecord ? tenantRecord->dueDate.value_or(0) : 0;
        vacateDate = due != 0 ? formatJalaliDate(due) : QString();
        // The amounts and the date are filled here once; selectPerson() does not touch them, so
        // they survive switching between people.
        mortgage = groupThousands(file.detailValue(u"mortgage"_s, u"tenant"_s));
        rent = groupThousands(file.detailValue(u"rent"_s, u"tenant"_s));
    }
    // Matches the initial selectedPerson, which is the owner.
    fillOwner();
}

// Writes all five fields even without a customer, so nothing of a person chosen before remains.
// The view shows numbers 1 and 2, the mobiles, in one row and 3 and 4, the phones, in the next.
void FilePeopleSheet::fillOwner()
{
    const auto customer = file.file().customer.target();
    name = customer ? customer->fullName.value_or(QString()) : QString();
    number1 = customer ? customer->mobile.value_or(QString()) : QString();
    number2 = customer ? customer->mobile2.value_or(QString()) : QString();
    number3 = customer ? customer->phone.value_or(QString()) : QString();
    number4 = customer ? customer->phone2.value_or(QString()) : QString();
}

// Refills the shared fields for the person and leaves them alone when contacts may not be seen.
// The view does not notice by itself; it has to rebuild its body afterwards.
void FilePeopleSheet::selectPerson(int person)
{
    if (!canSeeContacts)
        return;
    selectedPerson = person;
    // The tenant and the guard have a single number, so the owner's other three must go;
    // fillOwner() sets them again in the default case.
    number2.clear();
    number3.clear();
    number4.clear();
    switch (person) {
    case tenant: {
        // The name is a detail value while the number comes from the tenant record, so either can
        // be empty without the other.
        name = file.detailValue(u"name"_s, u"tenant"_s);
        const auto record = file.file().tenant.target();
        number1 = record ? record->phone.value_or(QString()) : QString();
        break;
    }
    case guard: {
        const auto contact = file.file().guard.target();
        name = contact ? contact->fullName.value_or(QString()) : QString();
        number1 = contact ? contact->mobile.value_or(QString()) : QString();
        break;
    }
    default:
        // Takes the owner and also an unknown value: 7 ends up as 0, so selectedPerson matches the
        // fields.
        selectedPerson = owner;
        fillOwner();
    }
}

QList<int> FilePeopleSheet::tabs() const
{
    // The owner alone leaves nothing to choose, so no tabs are offered. With a guard but no tenant
    // the list is 0, 2: a person's number is not its place in the bar.
    if (!canSeeContacts || (!hasTenant && !hasGuard))
        return {};
    QList<int> out{owner};
    if (hasTenant)
        out.append(tenant);
    if (hasGuard)
        out.append(guard);
    return out;
}

QString FilePeopleSheet::tabLabel(int person) const
{
    switch (person) {
    case tenant: return u"مستاجر"_s;
    case guard: return u"نگهبان"_s;
    default: return isRequest ? u"متقاضی"_s : u"مالک"_s;
    }
}

// PeopleNumberCell

PeopleNumberCell::PeopleNumberCell(const AppIcon &icon, QString number, double size, QWidget *parent)
    : TapArea(parent), m_icon(icon), m_number(std::move(number)), m_size(size)
{
    // The height is twice the font size: 36 for a size of 18, 44 for 22.
    setFixedHeight(static_cast<int>(m_size * 2));
}

QSize PeopleNumberCell::sizeHint() const { return QSize(120, static_cast<int>(m_size * 2)); }

void PeopleNumberCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = sheetFont(m_size);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(m_number);
    const double total = 18 + 5 + textWidth;
    const Placement placement(this);
    // Centres icon, gap and number as one group. In a cell 170 wide a number of 99 makes 122 in
    // all, so the icon starts at 24 and the text at 47. A group wider than the cell starts at 0,
    // which keeps the first digits visible.
    const double start = std::max(0.0, (width() - total) / 2);
    const QRectF iconBox = placement.place(QRectF(start, 0, 18, height()));
    m_icon.paint(painter, iconBox, 18, Qt::white);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRectF textBox = placement.place(QRectF(start + 23, 0, width() - start - 23, height()));
    painter.drawText(textBox, placement.textAlignment(Qt::AlignLeading | Qt::AlignVCenter), m_number);
    // Painted last, so the ink lies over the icon and the number.
    paintInk(painter, roundedPath(QRectF(rect()), CornerRadii::all(8)), Qt::white);
}

// PeopleTabBar

PeopleTabBar::PeopleTabBar(QList<Tab> tabs, int selected, QWidget *parent)
    : QWidget(parent), m_tabs(std::move(tabs)), m_selected(selected), m_position(indexOf(selected))
{
    // The initial position is found with indexOf(), which reads m_tabs; that works because m_tabs
    // is declared before m_position and so is initialised first.
    setFixedHeight(kHeight);
    m_slide.setDuration(kSlideMs);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toDouble();
        update();
    });
}

// Turns a person into a place in the bar; one without a tab gives 0, the first place.
int PeopleTabBar::indexOf(int person) const
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i).person == person)
            return i;
    }
    return 0;
}

// Choosing the current person again does nothing and emits nothing. Otherwise the selection
// changes at once and the coloured ground follows.
void PeopleTabBar::choose(int person)
{
    if (person == m_selected)
        return;
    m_selected = person;
    m_slide.stop();
    // Starts from where the ground stands now, so a choice made during a slide turns it around
    // without a jump.
    m_slide.setStartValue(m_position);
    // Converted to double because the animation interpolates between two values of the same type,
    // and the start is a double.
    m_slide.setEndValue(double(indexOf(person)));
    m_slide.start();
    // Sent after m_selected is set, so a listener that asks for the selected person gets the new
    // one.
    Q_EMIT changed(person);
}

void PeopleTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_tabs.isEmpty())
        return;
    const Placement placement(this);
    const double tabWidth = double(width()) / m_tabs.size();
    for (int i = 0; i < m_tabs.size(); ++i) {
        // Uses the same placed boxes as paintEvent(), so a tap meets the tab drawn there. On a
        // border shared by two tabs the lower index wins; a release outside the bar chooses
        // nothing.
        if (placement.place(QRectF(i * tabWidth, 0, tabWidth, height())).contains(event->position())) {
            choose(m_tabs.at(i).person);
            return;
        }
    }
}

void PeopleTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_tabs.isEmpty())
        return;
    const Placement placement(this);
    const QPainterPath bar = roundedPath(QRectF(rect()), CornerRadii::all(25));
    painter.fillPath(bar, Qt::white);
    const double tabWidth = double(width()) / m_tabs.size();
    // The gradient spans the whole bar, not one tab, so the ground changes its colours as it
    // slides.
    QLinearGradient ground(0, 0, width(), height());
    ground.setColorAt(0, AppPalette::gradientStart());
    ground.setColorAt(1, AppPalette::gradientEnd());
    painter.save();
    // Keeps the square-cornered ground inside the bar's rounded ends.
    painter.setClipPath(bar);
    // The position may lie between two tabs: in a bar 360 wide with three tabs, 0.5 puts the
    // ground at 60.
    painter.fillRect(placement.place(QRectF(m_position * tabWidth, 0, tabWidth, height())), ground);
    painter.restore();
    for (int i = 0; i < m_tabs.size(); ++i) {
        const Tab &tab = m_tabs.at(i);
        const QRectF box = placement.place(QRectF(i * tabWidth, 0, tabWidth, height()));
        // Follows the selection and not the sliding ground, so icon and label change colour as
        // soon as the tab is chosen.
        const QColor tone = tab.person == m_selected ? QColor(Qt::white) : AppPalette::accent();
        tab.icon.paint(painter, QRectF(box.left(), box.top() + 6, box.width(), 28), 25, tone);
        painter.setFont(sheetFont(16));
        painter.setPen(tone);
        painter.drawText(QRectF(box.left(), box.top() + 34, box.width(), 26), Qt::AlignCenter, tab.label);
    }
}

// FilePeopleSheetView

FilePeopleSheetView::FilePeopleSheetView(std::shared_ptr<FilePeopleSheet> sheet, QWidget *parent)
    : QWidget(parent), m_sheet(std::move(sheet))
{
    // Leaves the corners outside the rounded top see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    m_resize.setDuration(kResizeMs);
    m_resize.setEasingCurve(QEasingCurve::InOutCubic);
    // sizeHint() reports the stored height while the sheet moves, so it has to be stored before
    // the geometry is renewed and the route is told.
    connect(&m_resize, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shownHeight = value.toDouble();
        updateGeometry();
        Q_EMIT heightChanged();
    });
    connect(&m_resize, &QVariantAnimation::finished, this, [this] {
        // From here sizeHint() measures the content again instead of holding the animation's last
        // value.
        m_moving = false;
        updateGeometry();
        Q_EMIT heightChanged();
    });
    build();
}

void FilePeopleSheetView::build()
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(15, 10, 15, AppGlobals::multiWindowMode() ? 55 : 10);
    m_column->setSpacing(0);
    m_close = new AppIconButton({.radius = 18, .background = QColor(Qt::transparent),
                                 .icon = AppIcon::mdi(u"close"_s), .iconSize = 24, .iconColor = QColor(Qt::white)},
                                this);
    connect(m_close, &TapArea::tapped, this, [this] { ModalRoute::popAbove(this); });
    m_column->addWidget(m_close, 0, Qt::AlignLeading);
    // Without the right to see contacts the sheet ends after this text, and m_body, m_name and
    // m_tabs stay null.
    if (!m_sheet->canSeeContacts) {
        m_refusal = new AppText(m_sheet->kRefusalText.toString(),
                                {.color = QColor(Qt::white), .size = 18, .align = Qt::AlignJustify}, this);
        m_column->addWidget(m_refusal);
        m_column->addSpacing(20);
        return;
    }
    // Comes before the tab bar is added, which puts the person above the tabs.
    showPerson();
    const QList<int> people = m_sheet->tabs();
    if (!people.isEmpty()) {
        QList<PeopleTabBar::Tab> tabs;
        for (const int person : people) {
            const QString icon = person == FilePeopleSheet::owner    ? u"account"_s
                                 : person == FilePeopleSheet::tenant ? u"homeAccount"_s
                                                                     : u"shieldHome"_s;
            tabs.append({person, AppIcon::mdi(icon), m_sheet->tabLabel(person)});
        }
        m_tabs = new PeopleTabBar(tabs, m_sheet->selectedPerson, this);
        connect(m_tabs, &PeopleTabBar::changed, this, [this](int person) {
            // The order matters: the model is refilled, the body is built from it, and only then
            // can targetHeight() measure the new content.
            m_sheet->selectPerson(person);
            showPerson();
            m_resize.stop();
            m_moving = true;
            // Holds the present height, so the sheet does not jump before the animation's first
            // step.
            m_shownHeight = height();
            m_resize.setStartValue(double(height()));
            m_resize.setEndValue(double(targetHeight()));
            m_resize.start();
        });
        m_column->addWidget(m_tabs);
    }
}

// Puts a new body into the place of the old one. The spacing beneath it is added the first time
// only, or the sheet would grow by 20 with each change of person.
void FilePeopleSheetView::showPerson()
{
    QWidget *body = personBody();
    if (m_body) {
        m_column->replaceWidget(m_body, body);
        // By now m_name and m_visit have been set anew by personBody(), so neither points into the
        // body deleted here.
        delete m_body;
    } else {
        m_column->addWidget(body);
        m_column->addSpacing(20);
    }
    m_body = body;
}

// Builds the chosen person's part of the sheet from the model's current fields. The widgets are
// children of the body, so deleting it later removes them together with their connections.
QWidget *FilePeopleSheetView::personBody()
{
    const FilePeopleSheet &s = *m_sheet;
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_name = whiteText(s.name, 22, body);
    column->addWidget(m_name);
    const auto divider = [&] {
        column->addSpacing(10);
        column->addWidget(new FadingDivider(body));
        column->addSpacing(10);
    };
    divider();
    const auto copier = [this](PeopleNumberCell *cell) {
        // The number is read at the tap. Capturing the cell is fine because the connection ends
        // when the cell is deleted.
        connect(cell, &TapArea::tapped, this, [this, cell] {
            copyToClipboard(cell->number(), this, {}, FilePeopleSheet::kCopiedText.toString());
        });
        return cell;
    };
    // Equal stretch gives both cells half of the row. An empty number keeps its cell, which then
    // shows just the icon.
    const auto pair = [&](const QString &icon, const QString &first, const QString &second) {
        auto *row = new QHBoxLayout;
        row->addWidget(copier(new PeopleNumberCell(AppIcon::mdi(icon), first, 18, body)), 1);
        row->addWidget(copier(new PeopleNumberCell(AppIcon::mdi(icon), second, 18, body)), 1);
        column->addLayout(row);
    };
    // The previous button goes with its body; a new one is made only for an owner with visit
    // hours.
    m_visit = nullptr;
    if (s.selectedPerson == FilePeopleSheet::owner) {
        pair(u"cellphone"_s, s.number1, s.number2);
        divider();
        pair(u"phone"_s, s.number3, s.number4);
        if (s.hasVisitHours) {
            column->addSpacing(10);
            m_visit = new AppButton({.width = 200, .height = 65, .label = u"ساعت بازدید"_s}, body);
            m_visit->setFixedWidth(200);
            connect(m_visit, &TapArea::tapped, this, [this] {
                auto editor = std::make_shared<VisitHoursEditor>();
                // The hours are taken from the file at the tap, and the editor is opened for
                // reading only.
                editor->hours = VisitHours::fromVisit(m_sheet->file.file().visit.target().get());
                editor->readOnly = true;
                showVisitHoursSheet(editor, this);
            });
            column->addWidget(m_visit, 0, Qt::AlignHCenter);
            column->addSpacing(10);
        }
    } else {
        // The tenant and the guard have one number, so it gets the full width and a larger font.
        column->addWidget(copier(new PeopleNumberCell(AppIcon::mdi(u"cellphone"_s), s.number1, 22, body)));
        if (s.selectedPerson == FilePeopleSheet::tenant) {
            divider();
            auto *row = new QHBoxLayout;
            // A missing amount or date leaves its value empty, but the column and its label stay.
            const QList<std::pair<QString, QString>> columns = {
                {u"مبلغ رهن"_s, s.mortgage}, {u"مبلغ اجاره"_s, s.rent}, {u"تاریخ تخلیه"_s, s.vacateDate}};
            for (const auto &[label, value] : columns) {
                auto *cell = new QVBoxLayout;
                auto *title = new AppText(label, {.color = QColor(255, 255, 255, 178), .size = 16, .align = Qt::AlignCenter},
                                          body);
                // tenantTexts() finds labels and values by these object names, so a change here
                // must be made there too.
                title->setObjectName(u"tenantLabel"_s);
                auto *shown = new AppText(value, {.color = QColor(Qt::white), .size = 20, .align = Qt::AlignCenter, .maxLines = 1},
                                          body);
                // Large amounts step their font down rather than wrap.
                shown->setShrinkToFit(true);
                // Keeps the row's height when a value is empty or its font has shrunk.
                shown->setMinimumHeight(30);
                shown->setObjectName(u"tenantValue"_s);
                cell->addWidget(title);
                cell->addWidget(shown);
                row->addLayout(cell, 1);
            }
            column->addLayout(row);
        }
    }
    return body;
}

QList<PeopleNumberCell *> FilePeopleSheetView::numberCells() const
{
    return m_body ? m_body->findChildren<PeopleNumberCell *>() : QList<PeopleNumberCell *>{};
}

// Returns label and value in turn for each column, in the order they were created. The person's
// name is also an AppText but has no such object name, so it is left out.
QStringList FilePeopleSheetView::tenantTexts() const
{
    QStringList out;
    if (!m_body)
        return out;
    for (const AppText *text : m_body->findChildren<AppText *>()) {
        if (text->objectName() == u"tenantLabel" || text->objectName() == u"tenantValue")
            out.append(text->text());
    }
    return out;
}

int FilePeopleSheetView::targetHeight() const
{
    // Wrapped texts (the refusal, long names) take the lines they need at the sheet's width.
    const int w = width() > 0 ? width() : kMaxWidth;
    // Brings the layout up to date first, as the body may have been replaced just before and an
    // old size would then be measured.
    m_column->activate();
    return m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(w) : m_column->totalSizeHint().height();
}

QSize FilePeopleSheetView::sizeHint() const
{
    // The height the content needs, except while it moves to a new one.
    return QSize(kMaxWidth, m_moving ? static_cast<int>(std::lround(m_shownHeight)) : targetHeight());
}

void FilePeopleSheetView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, width(), height());
    ground.setColorAt(0, AppPalette::gradientStart());
    ground.setColorAt(1, AppPalette::gradientEnd());
    // Only the top corners are rounded, since the sheet rises from the bottom edge.
    painter.fillPath(roundedPath(QRectF(rect()), CornerRadii::top(15)), ground);
}

// FilePeopleSheetRoute

FilePeopleSheetRoute::FilePeopleSheetRoute(std::shared_ptr<FilePeopleSheet> sheet, QWidget *context)
    : SheetRoute(context, new FilePeopleSheetView(std::move(sheet)), Style{true, FilePeopleSheetView::kMaxWidth}),
      m_view(static_cast<FilePeopleSheetView *>(content()))
{
    // Each step of the view's height animation arrives here, and placing the content again is what
    // makes the sheet visibly grow or shrink.
    connect(m_view, &FilePeopleSheetView::heightChanged, this, [this] { placeContent(); });
}

FilePeopleSheetRoute *showFilePeopleSheet(const FileViewModel &file, const AccessRights &accessRights,
                                          QWidget *context)
{
    // The model is built from copies of both arguments, so the caller's objects need not outlive
    // this call.
    auto *route = new FilePeopleSheetRoute(std::make_shared<FilePeopleSheet>(file, accessRights), context);
    route->open();
    return route;
}

} // namespace dv

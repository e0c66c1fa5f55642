/*
 * Builds the dialog shell: a card with a column of header, divider, search field and body, where
 * all but the body can be switched off. The constructor adds the body last through buildBody(). A
 * change in the search field, or the callback handed to the body, runs redraw(), which refreshes a
 * RefreshableBody in place and builds any other body anew. present() creates and opens the dialog,
 * and show() also waits until it has closed.
 */
#include "AppDialog.h"

#include "common/dialogs/BodySlot.h"
#include "common/frames/AppBackButton.h"
#include "common/icons/IconView.h"
#include "common/text/AppText.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace dv {

namespace {

// The rounded card of the dialog, in its background colour.
class DialogCard : public QWidget {
public:
    DialogCard(std::optional<ThemeColor> background, QWidget *parent)
        : QWidget(parent), m_background(std::move(background))
    {
        // Leaves the corners outside the rounded shape see-through instead of filled.
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is resolved at each paint, so a repaint after a palette change picks up the
        // new tone.
        paintSurface(painter, QRectF(rect()), CornerRadii::all(20),
                     m_background ? m_background->resolve() : AppPalette::card(), 0);
    }

private:
    std::optional<ThemeColor> m_background;
};

} // namespace

FadingDivider::FadingDivider(QWidget *parent) : QWidget(parent)
{
    // Two whole pixels make room for the line, which is only 1.25 high.
    setFixedHeight(2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FadingDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), 0);
    const QColor shades[] = {QColor(0xF5, 0xF5, 0xF5), QColor(0xE0, 0xE0, 0xE0), QColor(0xBD, 0xBD, 0xBD),
                             QColor(0xE0, 0xE0, 0xE0), QColor(0xF5, 0xF5, 0xF5)};
    // Puts the shades at 0, 0.25, 0.5, 0.75 and 1. The divisor must be 4.0, as integer division
    // would put the first four at 0.
    for (int i = 0; i < 5; ++i)
        gradient.setColorAt(i / 4.0, shades[i]);
    painter.fillRect(QRectF(0, 0, width(), 1.25), gradient);
}

AppDialog::AppDialog(const AppDialogOptions &options, QWidget *context)
    : DialogRoute(context, nullptr, Style{options.barrierDismissible, QColor(0, 0, 0, 0x61), 200, true, 0.8}),
      m_options(options)
{
    // From here on the options are read from the m_options copy, because the lambdas below run
    // when the caller's object may be gone.
    m_card = new DialogCard(m_options.background, this);
    setContent(m_card);
    m_card->setLayoutDirection(Qt::RightToLeft);
    // The extra 20 is the column's left and right margins: a width of 550 makes a card of 570 and
    // leaves 550 for the content.
    m_card->setFixedWidth(static_cast<int>(m_options.width) + 20);
    m_column = new QVBoxLayout(m_card);
    m_column->setContentsMargins(10, 10, 10, 10);
    m_column->setSpacing(0);

    if (m_options.showHeader) {
        m_header = new QWidget(m_card);
        m_header->setFixedHeight(55);
        auto *row = new QHBoxLayout(m_header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (m_options.icon) {
            row->addWidget(new IconView(m_options.icon->icon, m_options.icon->size, m_options.icon->color, m_header));
            row->addSpacing(10);
        }
        if (!m_options.title.isEmpty()) {
            m_title = ellipsisText(PaletteSlot::accent, m_options.title, 20, m_header);
            row->addWidget(m_title, 1);
        } else {
            // Takes the room of the missing title, so the close control stays at the far end of
            // the row.
            row->addStretch(1);
        }
        if (m_options.showClose) {
            m_close = new AppBackButton(PaletteSlot::accent, false, m_header);
            connect(m_close, &TapArea::tapped, this, [this] {
                if (m_options.onClose)
                    m_options.onClose();
                else
                    ModalRoute::popAbove(m_card);
            });
            m_close->setAccessibleName(QStringLiteral("close"));
            row->addWidget(m_close);
        }
        m_column->addWidget(m_header);
    }
    if (m_options.showDivider) {
        m_divider = new FadingDivider(m_card);
        m_column->addWidget(m_divider);
    }
    if (m_options.showSearch) {
        m_column->addSpacing(10);
        AppSearchField::Options search;
        search.hint = m_options.searchHint;
        search.keyboard = m_options.searchKeyboard;
        m_search = new AppSearchField(search, m_card);
        // onSearch runs before redraw(), so the caller can filter its data first and the body then
        // shows the result.
        connect(m_search, &AppSearchField::changed, this, [this](const QString &text) {
            if (m_options.onSearch)
                m_options.onSearch(text);
            redraw();
        });
        m_column->addWidget(m_search);
    }
    if (m_options.showHeader)
        m_column->addSpacing(10);
    buildBody();
}

void AppDialog::buildBody()
{
    QWidget *built = nullptr;
    try {
        // The callback captures the dialog, so it must not be called after the dialog is gone. Nor
        // may a builder call it while building: the new body is not in place yet, so redraw()
        // would start the same builder again inside itself.
        built = m_options.body ? m_options.body(m_card, [this] { redraw(); }) : nullptr;
    } catch (const std::exception &error) {
        // A body that fails to build shows the general error in the dialog instead of taking
        // the screen down; the reason goes to the log.
        qWarning("A dialog body failed to build: %s", error.what());
        AppTextOptions failed;
        failed.color = QColor(0xF4, 0x43, 0x36);
        failed.align = Qt::AlignCenter;
        built = new AppText(QStringLiteral("خطایی رخ داده است (کد 102)"), failed, m_card);
    }
    // An unset builder, or one that returns null, ends up as an empty widget, so the lines below
    // always have one to work on.
    if (!built)
        built = new QWidget(m_card);
    // A builder may ignore the parent it was given; this makes the card the owner in any case.
    built->setParent(m_card);
    replaceBody(m_column, m_body, built);
}

void AppDialog::redraw()
{
    // The cast also gives null when there is no body yet, which leads to a build.
    if (auto *refreshable = qobject_cast<RefreshableBody *>(m_body))
        refreshable->refresh();
    else
        buildBody();
    // The card takes its new size first, so that placeContent() works with that size.
    m_card->adjustSize();
    placeContent();
}

AppDialog *AppDialog::present(const AppDialogOptions &options, QWidget *context)
{
    auto *dialog = new AppDialog(options, context);
    dialog->open();
    return dialog;
}

// The options are taken by value because a coroutine's reference parameter could dangle after a
// suspension; the copy lives in the coroutine's frame.
QCoro::Task<> AppDialog::show(AppDialogOptions options, QWidget *context)
{
    auto *dialog = present(options, context);
    // The result itself is dropped; the caller learns only that the dialog has closed.
    co_await dialog->result();
}

} // namespace dv

/*
 * Shows one story design in a scrolling column with its toggles, palettes and save button, and
 * saves the design as a picture. The settings live in members; a setter or the image picker
 * changes one and calls rebuild(), which hands the whole set to the design area and brings the
 * toggles back in line with the flags. The texts take another path: they sit in controllers owned
 * by the editor and shared with the design area. Saving is a coroutine that pauses before the
 * capture, so it has to check that the editor still exists when it resumes.
 */
#include "files/story/StoryTemplateEditor.h"

#include "common/clock/KitSleep.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "common/controls/Surface.h"
#include "common/dialogs/FileDialogs.h"
#include "common/controls/TextController.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "files/details/InfoDialog.h"
#include "files/story/StoryImageSaving.h"
#include "services/files/StoryTexts.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace dv {

namespace {

const QString kSaveTitle = u"ذخیره تصویر"_s;

// One toggle of the editor: its label and the flags it sets; it shows on while they all are
// (the extra field of the tall designs sets both extra rows).
struct StoryFlagToggle {
    // A view, not a copy: the labels are string literals, so toggles copied into lambdas can keep
    // pointing at them.
    QStringView label;
    std::vector<bool StoryFlags::*> flags;

    bool read(const StoryFlags &from) const
    {
        // With thirdRow on and fourthRow off, the toggle for both reads as off; switching it on
        // then sets the pair.
        return std::all_of(flags.begin(), flags.end(), [&](bool StoryFlags::*flag) { return from.*flag; });
    }
    void write(StoryFlags &to, bool on) const
    {
        for (bool StoryFlags::*flag : flags)
            to.*flag = on;
    }
};

// The two rows of toggles: the first by the design, the second the same for all.
std::array<std::vector<StoryFlagToggle>, 2> storyToggleRows(int design)
{
    using F = StoryFlags;
    // buildControls() and rebuild() both call this and match toggles by position: 0 to 2 are the
    // first row, 3 to 5 the second. The order for a given design must therefore stay the same
    // between calls.
    std::vector<StoryFlagToggle> first;
    if (design == 1)
        first = {{u"ردیف سوم", {&F::thirdRow}}, {u"ردیف چهارم", {&F::fourthRow}}, {u"متن دلخواه", {&F::customText}}};
    else
        first = {{u"فیلد اضافه", {&F::thirdRow, &F::fourthRow}},
                 {u"متن دلخواه", {&F::customText}},
                 {u"لایه تاریک", {&F::darkLayer}}};
    return {std::move(first),
            std::vector<StoryFlagToggle>{
                {u"تصاویر فایل", {&F::fileImages}}, {u"قیمت", {&F::price}}, {u"کد فایل", {&F::fileCode}}}};
}

QWidget *controlRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(0);
    return row;
}

} // namespace

StoryTemplateEditor::StoryTemplateEditor(const StoryImageState &state, QWidget *parent)
    : QWidget(parent), m_template(state.templateNumber), m_file(state.file), m_rights(state.accessRights)
{
    // The controllers have to exist before composeTexts() fills them and before the design area
    // receives them.
    for (int i = 0; i < kStoryTextCount; ++i)
        m_texts[size_t(i)] = new TextController(StoryTexts::placeholder(), this);
    m_texts[size_t(StoryText::custom)]->setText(kCustomStart.toString());
    composeTexts();

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The design takes the whole width: the scroll bar lies over it instead of beside it.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The card shows through the scroll view.
    for (QWidget *see : {static_cast<QWidget *>(m_scroll), m_scroll->viewport()}) {
        // The scroll area and its viewport are separate widgets with a background of their own, so
        // both are cleared.
        QPalette clear = see->palette();
        clear.setColor(QPalette::Window, Qt::transparent);
        see->setPalette(clear);
        see->setAutoFillBackground(false);
    }
    // A child of the editor rather than of the scroll area, so it can be placed freely. It mirrors
    // the hidden inner bar, which still does the scrolling.
    m_bar = new QScrollBar(Qt::Vertical, this);
    // The handle colour is written into the style sheet as text, so the sheet has to be built
    // again to pick up a new theme colour.
    followTheme(m_bar, [bar = m_bar] {
        bar->setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                                          "QScrollBar::handle:vertical { background: %1; border-radius: 2px; "
                                          "min-height: 24px; }"
                                          "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                                          "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
                               .arg(AppPalette::hint().name()));
    });
    QScrollBar *inner = m_scroll->verticalScrollBar();
    // The page step sets the length of the handle and is copied along with the range. When the
    // content fits, max equals min and the bar disappears.
    connect(inner, &QScrollBar::rangeChanged, m_bar, [this](int min, int max) {
        m_bar->setRange(min, max);
        m_bar->setPageStep(m_scroll->verticalScrollBar()->pageStep());
        m_bar->setVisible(max > min);
    });
    // The two bars drive each other without looping, because QScrollBar emits valueChanged only
    // when the value really changes.
    connect(inner, &QScrollBar::valueChanged, m_bar, &QScrollBar::setValue);
    connect(m_bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    m_bar->hide();

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_area = new StoryDesignArea(m_texts, content);
    connect(m_area, &StoryDesignArea::pickImageRequested, this, &StoryTemplateEditor::pickImage);
    column->addWidget(m_area, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(content);
    // Needs the content widget and its layout in place, and must come before rebuild(), which
    // walks the toggles created here.
    buildControls();
    rebuild();
}

// Left to QObject, children are deleted in the order they were added, which would take the
// controllers first.
StoryTemplateEditor::~StoryTemplateEditor()
{
    // The fields go before the texts they show.
    delete m_scroll;
}

void StoryTemplateEditor::composeTexts()
{
    // Without rights, an AccessRights with no user stands in, and without a file a null pointer is
    // passed, so the texts can be composed in either case.
    const AccessRights rights = m_rights ? *m_rights : AccessRights(std::nullopt, nullptr);
    const StoryTexts texts = composeStoryTexts(m_file ? &*m_file : nullptr, rights);
    // Values go to the controllers by index, and text() looks them up by the number of the
    // StoryText entry. The order here must follow that enum, or a text lands in the wrong field.
    const QString values[] = {texts.city,         texts.district,     texts.trade, texts.propertyType, texts.area,
                              texts.rooms,        texts.floor,        texts.age,   texts.firstAmount,  texts.secondAmount,
                              texts.code,         texts.agency,       texts.agent, texts.mobile,       texts.phone};
    for (size_t i = 0; i < std::size(values); ++i)
        m_texts[i]->setText(values[i]);
}

void StoryTemplateEditor::buildControls()
{
    // The cast relies on the constructor having given the content widget a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(m_scroll->widget()->layout());
    for (const std::vector<StoryFlagToggle> &toggles : storyToggleRows(m_template)) {
        QWidget *row = controlRow(m_scroll->widget());
        for (const StoryFlagToggle &toggle : toggles) {
            auto *box = new LabeledCheckbox({.label = toggle.label.toString(), .value = false}, row);
            row->layout()->addWidget(box);
            static_cast<QHBoxLayout *>(row->layout())->setStretchFactor(box, 1);
            m_toggles.append(box);
            // The toggle is captured by value because the rows being looped over are a temporary.
            // The change is made on a copy of the flags, so setFlags() stays the one place that
            // stores them and rebuilds.
            connect(box, &LabeledCheckbox::changed, this, [this, toggle](bool on) {
                StoryFlags next = m_flags;
                toggle.write(next, on);
                setFlags(next);
            });
        }
        column->addWidget(row);
        if (!m_rowA)
            m_rowA = row;
    }

    QWidget *palettes = controlRow(m_scroll->widget());
    const auto &all = storyPalettes();
    for (int i = 0; i < int(all.size()); ++i) {
        // The value is the palette's index; setPalette() compares it to decide which dot is
        // ticked.
        auto *dot = new ColorDotButton({.value = i, .color = ThemeColor(all[size_t(i)].shade100), .diameter = 45,
                                        .ringWidth = 2, .selected = i == m_palette,
                                        .ringColor = ThemeColor(all[size_t(i)].shade500), .tickSize = 22},
                                       palettes);
        palettes->layout()->addWidget(dot);
        static_cast<QHBoxLayout *>(palettes->layout())->setAlignment(dot, Qt::AlignCenter);
        connect(dot, &TapArea::tapped, this, [this, i] { setPalette(i); });
        m_swatches.append(dot);
    }
    column->addWidget(palettes);

    m_save = new AppButton({.height = 55, .margin = QMargins(10, 5, 10, 5), .label = u"ذخیره تصاویر"_s},
                           m_scroll->widget());
    // The returned task is dropped; the coroutine starts at once and carries on by itself after
    // its pause.
    connect(m_save, &TapArea::tapped, this, [this] { saveImage(); });
    column->addWidget(m_save);
    column->addStretch(1);
}

void StoryTemplateEditor::setDesignWidth(int width)
{
    // 900 becomes 700 and a negative width becomes 0. The comparison uses the clamped value, so
    // going from 800 to 900 does not rebuild.
    width = std::clamp(width, 0, 700);
    if (width == m_width)
        return;
    m_width = width;
    rebuild();
}

void StoryTemplateEditor::setFlags(const StoryFlags &flags)
{
    m_flags = flags;
    rebuild();
}

void StoryTemplateEditor::setPalette(int palette)
{
    // An index outside the list is ignored and the current palette stays.
    if (palette < 0 || palette >= int(storyPalettes().size()))
        return;
    m_palette = palette;
    for (ColorDotButton *dot : m_swatches)
        dot->setSelected(dot->options().value == palette);
    rebuild();
}

void StoryTemplateEditor::rebuild()
{
    // Built from scratch on each call, so nothing from an earlier design lingers. Without a file
    // or a signed-in user, media and avatarUrl keep their defaults.
    StoryDesignInput input;
    input.design = m_template;
    input.width = m_width;
    input.flags = m_flags;
    input.palette = m_palette;
    input.backgroundPath = m_background;
    input.logoPath = m_logo;
    if (m_file)
        input.media = m_file->file().documents.value_or(QStringList());
    if (m_rights && m_rights->user())
        input.avatarUrl = m_rights->user()->image.value_or(QString());
    m_area->build(input);
    // The toggles show the flags, in the order they were built.
    std::vector<StoryFlagToggle> toggles;
    for (const std::vector<StoryFlagToggle> &row : storyToggleRows(m_template))
        toggles.insert(toggles.end(), row.begin(), row.end());
    // Toggle i belongs to flag entry i; both sizes bound the loop.
    for (int i = 0; i < m_toggles.size() && i < int(toggles.size()); ++i) {
        const bool value = toggles[size_t(i)].read(m_flags);
        // A configuration replaces the label as well as the value, so the current label is read
        // back and passed along. Boxes that already agree are left alone.
        if (m_toggles[i]->value() != value)
            m_toggles[i]->setConfiguration({.label = m_toggles[i]->labelText()->text(), .value = value});
    }
}

QFileDialog *StoryTemplateEditor::openPicker() const { return m_picker; }

void StoryTemplateEditor::pickImage(bool logo)
{
    // One picker at a time: a request for the logo while the background picker is open does
    // nothing.
    if (m_picker)
        return;
    // Opened without waiting in a loop of its own: the choice arrives as a signal.
    auto *picker = new QFileDialog(this, QString(), QString(), u"Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"_s);
    picker->setFileMode(QFileDialog::ExistingFile);
    picker->setAcceptMode(QFileDialog::AcceptOpen);
    // Closing deletes the picker, which clears the QPointer m_picker and so lets the next request
    // through.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    fitFileDialog(picker);
    m_picker = picker;
    // The lambda remembers which image was asked for. A choice that arrives while the editor is
    // hidden is dropped.
    connect(picker, &QFileDialog::fileSelected, this, [this, logo](const QString &path) {
        if (path.isEmpty() || !isVisible())
            return;
        (logo ? m_logo : m_background) = path;
        rebuild();
    });
    picker->open();
}

QCoro::Task<> StoryTemplateEditor::saveImage()
{
    // The editor can be destroyed while the coroutine sleeps or the advice dialog is open, so both
    // check this pointer before using it.
    QPointer self(this);
    if (!StoryWindowService::isMaximized(this)) {
        // The kit's text breaks lines at line separators only: the two paragraphs keep theirs.
        QString advice = kMaximiseAdvice.toString();
        advice.replace(u'\n', QChar::LineSeparator);
        InfoDialog::show({.title = kSaveTitle,
                          .text = advice,
                          .icon = AppIcon::mdi(u"cancel"_s),
                          .iconColor = QColor(0xF4, 0x43, 0x36),
                          .buttonLabel = u"بزرگ کردن"_s,
                          .action = [self] {
                              if (self)
                                  StoryWindowService::maximize(self);
                          }},
                         this);
        // Maximising does not resume the save; it has to be started again.
        co_return;
    }
    const StoryImageFolders folders = StoryImageFolders::current();
    if (folders.documents.isEmpty())
        co_return;
    const QString documents = folders.documents + u"/dravonel"_s;
    if (!QDir().mkpath(documents))
        co_return;
    // No caret and no selection in the picture.
    if (QWidget *focused = QApplication::focusWidget(); focused && m_area->isAncestorOf(focused))
        focused->clearFocus();
    for (StoryTextField *field : m_area->fields())
        field->deselect();
    // Text edits under the design area keep their selection in a cursor, and textCursor() returns
    // a copy, so the cleared cursor has to be set back.
    for (QTextEdit *custom : m_area->findChildren<QTextEdit *>()) {
        QTextCursor cursor = custom->textCursor();
        cursor.clearSelection();
        custom->setTextCursor(cursor);
    }
    // Returns to the event loop so that updates caused by the cleared focus and selections can run
    // before the capture. Members must not be touched afterwards until self is checked.
    co_await kitSleep(std::chrono::milliseconds(kCaptureDelayMs));
    if (!self)
        co_return;
    // At a device pixel ratio of 1.5, a design 700 wide gives a picture 1050 pixels wide.
    const std::optional<QString> first = saveStoryImage(captureStoryArea(m_area, m_area->devicePixelRatioF()), documents);
    if (!first)
        co_return;
    // The Documents path is reported unless a Downloads folder exists; then it is the path of the
    // copy. If that copy fails, the save ends without the signal or the dialog, and the Documents
    // file stays.
    QString reported = *first;
    if (folders.downloads) {
        const std::optional<QString> copy = copyToDownloadsFolder(*first, *folders.downloads);
        if (!copy)
            co_return;
        reported = *copy;
    }
    // Sent before the visibility check, so listeners hear of a save even when the editor is hidden
    // and shows no dialog.
    Q_EMIT saved(*first, reported);
    if (!isVisible())
        co_return;
    InfoDialog::show({.title = kSaveTitle,
                      .text = u"تصویر طراحی شده با موفقیت در حافظه دستگاه شما ذخیره گردید!"_s,
                      .buttonLabel = u"باز کردن"_s,
                      .action = [reported] { openContainingFolder(reported); }},
                     this);
}

void StoryTemplateEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // This is the card seen through the cleared scroll area.
    paintSurface(painter, QRectF(rect()), CornerRadii::all(0), ThemeColor(PaletteSlot::card).resolve(), 2);
}

void StoryTemplateEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the editor's direct children, so the scroll area and the bar are placed by
    // hand on each resize.
    m_scroll->setGeometry(rect());
    placeScrollBar();
}

void StoryTemplateEditor::placeScrollBar()
{
    // At least the 8 pixels that the style sheet asks for. The bar lies along the left edge and is
    // raised, as the scroll area covers the same space.
    const int thickness = std::max(8, m_bar->sizeHint().width());
    m_bar->setGeometry(0, 0, thickness, height());
    m_bar->raise();
}

} // namespace dv

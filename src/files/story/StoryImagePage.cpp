/*
 * Shows the story image route as one body at a time, chooser or editor, under a header whose title
 * follows the bloc's state. A tap on a tile goes to the bloc as an event; the changed state comes
 * back to draw, which builds a new body, and showBody swaps it in with a cross-fade. Back from a
 * chosen design sends the same event with -1. The body is placed by hand inside the frame's slot,
 * so resizes of m_host have to reach placeBody.
 */
#include "files/story/StoryImagePage.h"

#include "common/assets/AssetImage.h"
#include "common/controls/Surface.h"
#include "common/controls/TapArea.h"
#include "common/controls/TextController.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/DesktopTabScope.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "files/story/StoryDesigns.h"
#include "files/story/StoryTemplateEditor.h"
#include "services/files/StoryTexts.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// A design's card in the chooser: raised, its picture over its caption.
class ChooserTile : public TapArea {
public:
    ChooserTile(int design, QWidget *parent) : TapArea(parent), m_design(design)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(5, 10, 5, 10);
        column->setSpacing(10);
        m_picture = new QLabel(this);
        m_picture->setAlignment(Qt::AlignCenter);
        // Without this and the ignored size hint, the scaled pixmap would set the label's smallest
        // size and keep the tile from shrinking again.
        m_picture->setMinimumSize(1, 1);
        m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        column->addWidget(m_picture, 1);
        auto *caption = new AppText(StoryTemplateChooser::caption(design), AppTextOptions{.align = Qt::AlignCenter}, this);
        column->addWidget(caption);
        loadAssetImage(u"instagram/insta_template_"_s + QString::number(design), true, this, [this](const QPixmap &asset) {
            m_asset = asset;
            m_loaded = true;
            showPicture();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -3);
        paintSurface(painter, box, CornerRadii::all(8), ThemeColor(PaletteSlot::card).resolve(), 2);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        TapArea::resizeEvent(event);
        QTimer::singleShot(0, this, [this] { showPicture(); });
    }

private:
    void showPicture()
    {
        const QSize box = m_picture->size();
        if (box.width() <= 1 || box.height() <= 1)
            return;
        const double ratio = devicePixelRatioF();
        // The fallback is drawn once and kept, so that later resizes only rescale it.
        if (m_asset.isNull() && m_loaded && m_drawn.isNull())
            m_drawn = StoryTemplateChooser::preview(m_design, QSize(700, 875));
        QPixmap picture = !m_asset.isNull() ? m_asset : m_drawn;
        if (picture.isNull())
            return;
        // Scaled in device pixels, then marked with the ratio to stay sharp: in a 200 × 180 box at
        // ratio 2, a 4:5 picture becomes 288 × 360 pixels and shows as 144 × 180.
        picture = picture.scaled(box * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        m_picture->setPixmap(picture);
    }

    int m_design;
    QLabel *m_picture;
    QPixmap m_asset;
    QPixmap m_drawn;
    // Tells an asset that came back empty from one still awaited, since m_asset is null in both
    // cases; only the first calls for a drawing.
    bool m_loaded = false;
};

} // namespace

// ---- chooser

StoryTemplateChooser::StoryTemplateChooser(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Two tiles to a row: design 3 gets row 2 / 2 = 1 and column 2 % 2 = 0.
    for (int design = 1; design <= 4; ++design) {
        auto *tile = new ChooserTile(design, this);
        tile->setFixedHeight(kRowHeight);
        tile->setObjectName(u"storyTemplate"_s + QString::number(design));
        // Right to left: designs 1 and 3 stand at the right.
        grid->addWidget(tile, (design - 1) / 2, (design - 1) % 2);
        connect(tile, &TapArea::tapped, this, [this, design] { Q_EMIT chosen(design); });
        m_tiles.append(tile);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The empty third row takes the spare height, which keeps the tiles at the top.
    grid->setRowStretch(2, 1);
}

QString StoryTemplateChooser::caption(int design)
{
    switch (design) {
    case 1: return u"طرح یک (1:1)"_s;
    case 2: return u"طرح دو (4:5)"_s;
    case 3: return u"طرح سه (4:5)"_s;
    case 4: return u"طرح چهار (4:5)"_s;
    default: return QString();
    }
}

QPixmap StoryTemplateChooser::preview(int design, QSize box)
{
    // No picture of the designs ships with the assets: the design itself, drawn with
    // its placeholders and every element on, stands in.
    StoryTextControllers texts{};
    // Declared before the area, so the controllers outlive the raw pointers handed to it.
    std::vector<std::unique_ptr<TextController>> owned;
    for (auto &text : texts) {
        owned.push_back(std::make_unique<TextController>(StoryTexts::placeholder()));
        text = owned.back().get();
    }
    StoryDesignArea area(texts);
    // Lets show() lay out and polish the area for render() with no window appearing on screen.
    area.setAttribute(Qt::WA_DontShowOnScreen);
    StoryDesignInput input;
    input.design = design;
    input.width = 700;
    // Both extra rows together also turn on the side column; custom text, dark layer and file
    // pictures stay off.
    input.flags = {.thirdRow = true, .fourthRow = true, .price = true, .fileCode = true};
    area.build(input);
    area.show();
    QPixmap drawn(area.size());
    drawn.fill(Qt::transparent);
    area.render(&drawn);
    return drawn.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// ---- page

StoryImagePage::StoryImagePage(FileDetailsServices services, const QString &query, QWidget *parent)
    : QWidget(parent), m_bloc(new StoryImageBloc(std::move(services), this))
{
    m_host = new QWidget;
    PageHeaderBar::Options header;
    header.title = u"انتخاب قالب"_s;
    header.titleIcon = AppIcon::mdi(u"chartAreaspline"_s);
    // Back goes to back(), which may return to the chooser instead of closing the route.
    header.backClosesRoute = false;
    // Installed before the frame takes the host, so early resizes are seen too; placeBody ignores
    // them while there is no body.
    m_host->installEventFilter(this);
    m_frame = new PageFrame({.header = header, .body = m_host});
    connect(m_frame->headerBar(), &PageHeaderBar::backTapped, this, &StoryImagePage::back);
    auto *scaffold = new PageScaffold({.key = u"instagram"_s, .body = m_frame}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(kFadeMs);
    // At t = 0.25 the new body has opacity 0.25 and the picture of the old one 0.75.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        if (m_body)
            if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_body->graphicsEffect()))
                effect->setOpacity(t);
        if (m_outgoing)
            if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_outgoing->graphicsEffect()))
                effect->setOpacity(1 - t);
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (m_body)
            m_body->setGraphicsEffect(nullptr);
        delete std::exchange(m_outgoing, nullptr);
    });

    // The first draw needs m_fade, which showBody uses, and the connection has to stand before the
    // load is added so that its result is drawn.
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    draw(m_bloc->state());
    m_bloc->add(LoadStoryFile{query});
}

StoryImagePage::~StoryImagePage() = default;

StoryTemplateEditor *StoryImagePage::editor() const { return m_editor; }

QString StoryImagePage::title() const { return m_frame->headerBar()->titleText()->text(); }

// The title is refreshed on each call, but the body is rebuilt only when the status or design
// number differs from what is shown. A change of the file or the rights alone therefore leaves the
// present body as it was built.
void StoryImagePage::draw(const StoryImageState &state)
{
    m_frame->headerBar()->titleText()->setText(state.status == InstagramStatus::selectTemplate
                                                   ? u"انتخاب قالب"_s
                                                   : u"قالب "_s + QString::number(state.templateNumber));
    if (m_shown == state.status && m_shownTemplate == state.templateNumber)
        return;
    const bool first = !m_shown;
    m_shown = state.status;
    m_shownTemplate = state.templateNumber;
    if (state.status == InstagramStatus::selectTemplate) {
        auto *chooser = new StoryTemplateChooser;
        QPointer<StoryImageBloc> bloc(m_bloc);
        connect(chooser, &StoryTemplateChooser::chosen, this, [bloc](int design) {
            if (bloc)
                bloc->add(StoryTemplateSelected{design});
        });
        m_chooser = chooser;
        showBody(chooser);
    } else {
        // A new editor for every choice: its settings start again.
        auto *editor = new StoryTemplateEditor(state);
        // Set before showBody, because placeBody compares the body with m_editor to pass on the
        // design width.
        m_editor = editor;
        showBody(editor);
    }
    // The first body appears at once, with no fade; the clean-up of the finished handler is done
    // here by hand.
    if (first) {
        m_fade->stop();
        m_fade->setCurrentTime(kFadeMs);
        if (m_body)
            m_body->setGraphicsEffect(nullptr);
        delete std::exchange(m_outgoing, nullptr);
    }
}

// Swaps in a body, which m_host then owns. A swap during a running fade deletes the older picture
// itself, because an animation stopped before its end does not emit finished; so at most one
// outgoing picture exists.
void StoryImagePage::showBody(QWidget *body)
{
    m_fade->stop();
    delete std::exchange(m_outgoing, nullptr);
    if (m_body) {
        // The old body fades out as a picture over the new one fading in.
        auto *picture = new QLabel(m_host);
        picture->setPixmap(m_body->grab());
        picture->setGeometry(m_body->geometry());
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *effect = new QGraphicsOpacityEffect(picture);
        effect->setOpacity(1);
        picture->setGraphicsEffect(effect);
        m_outgoing = picture;
        // From here on only the picture is left of the old body; m_chooser or m_editor, being
        // QPointers, turn null with it.
        delete m_body;
    }
    m_body = body;
    body->setParent(m_host);
    auto *effect = new QGraphicsOpacityEffect(body);
    effect->setOpacity(0);
    body->setGraphicsEffect(effect);
    // Placed while still hidden, as setParent hides a widget, so an editor has its design width
    // before it is first shown.
    placeBody();
    body->show();
    if (m_outgoing) {
        m_outgoing->show();
        m_outgoing->raise();
    }
    m_fade->start();
}

void StoryImagePage::placeBody()
{
    if (!m_body)
        return;
    // A host 1000 wide gives margins of 150 and a body of 700; one 500 wide gives no margin and a
    // body of 500.
    const int margin = sideMargin(m_host->width());
    const QRect box(margin, 0, m_host->width() - 2 * margin, m_host->height());
    m_body->setGeometry(box);
    if (m_editor && m_body == m_editor)
        m_editor->setDesignWidth(box.width());
}

bool StoryImagePage::eventFilter(QObject *watched, QEvent *event)
{
    // The body follows the frame's body slot, which the frame lays out after this page.
    if (watched == m_host && event->type() == QEvent::Resize)
        placeBody();
    return QWidget::eventFilter(watched, event);
}

// Gives the desktop tab the file's code and label again. Without a tab, a tabs controller or a
// loaded file it does nothing.
void StoryImagePage::restoreDetailsTab()
{
    const StoryImageState &state = m_bloc->state();
    DesktopTab *tab = DesktopTabScope::tabOf(this);
    auto *tabs = DependencyScope::find<DesktopTabsController>(this);
    if (!AppGlobals::isDesktop() || !tab || !tabs || !state.file)
        return;
    // The tab shows the details page under this one again once it is back.
    QPointer<DesktopTabsController> controller(tabs);
    const QString id = tab->id();
    // Copied now, because the page and its state may be gone when the timer fires.
    const QString code = QString::number(state.file->file().autoCode);
    const QString label = QString::number(state.file->file().label);
    QTimer::singleShot(0, tabs, [controller, id, code, label] {
        if (controller)
            controller->updateTab(id, code, label, u"file"_s);
    });
}

// Answers a pop of the route: while a design is chosen the pop is refused and the chooser asked
// for instead, so leaving takes a second pop.
QCoro::Task<bool> StoryImagePage::willPop()
{
    if (m_bloc->state().templateNumber >= 1) {
        m_bloc->add(StoryTemplateSelected{-1});
        co_return false;
    }
    restoreDetailsTab();
    co_return true;
}

void StoryImagePage::back()
{
    if (m_bloc->state().templateNumber >= 1) {
        m_bloc->add(StoryTemplateSelected{-1});
        return;
    }
    restoreDetailsTab();
    if (auto *navigator = PageNavigator::of(this))
        navigator->goBack();
}

// The session is looked up from the parent, as the page does not exist yet; without a session the
// route gets an empty widget.
QWidget *buildStoryImagePage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new StoryImagePage(FileDetailsServices::of(*session), routeText(request.value), parent);
}

} // namespace dv

/*
 * Shows a single file by handing the list's own card item a one-file state and a small context.
 * The constructor fills the context before it builds the item, because the item's constructor
 * already reads both. From then on a loaded picture or the item's redraw request leads to a
 * repaint, and a left release inside the widget becomes a details query and a route push.
 */
#include "widgets/filecard/FileChatCard.h"

#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "widgets/filecard/FileListItem.h"

#include <QtCore/QDateTime>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace dv {

using namespace Qt::Literals::StringLiterals;

std::shared_ptr<FileListState> FileChatCard::chatStateOf(FileViewModel file, std::optional<AccessRights> rights)
{
    auto state = std::make_shared<FileListState>();
    state->status = FileListStatus::chatMode;
    state->pageType = FileListPageType::unknown;
    state->files.push_back(std::move(file));
    state->page = 1;
    state->accessRights = std::move(rights);
    return state;
}

FileChatCard::FileChatCard(FileViewModel file, std::optional<AccessRights> rights, QWidget *parent)
    : QWidget(parent)
    , m_state(chatStateOf(file, std::move(rights)))
    , m_context(std::make_shared<ItemContext>())
    , m_pictures(new ItemPictures(this))
{
    setFixedSize(kWidth, kHeight);
    setLayoutDirection(Qt::RightToLeft);
    setCursor(Qt::PointingHandCursor);
    m_context->look = ItemLook::current();
    m_context->pictures = m_pictures;
    // The clock is read once, so the badges stay reckoned from the moment the card was made.
    m_context->nowMillis = QDateTime::currentMSecsSinceEpoch();
    // The file was copied into the state above; only this last use may move it.
    m_item = std::make_unique<FileCardItem>(m_state, std::move(file), 0, m_context);
    connect(m_pictures, &ItemPictures::loaded, this, qOverload<>(&QWidget::update));
    connect(m_item.get(), &FileListItem::redrawRequested, this, qOverload<>(&QWidget::update));
    setAccessibleName(m_item->accessibleText());
}

FileChatCard::~FileChatCard() = default;

void FileChatCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_item->paint(painter, QRectF(rect()));
}

void FileChatCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const FileListQuery query = detailsQueryFor(*m_state, m_item->file());
    pushRoute(this, u"file_details"_s, paramsArguments(query.toJson()));
}

} // namespace dv

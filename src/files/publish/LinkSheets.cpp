/*
 * Runs two sheets that share a file: one by a private link made from a server token, the other by
 * its public address in a channel. Each is opened as a dialog whose builder checks that the
 * session still exists. The sheets keep their state in a link and a few flags, and render() brings
 * the controls into line after a flag changes. Server requests run as coroutines; a sheet can be
 * closed while one waits, so each holds a QPointer to the sheet and tests it before touching
 * members again.
 */
#include "files/publish/LinkSheets.h"

#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/OpenUrl.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "common/dialogs/Sheets.h"
#include "common/icons/IconView.h"
#include "common/media/AppImage.h"
#include "common/messages/AppToast.h"
#include "common/text/AppText.h"
#include "files/publish/PublicAdEditor.h"
#include "widgets/publish/PublishWidgets.h"
#include "files/publish/Publishing.h"
#include "files/publish/ShareText.h"
#include "server/PathSegment.h"
#include "services/channel/ChannelRepository.h"
#include "services/files/FileService.h"
#include "shell/SessionManager.h"

#include <QtCore/QUrl>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// A link longer than two lines is cut with an ellipsis in the box only; sharing and copying take
// the full text from m_link.
AppTextOptions linkTextOptions(double size)
{
    return {.size = size, .bold = true, .fontFamily = u"lato"_s, .align = Qt::AlignCenter,
            .overflow = TextOverflow::ellipsis, .maxLines = 2};
}

// The links read left to right, whatever the page's direction.
RoundedTextBox *makeLinkBox(const QString &text, double size, QWidget *parent)
{
    auto *box = new RoundedTextBox(text, linkTextOptions(size), 28, QMargins(15, 10, 15, 10), parent);
    box->label()->setLayoutDirection(Qt::LeftToRight);
    return box;
}

// Equal stretch gives the buttons equal shares of the width. The returned layout has no parent
// until the caller adds it to another layout, which then owns it.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    for (QWidget *button : buttons)
        row->addWidget(button, 1);
    return row;
}

// Does nothing for a widget outside a modal route, so a sheet placed directly in a page stays
// where it is.
void closeRouteOf(QWidget *widget)
{
    if (auto *route = ModalRoute::of(widget))
        route->close();
}

// Still open: not destroyed and still in its route (or, for a page, in a shown window). A
// sheet's content may be hidden while its route animates, so visibility alone says little.
bool isShown(const QPointer<QWidget> &widget)
{
    if (!widget)
        return false;
    if (ModalRoute::of(widget))
        return true;
    return widget->window() && widget->window()->isVisible();
}

AppDialogOptions sheetOptions(QStringView title)
{
    AppDialogOptions options;
    options.width = 550;
    options.title = title.toString();
    options.icon = HeaderIcon{AppIcon::mdi(u"shareVariant"_s), 22};
    return options;
}

} // namespace

// ---- private link

AppDialog *PrivateLinkSheet::show(QWidget *context, const FileViewModel &file, std::optional<AccessRights> rights)
{
    // Without a session above the context no dialog opens, and the caller gets a null pointer.
    auto *session = sessionAbove(context);
    if (!session)
        return nullptr;
    AppDialogOptions options = sheetOptions(kTitle);
    QPointer<SessionManager> guard(session);
    // The builder holds the session through a QPointer: if the session is gone when the body is
    // built, an empty widget takes its place. The sheet itself keeps a plain reference, so the
    // session must outlive it.
    options.body = BodyBuilder([guard, file, rights](QWidget *parent, const Redraw &) -> QWidget * {
        if (!guard)
            return new QWidget(parent);
        return new PrivateLinkSheet(*guard, file, rights, parent);
    });
    return AppDialog::present(options, context);
}

PrivateLinkSheet::PrivateLinkSheet(SessionManager &session, FileViewModel file, std::optional<AccessRights> rights,
                                   QWidget *parent)
    : QWidget(parent), m_session(session), m_file(std::move(file)), m_rights(std::move(rights)), m_link(webBaseAddress())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(0);
    column->addWidget(new IconView(AppIcon::mdi(u"shieldLinkVariant"_s), 120, PaletteSlot::accent, this), 0,
                      Qt::AlignCenter);
    column->addSpacing(20);
    m_edit = iconButton(u"تعیین مشخصات مهم"_s, AppIcon::mdi(u"fileDocumentEdit"_s), 22, 60, this);
    column->addWidget(m_edit);
    column->addSpacing(15);
    m_box = makeLinkBox(m_link, 20, this);
    column->addWidget(m_box);
    column->addSpacing(15);
    m_share = iconButton(u"اشتراک"_s, AppIcon::mdi(u"shareVariant"_s), 14, 50, this);
    m_copy = iconButton(u"کپی"_s, AppIcon::mdi(u"contentCopy"_s), 14, 50, this);
    m_delete = iconButton(u"حذف"_s, AppIcon::mdi(u"linkOff"_s), 14, 50, this);
    column->addLayout(buttonRow({m_share, m_copy, m_delete}));

    // No handlers are passed here: finishing or cancelling an editor opened by hand neither asks
    // for a token nor closes the sheet, unlike the editor that start() opens.
    connect(m_edit, &TapArea::tapped, this, [this] { PublicAdEditor::show(this, m_file, m_rights, {}); });
    connect(m_share, &TapArea::tapped, this, &PrivateLinkSheet::share);
    connect(m_copy, &TapArea::tapped, this, &PrivateLinkSheet::copy);
    // The returned task is dropped on purpose of the signal's void handler; a QCoro task starts at
    // once and runs on without its handle.
    connect(m_delete, &TapArea::tapped, this, [this] { remove(); });
    render();
    // Started without waiting: the sheet shows at once and the link when it comes.
    QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
}

// Chooses the way to a link. An ad with a district leads straight to generate(); otherwise the
// editor opens over the sheet, and its outcome decides whether generate() runs or the sheet
// closes.
QCoro::Task<> PrivateLinkSheet::start()
{
    QPointer<QWidget> self(this);
    FileService files(m_session.apiSession(), m_session.store(), FileService::signedInUserTokens(m_session.store()));
    const auto ad = co_await files.loadPublicAd(m_file.file().serverId.value_or(QString()));
    // The sheet may have been destroyed while the ad was loading, so no member may be read before
    // this test.
    if (!self)
        co_return;
    if (ad && ad->district) {
        co_await generate();
        co_return;
    }
    // No district yet (or no ad could be read): the ad is completed first.
    if (!isShown(self))
        co_return;
    // The handlers can run long after this coroutine has ended, so they capture the guarded
    // pointer and not the bare one. It is a QWidget pointer, which isShown() and closeRouteOf()
    // take, hence the cast back to reach generate().
    PublicAdEditor::show(this, m_file, m_rights,
                         {.onDone = [self] {
                              if (self)
                                  static_cast<PrivateLinkSheet *>(self.data())->generate();
                          },
                          .onCancel = [self] {
                              if (self)
                                  closeRouteOf(self);
                          }});
}

// Without a token, or with one that makes no valid segment, the link and m_hasToken stay as they
// were, so after a first failed request share and copy remain disabled.
QCoro::Task<> PrivateLinkSheet::generate()
{
    QPointer self(this);
    // The temporary repository lives until the whole co_await expression is finished, so it is
    // still there when the answer arrives.
    const auto token = co_await ChannelRepository(m_session).generatePrivateLink(m_file.file().serverId.value_or(QString()));
    // The token enters the address as one path segment, whatever it holds.
    const auto segment = token ? pathSegment(*token) : std::nullopt;
    if (!self || !segment)
        co_return;
    // No slash is added before "p/", so the base address must end in one. A segment "abc" gives
    // the base followed by "p/abc".
    m_link = webBaseAddress() + u"p/"_s + *segment;
    m_hasToken = true;
    render();
}

// Needs the box and the buttons to exist, so the constructor calls it only after creating them.
void PrivateLinkSheet::render()
{
    m_box->setText(m_link);
    // Until a token is known the text is the bare site address, which is no link to send.
    m_share->setButtonEnabled(m_hasToken);
    m_copy->setButtonEnabled(m_hasToken);
    // Deleting depends only on whether a removal is running, not on a token: the request names the
    // file by its server id.
    m_delete->setButtonEnabled(!m_removing);
}

void PrivateLinkSheet::share()
{
    // The same condition as the button's, tested again because this method is public and can be
    // called without the button.
    if (m_hasToken)
        copyText(m_link, this, false);
}

void PrivateLinkSheet::copy()
{
    if (m_hasToken)
        copyToClipboard(m_link, this, {}, kCopiedText.toString());
}

// The flag is set before the request and stops a second one while the first waits. If the server
// refuses, the button is enabled again and the sheet stays open; if it agrees, the sheet closes,
// provided it is still shown.
QCoro::Task<> PrivateLinkSheet::remove()
{
    if (m_removing)
        co_return;
    QPointer<QWidget> self(this);
    m_removing = true;
    render();
    const bool removed = co_await ChannelRepository(m_session).removePrivateLink(m_file.file().serverId.value_or(QString()));
    if (!self)
        co_return;
    m_removing = false;
    render();
    if (removed && isShown(self))
        closeRouteOf(this);
}

// ---- channel

QString ChannelLinkSheet::addressOf(const QString &channelLink, const FileViewModel &file)
{
    const auto link = pathSegment(channelLink);
    const auto code = pathSegment(file.autoCode());
    // A link that is empty or dots would name the site or its parent: the bare site stands.
    if (!link || !code)
        return webBaseAddress();
    // With the segments "homes" and "1024" the result is the base address followed by
    // "homes/1024".
    return webBaseAddress() + *link + u'/' + *code;
}

QCoro::Task<> ChannelLinkSheet::open(QWidget *context, ObjectId fileLocalId, std::optional<AccessRights> rights)
{
    auto *session = sessionAbove(context);
    if (!session)
        co_return;
    if (!ChannelRepository(*session).channel()) {
        showToast(kChannelMissingText.toString());
        co_return;
    }
    QPointer<QWidget> caller(context);
    FileService files(session->apiSession(), session->store(), FileService::signedInUserTokens(session->store()));
    // The file may be missing. The sheet then still opens, but with the link rows hidden, and
    // edit() and remove() return at once.
    std::optional<FileViewModel> file = files.loadFileViewModel(fileLocalId);
    if (!isShown(caller))
        co_return;
    AppDialogOptions options = sheetOptions(kTitle);
    QPointer<SessionManager> guard(session);
    options.body = BodyBuilder([guard, file, rights](QWidget *parent, const Redraw &) -> QWidget * {
        if (!guard)
            return new QWidget(parent);
        return new ChannelLinkSheet(*guard, file, rights, parent);
    });
    AppDialog::present(options, caller);
}

ChannelLinkSheet::ChannelLinkSheet(SessionManager &session, std::optional<FileViewModel> file,
                                   std::optional<AccessRights> rights, QWidget *parent)
    : QWidget(parent), m_session(session), m_file(std::move(file)), m_rights(std::move(rights))
{
    const auto channel = ChannelRepository(m_session).channel();
    // The file's status only sets the starting value. Later changes go to m_published while m_file
    // keeps its old status, so the flag is the one to ask.
    m_published = m_file && m_file->file().adStatus == AdStatus::published;
    // Worked out once, before the box below is made from it; the box is not kept in a member, and
    // its text is not set again.
    if (m_file)
        m_link = addressOf(channel ? channel->link : QString(), *m_file);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(0);
    auto *picture = new AppImage({.url = channel ? channel->image : QString(),
                                  .width = 150,
                                  .height = 150,
                                  .placeholderPath = AppGlobals::assetsDirectory() + u"/image/general/img_channel.png"_s,
                                  .placeholderIcon = AppIcon::mdi(u"accountCircle"_s),
                                  .placeholderIconSize = 120,
                                  .shape = AppImage::Shape::circle,
                                  .border = AppImage::Border{QColor(0xFF, 0xFF, 0xFF), 1}},
                                 this);
    column->addWidget(picture, 0, Qt::AlignCenter);
    column->addSpacing(20);
    m_edit = iconButton(u"تعیین مشخصات مهم"_s, AppIcon::mdi(u"fileDocumentEdit"_s), 24, 60, this);
    column->addWidget(m_edit);

    // One widget holds the link box and its buttons, so render() can show or hide them together.
    // The top margin belongs to it too, so the gap disappears with the rows.
    m_rows = new QWidget(this);
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 15, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(makeLinkBox(m_link, 22, m_rows));
    rows->addSpacing(15);
    m_share = iconButton(u"اشتراک"_s, AppIcon::mdi(u"shareVariant"_s), 18, 50, m_rows);
    m_preview = iconButton(u"پیش نمایش"_s, AppIcon::mdi(u"web"_s), 18, 50, m_rows);
    m_copy = iconButton(u"کپی"_s, AppIcon::mdi(u"contentCopy"_s), 18, 50, m_rows);
    m_remove = iconButton(u"حذف"_s, AppIcon::mdi(u"linkOff"_s), 18, 50, m_rows);
    rows->addLayout(buttonRow({m_share, m_preview}));
    rows->addSpacing(10);
    rows->addLayout(buttonRow({m_copy, m_remove}));
    column->addWidget(m_rows);

    connect(m_edit, &TapArea::tapped, this, &ChannelLinkSheet::edit);
    connect(m_share, &TapArea::tapped, this, &ChannelLinkSheet::share);
    connect(m_preview, &TapArea::tapped, this, &ChannelLinkSheet::preview);
    connect(m_copy, &TapArea::tapped, this, &ChannelLinkSheet::copy);
    connect(m_remove, &TapArea::tapped, this, [this] { askRemove(); });
    render();
}

void ChannelLinkSheet::render()
{
    // isVisibleTo() tells whether the rows would show along with the sheet, so it also works
    // before the sheet is on screen, when isVisible() would be false.
    const bool changed = m_rows->isVisibleTo(this) != m_published;
    m_rows->setVisible(m_published);
    m_remove->setButtonEnabled(!m_removing);
    // Sizes change only when the rows appear or disappear. The loop goes outwards from the sheet
    // and stops below the route, so each parent is measured after its child.
    if (changed) {
        // The dialog takes the new height of the body and of every widget above it.
        for (QWidget *w = this; w && !qobject_cast<ModalRoute *>(w); w = w->parentWidget())
            w->adjustSize();
        placeDialogAgain(this);
    }
}

// A published file opens the plain advertisement editor, which changes nothing here. An
// unpublished one opens the post editor, and its completion sets m_published and reveals the link
// rows without reading the file again.
void ChannelLinkSheet::edit()
{
    if (!m_file)
        return;
    if (m_published) {
        PublicAdEditor::show(this, *m_file, m_rights, {});
        return;
    }
    QPointer self(this);
    showChannelPostEditor(this, *m_file, m_rights, [self] {
        if (!self)
            return;
        self->m_published = true;
        self->render();
    });
}

void ChannelLinkSheet::share() { copyText(m_link, this, false); }

void ChannelLinkSheet::preview()
{
    // Only a web address goes to the browser, whatever the channel's link made of it.
    const QUrl address(m_link);
    if (address.scheme() == u"http"_s || address.scheme() == u"https"_s)
        openUrl(m_link);
}

void ChannelLinkSheet::copy() { copyToClipboard(m_link, this, {}, kCopiedText.toString()); }

void ChannelLinkSheet::askRemove()
{
    QPointer self(this);
    MessageSheet sheet;
    sheet.title = kRemoveTitle.toString();
    sheet.message = kRemoveMessage.toString();
    sheet.firstLabel = u"آره، مطمئنم"_s;
    sheet.secondLabel = u"منصـــرف شدم"_s;
    sheet.showSecond = true;
    sheet.firstIcon = AppIcon::mdi(u"check"_s);
    sheet.secondIcon = AppIcon::mdi(u"close"_s);
    sheet.animationFile = AppGlobals::assetsDirectory() + kRemoveAnimation.toString();
    // Only the confirming button gets an action here. The question can outlive the sheet, so the
    // action tests the pointer before it calls remove().
    sheet.firstAction = [self] {
        if (self)
            self->remove();
    };
    // Not awaited: g++ 12 destroys an aggregate made inside a co_await expression twice.
    MessageSheetRoute::present(std::move(sheet), this);
}

// Unlike the private sheet, this one stays open after a removal: the rows disappear, and edit()
// leads to the post editor again.
QCoro::Task<> ChannelLinkSheet::remove()
{
    if (m_removing || !m_file)
        co_return;
    QPointer self(this);
    m_removing = true;
    render();
    // A local of the coroutine, so it survives the wait and serves both the channel lookup and the
    // request.
    ChannelRepository channels(m_session);
    const auto channel = channels.channel();
    // Named values: g++ 12 destroys the temporaries of a conditional inside co_await twice.
    const QString channelId = channel ? channel->id : QString();
    const QString fileId = m_file->file().serverId.value_or(QString());
    const bool removed = co_await channels.removeFileFromChannel(channelId, fileId);
    if (!self)
        co_return;
    m_removing = false;
    // A refused removal leaves the flag set, so the rows stay and the button can be pressed again.
    // The single render() below covers both outcomes.
    if (removed)
        m_published = false;
    render();
}

// Only completion is reported: no cancel handler is passed, so a caller hears nothing through
// onDone when the editor is cancelled.
AppDialog *showChannelPostEditor(QWidget *context, const FileViewModel &file, std::optional<AccessRights> rights,
                                 std::function<void()> onDone)
{
    return PublicAdEditor::show(context, file, std::move(rights), {.onDone = std::move(onDone)},
                                PublicAdEditor::Ending::post);
}

} // namespace dv

/*
 * Builds the hashtags page and passes its taps on to HashtagsBloc. A row's signals go through
 * HashtagList to the page, which adds them to the bloc as events; the bloc's changed signal comes
 * back to draw(), which either rebuilds the list or opens the rename dialog. File counts take the
 * same way round, from the list to the bloc, so that a rebuilt row can start from a known number.
 * Rows are replaced at each build, so callbacks that outlive a row or the page hold QPointers.
 */
#include "files/hashtags/HashtagsPage.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"
#include "common/dialogs/Sheets.h"
#include "common/dialogs/TextInputDialog.h"
#include "common/routing/DependencyScope.h"
#include "services/files/FileService.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtWidgets/QScrollArea>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// ---- HashtagRow

HashtagRow::HashtagRow(Hashtag hashtag, int index, QWidget *parent)
    : CountedRow(AppIcon::mdi(u"poundBox"_s), hashtag.title.value_or(QString()), std::nullopt, parent)
    , m_hashtag(std::move(hashtag))
    , m_index(index)
{
    // The base class took its title from the parameter before that was moved into m_hashtag, so
    // from here on only m_hashtag may be read.
    m_edit = actionButton("pencil", QColor(0x2E, 0x7D, 0x32));
    m_delete = actionButton("deleteForever", QColor(0xE5, 0x39, 0x35));
    setActions({m_edit, m_delete});

    connect(card(), &TapArea::tapped, this, [this] { Q_EMIT opened(m_hashtag); });
    connect(m_edit, &TapArea::tapped, this, [this] {
        // The edit button is reached only while the actions are out, so toggling puts them away
        // before the dialog opens.
        toggleActions();
        Q_EMIT editRequested(m_index);
    });
    connect(m_delete, &TapArea::tapped, this, &HashtagRow::confirmDelete);
}

void HashtagRow::countFiles(const std::function<qint64(const Hashtag &)> &counter)
{
    // The qualified name is needed because this class's countFiles() hides the base one. Without a
    // counter the row counts 0.
    CountedRow::countFiles([&] { return counter ? counter(m_hashtag) : 0; });
}

void HashtagRow::confirmDelete()
{
    toggleActions();
    MessageSheet sheet = MessageSheet::confirmation(kDeleteMessage.toString(), {},
                                                    AppGlobals::assetsDirectory() + kDeleteAnimation.toString());
    sheet.title = kDeleteTitle.toString();
    // A redraw can replace this row while the sheet is open; confirming then does nothing.
    QPointer self(this);
    // A hashtag without a server id sends an empty text, which the bloc's onDelete() turns away.
    const QString serverId = m_hashtag.serverId.value_or(QString());
    sheet.firstAction = [self, serverId] {
        if (self)
            Q_EMIT self->deleteConfirmed(serverId);
    };
    MessageSheetRoute::present(std::move(sheet), this);
}

// ---- HashtagList

HashtagList::HashtagList(std::function<qint64(const Hashtag &)> counter, QWidget *parent)
    : CountedRowList(new QScrollArea, parent), m_counter(std::move(counter))
{
    scrollArea()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void HashtagList::build(const std::vector<Hashtag> &shown)
{
    clearRows();
    int index = 0;
    for (const Hashtag &hashtag : shown) {
        // Numbering starts from 0 at each build, so a row's index is its position in shown. The
        // bloc's onEdit() relies on that.
        auto *row = new HashtagRow(hashtag, index++);
        connect(row, &HashtagRow::editRequested, this, &HashtagList::editRequested);
        connect(row, &HashtagRow::deleteConfirmed, this, &HashtagList::deleteConfirmed);
        connect(row, &HashtagRow::opened, this, &HashtagList::opened);
        // The local id travels with the count and tells the bloc which hashtag it belongs to. The
        // callback is handed over here, and the counting starts after all rows are in.
        addRow(row, qint64(hashtag.id), [this, row] { row->countFiles(m_counter); });
    }
    countInTurns();
}

// ---- the page

FileListArgs hashtagFileListArgs(const Hashtag &hashtag)
{
    // Files are picked by the hashtag's local id here, whereas the page's counter matches its
    // server id.
    return recordFileListArgs(u"hashtag_id"_s, qint64(hashtag.id), u"فایل های برچسب "_s + hashtag.title.value_or(QString()));
}

HashtagsPage::HashtagsPage(HashtagsServices services, OpenFiles openFiles, QWidget *parent)
    : RecordListPage({kTitle.toString(), AppIcon::mdi(u"poundBoxOutline"_s), false, std::move(openFiles)}, parent)
{
    // Taken before services is moved into the bloc. The counter below keeps both references, so
    // the store and the session must outlive the list.
    LocalStore &hub = services.hub;
    ApiSession &api = services.api;
    m_bloc = new HashtagsBloc(std::move(services), this);
    m_list = new HashtagList([&hub, &api](const Hashtag &hashtag) {
        const std::vector<FilterCriterion> criteria{
            FilterCriterion::make(u"hashtag_ref"_s, hashtag.serverId.value_or(QString())),
            FilterCriterion::make(u"ignore_delete"_s, u"true"_s)};
        return qint64(FileService(api, hub, {}).countFilesMatching(criteria, std::nullopt, std::nullopt));
    });
    addSearchAndList(m_list);

    connect(searchField(), &AppSearchField::changed, this,
            [this](const QString &text) { m_bloc->add(HashtagsSearched{text}); });
    connect(addButton(), &TapArea::tapped, this, [this] { openNameDialog(); });
    connect(m_list, &HashtagList::counted, this,
            [this](qint64 count, qint64 localId) { m_bloc->add(HashtagFileCounted{count, localId}); });
    connect(m_list, &HashtagList::editRequested, this, [this](int index) { m_bloc->add(HashtagEditRequested{index}); });
    connect(m_list, &HashtagList::deleteConfirmed, this,
            [this](const QString &serverId) { m_bloc->add(HashtagDeleteRequested{serverId}); });
    connect(m_list, &HashtagList::opened, this,
            [this](const Hashtag &hashtag) { showFiles(hashtagFileListArgs(hashtag)); });
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    // Added last, once changed is connected, so that the first loaded state is drawn.
    m_bloc->add(HashtagsLoad{});
}

void HashtagsPage::draw(const HashtagsState &state)
{
    // A rename request only opens its dialog; the list stays as it is drawn.
    if (state.status == HashtagStatus::edit) {
        if (const auto renamed = state.editing())
            openNameDialog(renamed);
        return;
    }
    // onLoad() makes a new controller, and the field has to write into the one in the state,
    // because that is where onNotified() looks for the typed text.
    bindSearch(state.search.get());
    m_list->build(state.shown);
}

void HashtagsPage::openNameDialog(const std::optional<Hashtag> &renamed)
{
    QPointer bloc(m_bloc);
    // A rename always carries an id, if need be an empty one, so onSave() cannot take it for a new
    // hashtag; no id at all means create.
    const std::optional<QString> serverId = renamed ? std::optional(renamed->serverId.value_or(QString())) : std::nullopt;
    auto dialog = std::make_shared<TextInputDialog>(
        kDialogLabel.toString(),
        [bloc, serverId](const QString &title) {
            if (bloc)
                bloc->add(HashtagSaveRequested{title, serverId});
        },
        kDialogTitle.toString());
    dialog->icon = HeaderIcon{AppIcon::mdi(u"poundBox"_s), 25, PaletteSlot::accent};
    dialog->initialText = renamed ? renamed->title.value_or(QString()) : QString();
    AppDialog *shown = TextInputDialog::show(dialog, this);
    // Only a rename puts the bloc into the edit status. Left there, the next published state, say
    // from a search, would make draw() open the dialog again.
    if (renamed && shown) {
        // The request is spent when its dialog goes, whichever way it is closed.
        connect(shown, &ModalRoute::finished, this, [bloc] {
            if (bloc)
                bloc->add(HashtagEditClosed{});
        });
    }
}

QWidget *buildHashtagsPage(const RouteRequest &, QWidget *parent)
{
    // Without a session among the parent's dependencies there is nothing to list, so the route
    // gets an empty widget.
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new HashtagsPage(HashtagsServices::of(*session), {}, parent);
}

} // namespace dv

#pragma once

#include "services/files/MatchTabs.h"

#include "services/files/FileListState.h"
#include "services/files/FileListQuery.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <optional>
#include <vector>

namespace dv {

struct FileItemTemplate;
struct Settings;

// The rules the list page, its header, its grid and its items share: plain functions of
// the list's state and one file, so that every screen draws the same answer.

// ---- look of the items

// What the card template and the appearance make of every item.
struct ItemLook {
    bool dark = false;
    bool fileColor = true;
    bool hasTemplate = false;
    bool isRow = false;
    QString shade50 = QStringLiteral("#e3f2fd");
    QString shade100 = QStringLiteral("#bbdefb");
    double cornerRadius = 10;
    double valueTextSize = 20;
    double titleTextSize = 18;
    QColor valueColor;
    QColor titleColor;
    QColor hiddenTextColor;

    static ItemLook of(const Settings *settings, const FileItemTemplate *look, bool dark);
    // The application's settings in the current appearance.
    static ItemLook current();
};

QColor itemFrameColor(const ItemLook &look, bool deleted, bool selected, std::optional<MatchTagType> status,
                      qint64 label);
QColor cardDividerColor(const ItemLook &look, bool deleted, bool selected, qint64 label);
QColor labelTintColor(qint64 label);
QColor labelStripColor(qint64 label);
QColor rowCellColorEven(const ItemLook &look, bool deleted, bool selected, qint64 label);
QColor rowCellColorOdd(const ItemLook &look, bool deleted, bool selected, qint64 label);
// The ribbon asset of a colour label (without the night suffix, which assetImage adds).
QString fileLabelImage(qint64 label, bool dark);

// ---- what an item shows of its file

QString customerNameOf(const FileViewModel &file);
// What the name line draws: the name, or the neutral placeholder when the user may
// not see it, so the name never reaches a picture or an accessibility text.
QString shownCustomerName(const FileViewModel &file, const std::optional<AccessRights> &rights);
bool mayShowSensitive(const FileViewModel &file, const std::optional<AccessRights> &rights);
inline constexpr QStringView kWithheldName = u"••••••••";
bool isUnseenBy(const FileViewModel &file, const QString &userServerId);
bool hasNotes(const FileViewModel &file);
bool isUnitOffer(const FileViewModel &file);
QString coverDocument(const FileViewModel &file);
std::vector<int> distinctNoteAuthors(const File &file);
bool showsAgent(const FileViewModel &file, bool hasAgents, const std::optional<User> &user);
QString signedInServerId(const std::optional<AccessRights> &rights);
bool isDeletedIn(const FileListState &state, const FileViewModel &file);
// The Jalali year of now less the file's build year; 0 without one.
int buildingAge(const FileViewModel &file, qint64 nowMillis);

// One entry of the badge strip: a badge or the gap after one.
struct FileBadge {
    enum class Kind { gap, age, icon } kind = Kind::gap;
    QString icon; // a Material Design Icons name
    QColor color;
    int age = 0;
    bool operator==(const FileBadge &) const = default;
};
// The badges and their gaps, left to right; the row form leaves out the gap after the
// match count.
std::vector<FileBadge> fileBadges(const FileListState &state, const FileViewModel &file, bool rowForm,
                                  qint64 nowMillis);
// The row's badge lines: one, or two when there are more than ten entries.
std::vector<std::vector<FileBadge>> badgeLines(const std::vector<FileBadge> &badges);

// The figures of the card's key-figure line: pairs of value and word.
struct KeyFigure {
    QString value;
    QString word;
};
std::vector<KeyFigure> keyFigures(const FileViewModel &file);

// ---- the table of rows

struct TableColumn {
    QString title;
    int share = 1;
};
std::vector<TableColumn> tableColumns(std::optional<qint64> tradeType, std::optional<qint64> propertyType);

struct RowCell {
    enum class Kind { text, code, name, badges, notes } kind = Kind::text;
    QString text;
    int share = 1;
    // A figure (a code, a date, an amount) is drawn smaller where it is wider than its
    // cell: a figure cut short reads as another number.
    bool shrinks = false;
};
// The cells after the label strip, in reading order.
std::vector<RowCell> rowCells(const FileListState &state, const FileViewModel &file);

// ---- the header and the sort dialog

struct SortField {
    QString label;
    QString field;
};
std::vector<SortField> sortFields(std::optional<qint64> tradeType, std::optional<qint64> propertyType);
std::vector<SortField> sortOrders();

enum class HeaderBar { app, label, search, selection };
HeaderBar shownHeaderBar(const FileListState &state);
// The width of the count badge of CountBadgeButton; 0: no badge.
int badgeWidthFor(std::optional<qint64> count);

// ---- the page

// The picture of an empty list, the night one in the dark appearance.
QString emptyListPicture(const FileListState &state);
// The number of files on each of the four match tabs.
std::vector<qint64> matchTabCounts(const std::vector<FileViewModel> &files);

// The trade chooser's entries and the trade each one sends.
QStringList tradeChooserEntries(FileListPageType pageType, const QStringList &tradeTitles);
qint64 tradeOfChoice(FileListPageType pageType, int entry);

// One chip of the search list's criteria strip.
struct CriterionChip {
    QString text;
    bool removable = false;
    // Index in filters of a criterion's chip; -1 for the two fixed ones.
    int filterIndex = -1;
    // A colour-label criterion shows its colour instead of a text.
    std::optional<QColor> labelColor;
};
std::vector<CriterionChip> criterionChips(const FileListState &state);

// ---- the items' taps

// What a tap on an item does.
enum class ItemTap { matchMenu, toggleSelection, openFile };
ItemTap tapOf(const FileListState &state);
bool opensContextMenu(const FileListState &state);
// The details pager's arguments for a file of the list.
FileListQuery detailsQueryFor(const FileListState &state, const FileViewModel &file);
// Whether an item counts the files that match its file.
bool countsMatches(const FileListState &state, const FileViewModel &file);

// ---- the grid's content

// Whether a new state swaps the grid's content with the transition.
bool contentChanged(const std::vector<FileViewModel> &current, const FileListState &next);
bool drawsRows(FileListPageType pageType, bool templateIsRow);

} // namespace dv

#pragma once

#include "services/files/FileListArgs.h"
#include "store/entities/Dravonel.h"
#include "store/entities/User.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace dv {

class LocalStore;

// The rules of a binder in its slot that need no widget: its picture, its label's
// metrics, the binder walls' grid, where its popover goes, the entries the popover lists,
// the arguments of its file list and the commands of the binders screen.

// Where a binder is drawn: on the binders screen, or as a tile of a wardrobe's wall.
enum class BinderPictureSite { shelf, tile };

// "dravonel/img_dravonel_" and the two-digit number; a number outside 1..48 is 1.
QString binderImageAsset(qint64 number);
// The picture of a slot code on the given site (a code of 0 is the broken picture on a tile).
QString binderSlotImage(qint64 code, BinderPictureSite site);

// The label of a binder on the binders screen: its font size and its side inset.
struct BinderLabelMetrics {
    double size = 0;
    double inset = 0;
};
BinderLabelMetrics binderLabelMetrics(double slotWidth, bool drawnLook);
// The label size of a tile of the home wall or the select screen.
double binderTileLabelSize(double slotWidth, bool drawnLook);

// Columns of a binder wall of the given width: 10 while each is at least 100 wide.
int selectWallColumns(double width);
// The cells of a wall: one screen plus a row while the binders are fewer, else the
// binders rounded up to whole rows.
int selectWallSlotCount(int columns, double height, double rowHeight, int binders);
// The cells of the colour picker's boards: the 48 pictures rounded up to whole rows.
int binderPickerSlotCount(int columns);

// The popover's menu, 200 wide with 48 per entry, beside the binder when it fits, else
// above or below it, kept 5 inside the usable screen. binder: the binder's rectangle
// with its top already measured from the usable area's top.
inline constexpr double kPopoverMenuWidth = 200;
inline constexpr double kPopoverEntryHeight = 48;
QPointF binderPopoverOrigin(const QRectF &binder, const QSizeF &usableScreen, int entries);

// The action codes of a real binder's popover.
struct BinderActionCode {
    enum : int { deleteBinder = 0, changeColor = 1, rename = 2, access = 3, removeFromShelf = 4, move = 5 };
};
// The action codes of the add slot.
struct AddSlotActionCode {
    enum : int { addExisting = 1, createNew = 2 };
};

struct BinderActionEntry {
    QString title;
    int code = 0;
    QString icon;  // a Material Design Icons name, in the kit's camel case ("arrowUpDown")

    bool operator==(const BinderActionEntry &) const = default;
};
// The popover's entries for a binder and the viewer: a non-manager may only move binders.
std::vector<BinderActionEntry> binderActionEntries(const Dravonel &binder, bool isManager, bool canGrantAccess);

// The file list of a binder: its criteria, types, colours, title and order.
FileListArgs binderFileListArgs(LocalStore &hub, const Dravonel &binder);
// The title a desktop tab takes when the binder opens in it.
QString binderTabTitle(LocalStore &hub, const Dravonel &binder);

// The users' access dialog of a binder: one entry per agency member, chosen when the
// binder's access list holds the member's server id.
struct BinderAccessEntry {
    QString label;     // the member's full name, "" without one
    QString serverId;  // "" without one
    bool chosenAtStart = false;

    bool operator==(const BinderAccessEntry &) const = default;
};
std::vector<BinderAccessEntry> binderAccessEntries(const Dravonel &binder, const std::vector<User> &members);
// The members to take off and to give the binder, in entry order; chosenNow holds one flag
// per entry. Both lists go to the server even when empty.
struct BinderAccessChange {
    QStringList removed;
    QStringList added;

    bool operator==(const BinderAccessChange &) const = default;
};
BinderAccessChange binderAccessChange(const std::vector<BinderAccessEntry> &entries, const std::vector<bool> &chosenNow);
QString binderAccessDialogTitle(LocalStore &hub, const Dravonel &binder);

// What a command typed on the binders screen asks for (runBinderCommand).
enum class BinderCommandKind { none, openByCode, newFile, newRequest, filter, search, map, phoneBook };
struct BinderCommand {
    BinderCommandKind kind = BinderCommandKind::none;
    // The code to look up, with ASCII digits (openByCode only).
    QString code;

    bool operator==(const BinderCommand &) const = default;
};
// The first rule that matches the text; phoneBook only for a viewer who may open it.
BinderCommand binderCommandOf(const QString &text, bool canOpenPhoneBook);

} // namespace dv

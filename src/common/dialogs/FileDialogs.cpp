#include "common/dialogs/FileDialogs.h"

#include <QtCore/QEvent>
#include <QtGui/QIcon>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

void dropButtonIcons(QFileDialog *dialog)
{
    for (auto *box : dialog->findChildren<QDialogButtonBox *>())
        for (QAbstractButton *button : box->buttons())
            button->setIcon(QIcon());
}

// The side list of places opens narrower than its names, which it then cuts off: it
// takes the width of its longest name from the files beside it.
void widenPlaces(QFileDialog *dialog)
{
    auto *places = dialog->findChild<QAbstractItemView *>(u"sidebar"_s);
    auto *splitter = dialog->findChild<QSplitter *>(u"splitter"_s);
    if (!places || !splitter || splitter->count() != 2 || splitter->widget(0) != places)
        return;
    QList<int> sizes = splitter->sizes();
    const int needed = places->sizeHintForColumn(0) + 2 * places->frameWidth()
        + places->verticalScrollBar()->sizeHint().width();
    if (sizes[0] >= needed || sizes[0] + sizes[1] <= 2 * needed)
        return;
    sizes[1] -= needed - sizes[0];
    sizes[0] = needed;
    splitter->setSizes(sizes);
}

// The list of files shares its width out by its own measure, which elides the dates: the
// size, kind and date columns take their contents' width and the name the rest.
void fitColumns(QFileDialog *dialog)
{
    auto *files = dialog->findChild<QTreeView *>(u"treeView"_s);
    if (!files || files->header()->count() < 2)
        return;
    QHeaderView *header = files->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// The dialog may build its widgets only as it is shown, and lays them out then.
class ShownFitted : public QObject {
public:
    explicit ShownFitted(QFileDialog *dialog) : QObject(dialog) { dialog->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = static_cast<QFileDialog *>(watched);
            dropButtonIcons(dialog);
            widenPlaces(dialog);
            fitColumns(dialog);
        }
        return QObject::eventFilter(watched, event);
    }
};

void dropMnemonicsIn(QWidget *root)
{
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->text().contains(u'&'))
            button->setText(withoutMnemonics(button->text()));
    for (QGroupBox *box : root->findChildren<QGroupBox *>())
        if (box->title().contains(u'&'))
            box->setTitle(withoutMnemonics(box->title()));
    for (QTabBar *tabs : root->findChildren<QTabBar *>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).contains(u'&'))
                tabs->setTabText(i, withoutMnemonics(tabs->tabText(i)));
    // A label shows its "&" as such unless it names a field.
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->buddy() && label->text().contains(u'&'))
            label->setText(withoutMnemonics(label->text()));
}

// Qt sets some texts only as the dialog is shown, and opens further dialogs of its own.
class MnemonicsDropped : public QObject {
public:
    static constexpr QStringView kName = u"mnemonicsDropped";
    explicit MnemonicsDropped(QDialog *dialog) : QObject(dialog)
    {
        setObjectName(kName.toString());
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            dropMnemonicsIn(static_cast<QWidget *>(watched));
        } else if (event->type() == QEvent::ChildPolished) {
            // Polished just before it is first shown, by then wholly built.
            auto *child = qobject_cast<QDialog *>(static_cast<QChildEvent *>(event)->child());
            if (child && !child->findChild<QObject *>(kName.toString(), Qt::FindDirectChildrenOnly)) {
                new MnemonicsDropped(child);
                dropMnemonicsIn(child);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString withoutMnemonics(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'&') {
            plain += text.at(i);
        } else if (i + 1 < text.size() && text.at(i + 1) == u'&') {
            plain += u'&';
            ++i;
        }
    }
    return plain;
}

void dropDialogMnemonics(QDialog *dialog)
{
    dropMnemonicsIn(dialog);
    new MnemonicsDropped(dialog);
}

void fitFileDialog(QFileDialog *dialog)
{
    constexpr int kWidth = 760;
    constexpr int kHeight = 480;
    dialog->resize(std::max(dialog->width(), kWidth), std::max(dialog->height(), kHeight));
    dialog->setLabelText(QFileDialog::LookIn, u"جستجو در:"_s);
    dialog->setLabelText(QFileDialog::FileName, u"نام پرونده:"_s);
    dialog->setLabelText(QFileDialog::FileType, u"پرونده‌هایی از نوع:"_s);
    dialog->setLabelText(QFileDialog::Accept, u"باز کردن"_s);
    dialog->setLabelText(QFileDialog::Reject, u"انصراف"_s);
    dropButtonIcons(dialog);
    new ShownFitted(dialog);
}

} // namespace dv

/*
 * Lets a derived export work in timed slices, yielding to the event loop when a slice's budget is
 * spent and going on only while the export object lives. The slice clock is shared, so it must be
 * started first. The rest makes the folder, renames a finished part and shows the failure.
 */
#include "services/outputs/FileExport.h"

#include "common/messages/AppToast.h"
#include "platform/KnownFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <QCoro/QCoroTimer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace dv {

FileExport::FileExport(QObject *parent)
    : QObject(parent), m_now([] { return QDateTime::currentDateTime(); }),
      m_showMessage([](const QString &text) { showToast(text, true); })
{
}

QCoro::Task<bool> FileExport::endSliceIfDue()
{
    if (m_slice.elapsed() < kSliceBudgetMs)
        co_return true;
    co_return co_await endSlice();
}

QCoro::Task<bool> FileExport::endSlice()
{
    // Noted before the yield, since the restart below discards this slice's time.
    noteSlice();
    QPointer self(this);
    co_await QCoro::sleepFor(0ms);
    if (!self)
        co_return false;
    m_slice.restart();
    co_return true;
}

void FileExport::noteSlice() { m_longestSliceMs = std::max(m_longestSliceMs, m_slice.elapsed()); }

void FileExport::showFailure() const
{
    if (m_showMessage)
        m_showMessage(kFailureText.toString());
}

std::optional<QString> FileExport::documentsFolder(QStringView name)
{
    const QString folder = KnownFolders::documents() + u'/' + name + u'/';
    if (!QDir().mkpath(folder))
        return std::nullopt;
    return folder;
}

bool putInPlace(const QString &path)
{
    const QString part = partPathOf(path);
    // QFile::rename does not overwrite, so the earlier file has to go first.
    if ((QFileInfo::exists(path) && !QFile::remove(path)) || !QFile::rename(part, path)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace dv

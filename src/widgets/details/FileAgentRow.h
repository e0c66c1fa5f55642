#pragma once

#include "widgets/details/DetailPairRow.h"

namespace dv {

class AppText;
class FileViewModel;
class TapArea;

// The profile picture address of the file's agent, else of the user who owns the
// file; "" when neither has one.
QString agentAvatarUrl(const FileViewModel &file);

// The summary band at the top of a file's details: its manual code and registration
// date, and the round picture of its agent, which reports a tap. 40 high.
class FileAgentRow : public FilledBox {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kAvatar = 38;

    FileAgentRow(const FileViewModel &file, QColor bandColor, QWidget *parent = nullptr);
    QString codeText() const;
    QString dateText() const;
    QString avatarUrl() const { return m_avatarUrl; }
    TapArea *avatar() const { return m_avatar; }

Q_SIGNALS:
    void avatarTapped();

private:
    AppText *m_code;
    AppText *m_date;
    QString m_avatarUrl;
    TapArea *m_avatar;
};

// The body's summary row: the agent row of the file in the row colour.
FileAgentRow *buildFileSummaryRow(const FileViewModel &file, QColor rowColor, QWidget *parent = nullptr);

} // namespace dv

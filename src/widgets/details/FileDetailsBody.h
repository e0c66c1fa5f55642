#pragma once

#include "repositories/AccessRights.h"
#include "services/files/FileViewModel.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormInput.h"

#include <QtCore/QPointF>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class LocalStore;
class RentDepositConverter;

// What the body reads of the settings and the appearance.
struct DetailsLook {
    bool dark = false;
    bool fileColor = true;                  // rows take the colour of the file's label
    std::optional<QString> shade50;         // of the chosen card design, when one is set
    QString shade200 = QStringLiteral("#90caf9");

    // The application's settings in the current appearance.
    static DetailsLook current();
};

// The rows of the body, top to bottom.
enum class DetailsRowKind {
    binnedNotice,
    draftNotice,
    summary,
    type,
    pair,        // index: the pair row
    converter,
    location,
    section,     // index: the form card
    hashtags,
    description,
    map,
    pictures,
    space,
};

struct DetailsRow {
    DetailsRowKind kind;
    int index = 0;
    bool operator==(const DetailsRow &) const = default;
};

// The top inputs a pair row shows: the second is absent on a row of one.
struct PairCells {
    int first = 0;
    std::optional<int> second;
    bool operator==(const PairCells &) const = default;
};

// Pairs of n inputs, two to a row; an odd input stands alone one row before the last,
// so that the last row is full: 5 give (0, 1), (2), (3, 4).
std::vector<PairCells> pairRowLayout(int count);

// What the body derives from the file, its rights and the form structure of its trade
// and property type.
struct FileDetailsBodyState {
    std::vector<FormCard> formCards;
    std::vector<FormInput> topInputs;
    int topInputCount = 0;
    int pairRows = 0;
    QString locationText;
    QString description;
    bool showMap = false;
    bool showConverter = false;
    QColor rowColor;
    QColor sectionHeaderColor;
    bool scrollLocked = false;
    QPointF mapPoint; // x latitude, y longitude
    // The hashtags as a pseudo card, when the file has any.
    std::optional<FormCard> hashtags;


    // Loads the cards when there are none (or the file's trade or type changed), then
    // works out everything else again for this view of the file.
    void load(LocalStore &hub, const FileViewModel &file, const std::optional<AccessRights> &rights,
              const DetailsLook &look);
    // The rows in order; none while no form card is there.
    std::vector<DetailsRow> rows(const FileViewModel &file) const;

    static bool canConvertRentDeposit(const FileViewModel &file);
    static bool isTopInput(const FormInput &input, bool converter);
    static QColor headerColor(const FileViewModel &file, const DetailsLook &look);
    static QColor rowColorOf(const FileViewModel &file, const DetailsLook &look);
    static QString locationTextOf(const FileViewModel &file, const std::optional<AccessRights> &rights);
    // The file's point; a coordinate it lacks comes from the user's place, then from the
    // default point.
    static QPointF mapPointOf(const File &file, const std::optional<AccessRights> &rights);

private:
    std::optional<std::pair<qint64, qint64>> m_loadedFor;
};

// The scrolling part of a file card under its top bar: everything recorded about one
// file, laid out from the form structure of its trade and property type.
class FileDetailsBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMapHeight = 200;
    static constexpr int kEndSpace = 20;

    // Makes the tile of attachment `index` in the pictures row. The attachment viewer's
    // tile comes from a feature of its own, which the application hands in at start-up;
    // until then the kit's thumbnail stands in.
    using PictureTileMaker = std::function<QWidget *(const QStringList &attachments, int index)>;
    static void setPictureTileMaker(PictureTileMaker maker);

    FileDetailsBody(LocalStore &hub, QWidget *parent = nullptr);
    ~FileDetailsBody() override;

    // A new view of the file (first show, or after the file was read again); the
    // rows follow it.
    void setFile(const FileViewModel &file, const std::optional<AccessRights> &rights);

    const FileDetailsBodyState &state() const { return m_state; }
    const std::vector<DetailsRow> &rows() const { return m_rows; }
    // The widget of row i (an empty one for a card that shows nothing).
    QWidget *rowWidget(int i) const;
    QScrollArea *scrollArea() const { return m_scroll; }
    RentDepositConverter *converter() const { return m_converter; }
    bool isScrollLocked() const { return m_state.scrollLocked; }

Q_SIGNALS:
    // True while the rent/deposit converter's slider is held, false on release: the
    // pager does not page meanwhile.
    void converterHeld(bool held);
    // The agent's picture in the summary row was tapped.
    void agentAvatarTapped();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    QWidget *buildRow(const DetailsRow &row, QWidget *parent);
    QWidget *buildPairRow(int index, QWidget *parent) const;
    void holdScroll(bool held);
    QCoro::Task<> openMap();

    LocalStore &m_hub;
    std::optional<FileViewModel> m_file;
    std::optional<AccessRights> m_rights;
    FileDetailsBodyState m_state;
    std::vector<DetailsRow> m_rows;
    std::vector<QWidget *> m_rowWidgets;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    RentDepositConverter *m_converter = nullptr;
};

} // namespace dv

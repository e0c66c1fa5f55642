#pragma once

#include "common/state/ScreenStatuses.h"
#include "repositories/AccessRights.h"
#include "services/files/FileViewModel.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormInput.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace dv {

// What the printed sheet of one file carries. The cards hold their print lines in
// valueTexts; the five options are the page's own and are never stored.
struct FilePrintState {
    PrintStatus status = PrintStatus::open;
    std::optional<AccessRights> accessRights;
    std::optional<FileViewModel> file;
    std::vector<FormInput> detailInputs;
    std::vector<FormCard> cards;
    int detailCount = 0;
    int detailRowCount = 0;
    bool showDescription = true;
    bool showOwnerInfo = true;
    bool showPrices = true;
    bool showAddress = true;
    bool showContactInfo = true;
    std::optional<QByteArray> logo;

    // The owner block and the address need this; no rights, no access.
    bool hasSensitiveInfoAccess() const { return accessRights && accessRights->hasSensitiveInfoAccess(); }

    friend bool operator==(const FilePrintState &a, const FilePrintState &b);
};

// The file's server id, as the route gives it.
struct FilePrintLoadRequested {
    QString fileId;
};

struct PrintSettingsChanged {
    bool showDescription = true;
    bool showOwnerInfo = true;
    bool showPrices = true;
    bool showAddress = true;
    bool showContactInfo = true;
};

// A file of an archived trade (9 to 16) prints as its live trade (1 to 8).
qint64 activeTradeCode(qint64 tradeType);

// The inputs of the detail grid: those of the first card, without the ones that have a
// block of their own (districts, people, codes, address, city) and, with prices off,
// without the prices.
std::vector<FormInput> printDetailInputs(const FormCard &firstCard, bool showPrices);
// Further detail rows after the first one, which takes two inputs.
int printDetailRowCount(int detailCount);
// The lines a card of the form contributes to the sheet for the file.
QStringList cardPrintLines(const FormCard &card, const FileViewModel &file);

} // namespace dv

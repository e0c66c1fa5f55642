#pragma once

#include "common/state/Bloc.h"
#include "files/details/FileDetailsBloc.h"
#include "files/print/FilePrintState.h"

namespace dv {

// The print page's state holder: it reads the file, the form cards of its kind and the
// logo once, and keeps the five options that choose the sheet's blocks.
class FilePrintBloc : public Bloc<FilePrintState> {
    Q_OBJECT
public:
    // The picture at the foot of the sheet.
    static constexpr QStringView kLogoAsset = u":/assets/image/general/img_logo.png";

    explicit FilePrintBloc(FileDetailsServices services, QObject *parent = nullptr);

private:
    QCoro::Task<> onLoad(FilePrintLoadRequested event);
    QCoro::Task<> onSettings(PrintSettingsChanged event);

    // The form cards of the file's kind, in form order; empty when the structure has none.
    std::vector<FormCard> cardsOf(const FileViewModel &file) const;

    FileDetailsServices m_services;
    FileService m_files;
};

} // namespace dv

#include "archive/TExtrMessages.h"

#include "archive/DialogTexts.h"

namespace archive {

TExtrMessages::TExtrMessages()
{
    TExtrMessages::loadDefaults(language());
}

void TExtrMessages::loadDefaults(TLanguage language)
{
    TMessages::loadDefaults(language);
    ExtrMessageTexts &t = *this;
    t.AskOverwrite.clear();
    if (italian()) {
        t.CouldNotUncompressBlock = QStringLiteral("Impossibile decomprimere il blocco");
        t.NeedExtractPath = QStringLiteral("Serve un indirizzo per l'estrazione (proprietà ExtractPath)");
        t.InsertDisk = QStringLiteral("Inserire il disco per il segmento #%d nell'unità %s");
        t.LocateSegment = QStringLiteral("Localizzare il segmento #%d dell'archivio %s");
        t.WrongSegment = QStringLiteral("Questo non è il segmento #%d dell'archivio %s !");
        t.InsertLastSegment = QStringLiteral("Inserire il disco contenente l'ultimo segmento nell'unità %s");
        t.LocateLastSegment = QStringLiteral("Localizzare l'ultimo segmento dell'archivio %s");
        t.WrongLastSegment = QStringLiteral("Questo non è l'ultimo segmento !");
        t.WrongNextSegment = QStringLiteral("Questo segmento non continua quello precedente");
        t.BadCRC = QStringLiteral("CRC non valido: i dati registrati nell'archivio sono danneggiati");
        t.BadKey = QStringLiteral("Il file non può essere decriptato. Hai inserito una chiave non valida");
        t.ReplaceFile = QStringLiteral("Sostituire il file :");
        t.WithFile = QStringLiteral("Con il File :");
        t.ConfirmFileOverwrite = QStringLiteral("Confermare la sovrascrittura del File");
        t.ExtractingFile = QStringLiteral("Estrazione %s (%d)");
        t.LoadingArchiveContent = QStringLiteral("Caricamento del contenuto dell'archivio...");
        t.UncompressingSolidArchive = QStringLiteral("Decompressione archivio...");
        t.CheckingFile = QStringLiteral("Verifica %s (%d)");
        t.UnsafeName = QStringLiteral("Il nome \"%s\" porterebbe fuori dalla cartella di estrazione");
    } else {
        t.CouldNotUncompressBlock = QStringLiteral("Could not uncompress Block");
        t.NeedExtractPath = QStringLiteral("I need a path for the extraction (property ExtractPath)");
        t.InsertDisk = QStringLiteral("Insert disk for segment #%d in drive %s");
        t.LocateSegment = QStringLiteral("Locate segment #%d of Archive %s");
        t.WrongSegment = QStringLiteral("This was not the segment #%d of Archive %s !");
        t.InsertLastSegment = QStringLiteral("Insert disk containing the last segment in drive %s");
        t.LocateLastSegment = QStringLiteral("Locate last segment of Archive %s");
        t.WrongLastSegment = QStringLiteral("This is not the last segment !");
        t.WrongNextSegment = QStringLiteral("This segment is not the next in the sequence");
        t.BadCRC = QStringLiteral("Bad CRC: data stored in the archive is corrupted");
        t.BadKey = QStringLiteral("The file could not be decrypted. You entered a bad key");
        t.ReplaceFile = QStringLiteral("Replace File :");
        t.WithFile = QStringLiteral("With File :");
        t.ConfirmFileOverwrite = QStringLiteral("Confirm File Overwrite");
        t.ExtractingFile = QStringLiteral("Extracting %s (%d)");
        t.LoadingArchiveContent = QStringLiteral("Loading archive content...");
        t.UncompressingSolidArchive = QStringLiteral("Uncompressing solid archive...");
        t.CheckingFile = QStringLiteral("Checking %s (%d)");
        t.UnsafeName = QStringLiteral("The name \"%s\" would lead out of the extraction folder");
    }
}

void TExtrMessages::updateDialogTexts() const
{
    TMessages::updateDialogTexts();
    DialogTexts &d = DialogTexts::current();
    d.replaceFile = ReplaceFile;
    d.withFile = WithFile;
    d.confirmFileOverwrite = ConfirmFileOverwrite;
}

void TExtrMessages::assign(const TMessages &source)
{
    if (const auto *extr = dynamic_cast<const TExtrMessages *>(&source))
        static_cast<ExtrMessageTexts &>(*this) = static_cast<const ExtrMessageTexts &>(*extr);
    TMessages::assign(source);
}

} // namespace archive

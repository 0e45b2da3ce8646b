#include "archive/TArchMessages.h"

namespace archive {

TArchMessages::TArchMessages()
{
    TArchMessages::loadDefaults(language());
}

void TArchMessages::loadDefaults(TLanguage language)
{
    TExtrMessages::loadDefaults(language);
    ArchMessageTexts &t = *this;
    if (italian()) {
        t.CouldNotCompressBlock = QStringLiteral("Impossibile comprimere il blocco");
        t.DeleteFileEventNeeded = QStringLiteral("Devi definire l'evento OnDeleteFile per filtrare i files da cancellare.");
        t.CouldNotRenameArchive = QStringLiteral("Impossibile rinominare l'archivio da \"%s\" a \"%s\"");
        t.InsertNewDisk = QStringLiteral("Inserire il nuovo disco per il segmento #%d nell'unità %s");
        t.SelectNewPlace = QStringLiteral("Selezionare un nuovo posto per registrare il segmento #%d dell'archivio %s");
        t.NotEnoughFreeSpaceOn = QStringLiteral("Spazio insufficiente sull'unità %s");
        t.UnableToDeleteFiles = QStringLiteral("Impossibile cancellare file in un archivio segmentato");
        t.ConfirmFileDeletion = QStringLiteral("L'unità %s contiene dei file. Vuoi cancellarli ?");
        t.MaxSegmentSizeTooSmall = QStringLiteral("La massima ampiezza di un segmento è troppo piccola (proprietà MaxSegmentSize)");
        t.CantPerformThisOp = QStringLiteral("Impossibile eseguire questa operazione su di un archivio segmentato");
        t.AddingFile = QStringLiteral("Inserimento di \"%s\" (%.0n)");
        t.DeletingFiles = QStringLiteral("Cancellazione Files...");
        t.DeleteFile = QStringLiteral("Cancellazione del file %s");
        t.MakingSFXArchive = QStringLiteral("Creazione di un archivio SFX...");
        t.CompressingSolidArchive = QStringLiteral("Compressione di archivio solido");
        t.CopyingArchive = QStringLiteral("Copia dell'archivio...");
        t.CouldNotCopyArchive = QStringLiteral("Impossibile copiare l'archivio");
        t.UpdatingFile = QStringLiteral("Aggiornamento di \"%s\" (%.0n)");
        t.ReplacingFile = QStringLiteral("Sostituzione di \"%s\" (%.0n)");
        t.CantDeleteInExtStr = QStringLiteral("Impossibile cancellare file in uno \"stream\" esterno");
        t.FileTooLarge = QStringLiteral("Il file %s è troppo grande per il formato dell'archivio");
        t.NameNotStorable = QStringLiteral("Il nome %s contiene caratteri che l'archivio non può registrare");
    } else {
        t.CouldNotCompressBlock = QStringLiteral("Could not compress Block");
        t.DeleteFileEventNeeded = QStringLiteral("You must define the event OnDeleteFile in order to filter the files that must be deleted.");
        t.CouldNotRenameArchive = QStringLiteral("Could not rename archive from \"%s\" to \"%s\"");
        t.InsertNewDisk = QStringLiteral("Insert new disk for segment #%d in drive %s");
        t.SelectNewPlace = QStringLiteral("Select a new place for storing the segment #%d of Archive %s");
        t.NotEnoughFreeSpaceOn = QStringLiteral("There's not enough free space on drive %s");
        t.UnableToDeleteFiles = QStringLiteral("Unable to delete files from a segmented archive");
        t.ConfirmFileDeletion = QStringLiteral("Drive %s contains files. Do you want to delete them ?");
        t.MaxSegmentSizeTooSmall = QStringLiteral("Maximum size of a Segment is too small (property MaxSegmentSize)");
        t.CantPerformThisOp = QStringLiteral("Can't perform this operation on a segmented archive");
        t.AddingFile = QStringLiteral("Adding %s (%.0n)");
        t.DeletingFiles = QStringLiteral("Deleting files...");
        t.DeleteFile = QStringLiteral("Delete file %s");
        t.MakingSFXArchive = QStringLiteral("Making a SFX archive...");
        t.CompressingSolidArchive = QStringLiteral("Compressing solid archive");
        t.CopyingArchive = QStringLiteral("Copying archive...");
        t.CouldNotCopyArchive = QStringLiteral("Could not copy archive");
        t.UpdatingFile = QStringLiteral("Updating %s (%.0n)");
        t.ReplacingFile = QStringLiteral("Replacing %s (%.0n)");
        t.CantDeleteInExtStr = QStringLiteral("Can't delete files in an external stream");
        t.FileTooLarge = QStringLiteral("The file %s is too large for the archive format");
        t.NameNotStorable = QStringLiteral("The name %s holds characters that the archive can not store");
    }
}

void TArchMessages::assign(const TMessages &source)
{
    if (const auto *arch = dynamic_cast<const TArchMessages *>(&source))
        static_cast<ArchMessageTexts &>(*this) = static_cast<const ArchMessageTexts &>(*arch);
    TExtrMessages::assign(source);
}

} // namespace archive

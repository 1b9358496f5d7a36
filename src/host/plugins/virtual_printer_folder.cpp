/*
 * Treats the subfolders of one folder as printers and writes each job into a file of its own
 * there, through QSaveFile.
 */
#include "plugins/virtual_printer_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

VirtualPrinterFolder::VirtualPrinterFolder(QString folder) : folder_(std::move(folder)) {}

QStringList VirtualPrinterFolder::listPrinters()
{
    return QDir(folder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

std::optional<QString> VirtualPrinterFolder::printRaw(const QString& printerName, const QByteArray& bytes)
{
    // The name must be one of the listed subfolders, so a name such as ../x is refused.
    if (!listPrinters().contains(printerName))
        return QStringLiteral("Imprimante virtuelle introuvable : ") + printerName;

    const QDir printer(QDir(folder_).filePath(printerName));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString path;
    // The per-run counter grows with each job, and the loop skips any name already on disk, so a
    // job never overwrites an earlier file.
    do
        path = printer.filePath(QStringLiteral("%1-%2.escpos").arg(stamp).arg(++jobsWritten_));
    while (QFile::exists(path));

    QSaveFile job(path);
    if (!job.open(QIODevice::WriteOnly) || job.write(bytes) != bytes.size() || !job.commit())
        return QStringLiteral("Ticket non écrit dans %1 : %2").arg(path, job.errorString());
    return std::nullopt;
}

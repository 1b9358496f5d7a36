// escpos-render: shows what a captured ESC/POS job prints.
//
//   escpos-render [--paper=58|80] JOB [OUT.png]   draws the ticket (default OUT: JOB with ".png")
//   escpos-render [--paper=58|80] --text JOB      writes the ticket as plain text on standard output
//
// The paper width sets the characters a line holds (32 on 58 mm, 48 on 80 mm); 58 by default.
// Commands the reader does not know are skipped and listed on standard error.

#include "escpos_document.h"
#include "escpos_png.h"
#include "escpos_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: escpos-render [--paper=58|80] [--text] JOB [OUT.png]\n");
    return 2;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "escpos-render: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    int paperMillimetres = 58;
    bool asText = false;
    QStringList files;
    for (const QString& argument : QGuiApplication::arguments().mid(1)) {
        if (argument == u"--text") {
            asText = true;
        } else if (argument.startsWith(u"--paper=")) {
            bool number = false;
            paperMillimetres = argument.mid(8).toInt(&number);
            if (!number || paperMillimetres <= 0)
                return usage();
        } else if (argument.startsWith(u"--")) {
            return usage();
        } else {
            files.append(argument);
        }
    }
    if (files.isEmpty() || files.size() > (asText ? 1 : 2))
        return usage();

    QFile job(files[0]);
    if (!job.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(files[0], job.errorString()));
    const escpos_render::EscPosDocument document =
        escpos_render::parseEscPos(job.readAll(), escpos_render::charsPerLineForPaper(paperMillimetres));
    for (const QString& note : document.notes)
        std::fprintf(stderr, "escpos-render: %s\n", note.toLocal8Bit().constData());

    if (asText) {
        const QByteArray text = escpos_render::renderText(document).toUtf8();
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        return 0;
    }
    const QString output = files.size() == 2
                               ? files[1]
                               : QFileInfo(files[0]).dir().filePath(QFileInfo(files[0]).completeBaseName() + ".png");
    const QImage image = escpos_render::renderImage(document);
    if (image.isNull())
        return fail(QStringLiteral("the ticket is too long to draw"));
    if (!image.save(output, "PNG"))
        return fail(QStringLiteral("%1 could not be written").arg(output));
    return 0;
}

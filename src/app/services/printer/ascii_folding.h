#pragma once
// Printed text is 7-bit ASCII. Typographic signs become their plain forms (’ → ', “ → ", – — → → -,
// … → ...), French and neighbouring accents lose their marks (é → e, Œ → OE), and every other
// character outside 0x20-0x7E except LF and CR is dropped, so the rest of the line closes up.

#include <QByteArray>
#include <QString>
#include <QStringView>

QString foldToPrintableAscii(QStringView text);
// The same folding, appended to `out` as ASCII bytes.
void appendFoldedAscii(QByteArray& out, QStringView text);

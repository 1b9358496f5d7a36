#pragma once
// The fonts that ship inside the application (Roboto, the Material icons), registered with Qt once.

#include <QStringList>

namespace bundled_fonts {

// The family names of the font of the resource `path` (":/fonts/..."), registered on the first call;
// an empty list when it cannot be read.
QStringList registered(const QString& path);

} // namespace bundled_fonts

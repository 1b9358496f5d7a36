#pragma once
// The fonts that ship inside the application (Roboto, the Material icons), registered with Qt once.

#include <QStringList>

namespace bundled_fonts {

// Registers the font of the resource `path` (":/fonts/...") on its first call and returns its family
// names; an empty list when it cannot be read.
QStringList add(const QString& path);

} // namespace bundled_fonts

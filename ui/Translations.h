#pragma once

namespace scandeck {

/// Installs the English plural forms of the messages built with tr() and %n, once for the
/// running application; without them a count would read as in the source ("1 row(s)").
void installScanDeckTranslations();

} // namespace scandeck

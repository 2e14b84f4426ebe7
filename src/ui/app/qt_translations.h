// Qt's own texts in Japanese: the stock buttons of a message box, the context menus of the edits
// and of the scroll bars. The window is Japanese whatever the locale, so they are too.
#pragma once

#include <QtCore/QString>

class QTranslator;

namespace pelkam {

// The folder of Qt's translations: PELKAM_QT_TRANSLATIONS when it is set, else Qt's own
// (QLibraryInfo::TranslationsPath; Debian's package qt6-translations-l10n fills it).
QString QtTranslationsDir();

// Installs Qt's Japanese texts (qtbase_ja.qm of szDir) into the application and gives the
// translator, which the application owns; nullptr when the file is not there or cannot be read,
// and Qt's texts stay English.
QTranslator* InstallJapaneseQtTexts(const QString& szDir);

}  // namespace pelkam

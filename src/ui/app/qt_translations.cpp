// Qt's Japanese translations, loaded whatever the locale.
#include "ui/app/qt_translations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>

namespace pelkam {

QString QtTranslationsDir() {
    const QString szDir = qEnvironmentVariable("PELKAM_QT_TRANSLATIONS");
    return szDir.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : szDir;
}

QTranslator* InstallJapaneseQtTexts(const QString& szDir) {
    auto* pTranslator = new QTranslator(QCoreApplication::instance());
    // qtbase holds the texts of the widgets and of the platform theme's stock buttons.
    if (!pTranslator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                           QStringLiteral("_"), szDir) ||
        !QCoreApplication::installTranslator(pTranslator)) {
        delete pTranslator;
        return nullptr;
    }
    return pTranslator;
}

}  // namespace pelkam

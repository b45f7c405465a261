#include "qttranslations.h"

#include <QLibraryInfo>
#include <QTranslator>

bool loadQtTranslations(QTranslator &translator)
{
    // The program speaks Bulgarian whatever the desktop's language, so the
    // catalogue is named, not looked up by the system locale.
    return translator.load(QStringLiteral("qtbase_bg"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

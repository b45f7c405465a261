// Qt's own texts in the window (the report area's menu, the scroll bars'
// menus, the names a screen reader gives Qt's actions) in Bulgarian, like
// every text of ours. They come from Qt's own catalogue, which Debian ships
// in qt6-translations-l10n.
#pragma once

class QTranslator;

// Loads Qt's Bulgarian catalogue into the translator; false when it is not
// installed, and Qt's texts then stay in English.
bool loadQtTranslations(QTranslator &translator);

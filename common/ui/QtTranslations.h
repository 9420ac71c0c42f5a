#pragma once

class QTranslator;

// Qt's own texts (the standard buttons of boxes and dialogs, the context menu of text fields,
// the calendar) in the language of the default locale, from the translations of the system's
// Qt (Debian: qt6-translations-l10n). The program's own captions are no Qt texts and stay as
// they are. Called by both programs' main right after the application object exists.
namespace QtTranslations {
// The installed translator, owned by the application; null, and Qt's English kept, when the
// locale has no translation.
QTranslator *install();
}

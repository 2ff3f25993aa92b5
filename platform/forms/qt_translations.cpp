// Qt's own texts in Russian, from Qt's translations.

#include "platform/forms/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace platform::forms {

void use_russian_texts()
{
    // QPointer clears itself if the translator is deleted, so a later call installs a translator
    // again.
    static QPointer<QTranslator> installed;
    QCoreApplication* application = QCoreApplication::instance();
    if (installed || !application)
        return;
    auto* translator = new QTranslator(application);
    // The translator is a child of the application. The load tries names like qtbase_ru_RU, then
    // qtbase_ru, in Qt's translations directory. If loading or installing fails, the translator is
    // deleted and a later call tries again.
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        installed = translator;
    else
        delete translator;
}

} // namespace platform::forms

/*
 * Switches the interface language by keeping one translator per file of a fixed table and
 * installing only those of the chosen language. Both selectLanguage overloads follow the same
 * path: return if nothing changes, remove the other languages' translators, load and install the
 * new ones, then emit languageChanged. Each overload records both the application enumeration and
 * the toolkit language, so either can be used for the next switch. A file that fails to load is
 * logged and does not stop the switch.
 */
#include "TranslationController.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

const QLatin1String TranslationController::kTrFiles[kTrFilesCount] = {
    QLatin1String("qt_fr"),
    QLatin1String("tcommon_fr"),
    QLatin1String("tcore_fr"),
    QLatin1String("tui_fr"),
    QLatin1String("tsharedcontrollers_fr"),
    QLatin1String("t1_fr"),
    QLatin1String("qt_it"),
    QLatin1String("tcommon_it"),
    QLatin1String("tcore_it"),
    QLatin1String("tui_it"),
    QLatin1String("tsharedcontrollers_it"),
    QLatin1String("t1_it"),
    QLatin1String("qt_es"),
    QLatin1String("tcommon_es"),
    QLatin1String("tcore_es"),
    QLatin1String("tui_es"),
    QLatin1String("tsharedcontrollers_es"),
    QLatin1String("t1_es"),
};

namespace {

const QLatin1String kEnglishCode("en");
const QLatin1String kFrenchCode("fr");
const QLatin1String kItalianCode("it");
const QLatin1String kSpanishCode("es");

} // namespace

TranslationController::TranslationController(QObject* parent)
    : QObject(parent),
      m_translationsPath(
          QStringLiteral("%1/translations").arg(QCoreApplication::applicationDirPath()))
{
    m_translators.reserve(kTrFilesCount);
    // One translator per table entry, in table order; the files themselves are read only when
    // addTranslatorsFor needs them.
    for (const QLatin1String& baseName : kTrFiles)
        m_translators.append(qMakePair(QString(baseName), new QTranslator(this)));
}

// The translators are children: each removes itself from the application as it is deleted.
TranslationController::~TranslationController() = default;

QString TranslationController::emptyStr() const
{
    return QStringLiteral("");
}

QString TranslationController::AppLanguageString(enAppLanguage p_language) const
{
    switch (p_language) {
    case AppLanguage_French:
        return tr("French");
    case AppLanguage_Italian:
        return tr("Italian");
    case AppLanguage_English:
        return tr("English");
    default:
        return tr("Spanish");
    }
}

QString TranslationController::getCurrentLanguageStr() const
{
    return QLocale::languageToString(m_currentLocaleLanguage);
}

void TranslationController::selectLanguage(enAppLanguage p_language)
{
    // The initial language is English with nothing installed, so selecting English first does
    // nothing.
    if (p_language == m_currentLanguage)
        return;
    switch (p_language) {
    case AppLanguage_French:
        m_currentLocaleLanguage = QLocale::French;
        removeTranslatorsExcept(kFrenchCode);
        addTranslatorsFor(kFrenchCode);
        break;
    case AppLanguage_Italian:
        m_currentLocaleLanguage = QLocale::Italian;
        removeTranslatorsExcept(kItalianCode);
        addTranslatorsFor(kItalianCode);
        break;
    case AppLanguage_Spanish:
        m_currentLocaleLanguage = QLocale::Spanish;
        removeTranslatorsExcept(kSpanishCode);
        addTranslatorsFor(kSpanishCode);
        break;
    default:
        m_currentLocaleLanguage = QLocale::English;
        // No table name ends with this code, so all 18 entries are removed and nothing is added.
        removeTranslatorsExcept(kEnglishCode);
        break;
    }
    qDebug() << "selectLanguage:" << m_currentLanguage;
    m_currentLanguage = p_language;
    emit languageChanged();
}

void TranslationController::selectLanguage(QLocale::Language p_language)
{
    if (p_language == m_currentLocaleLanguage)
        return;
    switch (p_language) {
    case QLocale::French:
        m_currentLanguage = AppLanguage_French;
        removeTranslatorsExcept(kFrenchCode);
        addTranslatorsFor(kFrenchCode);
        break;
    case QLocale::Italian:
        m_currentLanguage = AppLanguage_Italian;
        removeTranslatorsExcept(kItalianCode);
        addTranslatorsFor(kItalianCode);
        break;
    case QLocale::Spanish:
        m_currentLanguage = AppLanguage_Spanish;
        removeTranslatorsExcept(kSpanishCode);
        addTranslatorsFor(kSpanishCode);
        break;
    default:
        // A language such as German counts as English for the application, while
        // m_currentLocaleLanguage keeps the requested value.
        m_currentLanguage = AppLanguage_English;
        removeTranslatorsExcept(kEnglishCode);
        break;
    }
    m_currentLocaleLanguage = p_language;
    // Both language members are set by now, so receivers and QML bindings read the new language.
    emit languageChanged();
}

bool TranslationController::removeTranslatorsExcept(const QLatin1String& p_code)
{
    bool result = true;
    for (const auto& entry : qAsConst(m_translators)) {
        if (entry.first.endsWith(p_code))
            continue;
        // Failure is ordinary here: on a switch from English to French, 6 of the 18 entries are
        // skipped and the other 12 are not installed, so the result is false. Both selectLanguage
        // overloads ignore it.
        if (!QCoreApplication::removeTranslator(entry.second))
            result = false;
    }
    return result;
}

bool TranslationController::addTranslatorsFor(const QLatin1String& p_code)
{
    bool result = true;
    for (const auto& entry : qAsConst(m_translators)) {
        if (!entry.first.endsWith(p_code))
            continue;
        // A translator is loaded before it is installed, and one that fails is skipped while the
        // rest go on. Qt searches the most recently installed translator first, so for French
        // t1_fr is asked before tui_fr, and qt_fr last.
        if (!entry.second->load(entry.first, m_translationsPath)) {
            qWarning() << "An error occurred on loading translation file:" << entry.first << "in"
                       << m_translationsPath;
            result = false;
            continue;
        }
        if (!QCoreApplication::installTranslator(entry.second)) {
            qWarning() << "An error occurred on installing translation file:" << entry.first
                       << "from" << m_translationsPath;
            result = false;
        }
    }
    return result;
}

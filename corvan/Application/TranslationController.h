#pragma once

#include "corvan_global.h"

#include <QLatin1String>
#include <QLocale>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

class QTranslator;

// Switches the application between its interface languages by installing and removing the
// compiled translation files found in "translations" beside the executable. English is the
// language of the source texts and installs nothing. emptyStr is always empty but notifies on
// every switch, so that a QML binding appending it is translated anew. For the thread that owns
// the application object.
class CORVAN_EXPORT TranslationController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString emptyStr READ emptyStr NOTIFY languageChanged)
    Q_PROPERTY(enAppLanguage currentLanguage READ getCurrentLanguage NOTIFY languageChanged)

public:
    // A fixed underlying type: callers may pass values outside the enumeration.
    enum enAppLanguage : int {
        AppLanguage_English = 0,
        AppLanguage_French = 1,
        AppLanguage_Italian = 2,
        AppLanguage_Spanish = 3
    };
    Q_ENUM(enAppLanguage)

    static constexpr int kTrFilesCount = 18;
    // Base names without suffix; a file belongs to the language its name ends with, and within a
    // language the table order is the installation order.
    static const QLatin1String kTrFiles[kTrFilesCount];

    explicit TranslationController(QObject* parent = nullptr);
    ~TranslationController() override;

    QString emptyStr() const;

    // "Spanish" for any value it does not know.
    Q_INVOKABLE QString AppLanguageString(enAppLanguage p_language) const;
    Q_INVOKABLE enAppLanguage getCurrentLanguage() const { return m_currentLanguage; }
    // English name of the toolkit language in force.
    Q_INVOKABLE QString getCurrentLanguageStr() const;
    // Compares with the current language; logs the language in force before the call.
    Q_INVOKABLE void selectLanguage(enAppLanguage p_language);
    // Compares with the current toolkit language; any language but the three translated ones
    // removes every translator.
    void selectLanguage(QLocale::Language p_language);

    QLocale::Language currentLocaleLanguage() const { return m_currentLocaleLanguage; }
    QString translationsPath() const { return m_translationsPath; }

    // Removes the translators of every file not ending with the code; false when one of them was
    // not installed.
    bool removeTranslatorsExcept(const QLatin1String& p_code);
    // Loads and installs the files ending with the code, in table order; false when one failed.
    bool addTranslatorsFor(const QLatin1String& p_code);

signals:
    void languageChanged();

private:
    enAppLanguage m_currentLanguage = AppLanguage_English;
    QLocale::Language m_currentLocaleLanguage = QLocale::English;
    QVector<QPair<QString, QTranslator*>> m_translators;
    QString m_translationsPath;
};

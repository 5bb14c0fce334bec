#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The program's persistent preferences, kept in the platform's settings store under the
// application's organisation and name (an INI file, "ORVI/ORVI Quil.conf" under the user's
// config folder). Every value is one row of a table (group, key, type, default, bounds) from
// which loading, saving and the fall-back to the default follow.
//
// The file may be shared with other programs, and Qt's own reader would decode whatever it holds:
// QuilSettingsText reads the program's keys from the file's text in memory, each from its entry
// that counts and only in a form that decodes safely into its type, and a save writes them over
// those entries. Every line the program does not own is carried over byte for byte, whatever it
// holds; so is an entry of the program's that takes in the lines after it (a quote or a line-end
// backslash left open), with those lines. A settings path that is not a regular file (or a link
// to one) is neither opened nor written; one that is too large or cannot be read is not written
// either while the program runs on the defaults. Made before the logger is set up, so it logs
// nothing itself: loadWarnings() and saveWarnings() hold what the last load() and save() met.
// Setters store a changed value and emit nothing; only load() and resetToDefault() emit
// settingsChanged().
class QuilSettings : public QObject
{
    Q_OBJECT

public:
    // One per stored value, in the order of the table.
    enum Value {
        WindowSize,
        WindowPosition,
        LogLevel,
        LogMode,
        DeveloperModeEnabled,
        IsFirstUse,
        VersionCheckEnabled,
        ValueCount
    };

    struct Row
    {
        QString group;
        QString key;
        // The QMetaType id of the value; a stored value converts to it as QVariant converts.
        int type;
        QVariant defaultValue;
        // The range clampToBounds() keeps the value in; invalid for none.
        QVariant minimum;
        QVariant maximum;

        QString path() const { return group + QLatin1Char('/') + key; }
    };

    // Loads the stored values at once.
    explicit QuilSettings(QObject* parent = nullptr);
    ~QuilSettings() override;

    // Where the store is: the INI file that Qt's native settings format uses for the
    // application's organisation and name.
    static QString storePath();
    static const Row& row(Value which);
    // The type of each key the program reads, by its path ("Group/Key"): the stored values, and
    // the key of the recovery codes, which the program never writes.
    static QHash<QString, int> storedTypes();
    // The key of the recovery codes as the store holds it now; empty when it holds none, or one
    // the program does not take. What kept it from being read goes to warnings (never the key).
    // While the last load of settings still there left the store alone (storeLeftAlone()), the
    // file is not read and nothing is said: that load said it for the run. Otherwise a store to
    // be left alone is said by the first read that meets it, not again by the reads after it
    // while they meet the same.
    static QString recoveryKey(QStringList* warnings);

    // Reads the store; missing keys and refused values give the defaults. Always true.
    bool load();
    // Writes the values over their entries in the store and removes the discarded-version mark;
    // emits nothing. False when nothing was written.
    bool save();
    // One text per key or part of the store that the last load() refused or could not read.
    QStringList loadWarnings() const { return m_loadWarnings; }
    // Why the last load() left the store alone: it was not read, and no save() writes it until a
    // load() reads it (the values held are not the file's, and would replace the user's). Empty
    // when it was read; else one of loadWarnings(), which the saves do not repeat.
    QString storeLeftAlone() const { return m_storeLeftAlone; }
    // What kept the last save() from writing, or what a save that wrote changed beyond the
    // values, or left as it stood (said by the first save that meets it).
    QStringList saveWarnings() const { return m_saveWarnings; }
    // Why the last save() wrote nothing, the file left as it was: one of saveWarnings(). Empty
    // when it wrote, and when the load left the store alone (the load said why).
    QString saveFailure() const { return m_saveFailure; }
    // What that failure is: its file and its cause, without the counts and sizes its text gives
    // (two saves refused as too large by sizes a byte apart fail alike). Empty with it.
    QString saveFailureCause() const { return m_saveFailureCause; }

    QVariant value(Value which) const { return m_values.at(which); }
    // Stores the value, converted to the row's type, when it differs from the held one.
    void setValue(Value which, const QVariant& newValue);
    // Keeps every value that has bounds within them.
    void clampToBounds();

    static QSize defaultWindowSize();
    static QPoint defaultWindowPosition();

    QPoint windowPosition() const { return value(WindowPosition).toPoint(); }
    void setWindowPosition(const QPoint& position) { setValue(WindowPosition, position); }
    QSize windowSize() const { return value(WindowSize).toSize(); }
    void setWindowSize(const QSize& size) { setValue(WindowSize, size); }
    int logLevel() const { return value(LogLevel).toInt(); }
    void setLogLevel(int level) { setValue(LogLevel, level); }
    int logMode() const { return value(LogMode).toInt(); }
    void setLogMode(int mode) { setValue(LogMode, mode); }
    bool developerModeEnabled() const { return value(DeveloperModeEnabled).toBool(); }
    void setDeveloperModeEnabled(bool enabled) { setValue(DeveloperModeEnabled, enabled); }
    bool isFirstUse() const { return value(IsFirstUse).toBool(); }
    void setIsFirstUse(bool firstUse) { setValue(IsFirstUse, firstUse); }
    bool versionCheckEnabled() const { return value(VersionCheckEnabled).toBool(); }
    void setVersionCheckEnabled(bool enabled) { setValue(VersionCheckEnabled, enabled); }

signals:
    void settingsChanged();

public slots:
    // Back to the defaults, in memory only: the next save() stores them.
    void resetToDefault();

private:
    QVector<QVariant> m_values;
    QStringList m_loadWarnings;
    QStringList m_saveWarnings;
    QString m_saveFailure;
    QString m_saveFailureCause;
    QString m_storeLeftAlone;
    // The keys held (QuilSettingsText::Held) that a save has said.
    QSet<QString> m_heldSaid;
};

#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QStringList>

// The program's persistent preferences, kept in the platform's settings store under the
// application's organisation and name (on Linux an INI file, "ORVI/ORVI Quil.conf" under the
// user's config folder). A stored value that cannot be decoded gives its default; a store that
// cannot be decoded whole is written afresh by the next save(). Made before the logger is set
// up, so it logs nothing itself: loadWarnings() holds what the last load() could not read.
// Setters store a changed value and emit nothing; only load() and resetToDefault() emit
// settingsChanged().
class QuilSettings : public QObject
{
    Q_OBJECT

public:
    // Loads the stored values at once.
    explicit QuilSettings(QObject* parent = nullptr);

    // Reads the store; missing keys and values that cannot be decoded give the defaults. Always
    // true.
    bool load();
    // Writes the values and drops the discarded-version mark; emits nothing.
    void save();
    // One text per value or part of the store that the last load() could not decode.
    QStringList loadWarnings() const { return m_loadWarnings; }

    static QSize defaultWindowSize();
    static QPoint defaultWindowPosition();

    QPoint windowPosition() const { return m_windowPosition; }
    void setWindowPosition(const QPoint& position);
    QSize windowSize() const { return m_windowSize; }
    void setWindowSize(const QSize& size);
    int logLevel() const { return m_logLevel; }
    void setLogLevel(int level);
    int logMode() const { return m_logMode; }
    void setLogMode(int mode);
    bool developerModeEnabled() const { return m_developerModeEnabled; }
    void setDeveloperModeEnabled(bool enabled);
    bool isFirstUse() const { return m_isFirstUse; }
    void setIsFirstUse(bool firstUse);
    bool versionCheckEnabled() const { return m_versionCheckEnabled; }
    void setVersionCheckEnabled(bool enabled);

signals:
    void settingsChanged();

public slots:
    // Back to the defaults, in memory only: the next save() stores them.
    void resetToDefault();

private:
    QPoint m_windowPosition;
    QSize m_windowSize;
    int m_logLevel = 0;
    int m_logMode = 3;
    bool m_developerModeEnabled = false;
    bool m_isFirstUse = true;
    bool m_versionCheckEnabled = true;
    QStringList m_loadWarnings;
    // Some part of the store throws when it is decoded: rewriting it would decode it again.
    bool m_storeDamaged = false;
};

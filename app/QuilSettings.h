#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>

// The program's persistent preferences, kept in the platform's settings store under the
// application's organisation and name (on Linux an INI file, "ORVI/ORVI Quil.conf" under the
// user's config folder). Made before the logger is set up, so it logs nothing. Setters store a
// changed value and emit nothing; only load() and resetToDefault() emit settingsChanged().
class QuilSettings : public QObject
{
    Q_OBJECT

public:
    // Loads the stored values at once.
    explicit QuilSettings(QObject* parent = nullptr);

    // Reads the store; missing keys give the defaults. Always true.
    bool load();
    // Writes the values and drops the discarded-version mark; emits nothing.
    void save();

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
};

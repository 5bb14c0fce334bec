#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// What the loaded firmware image holds ("firmwareDb"): the main, DSP and preset versions and
// the main presets, subs and cabinets it carries. Rebuilt from the firmware update controller
// each time it announces a loaded image. GUI thread only.
class ZrqFirmwareDb : public QObject
{
    Q_OBJECT

public:
    explicit ZrqFirmwareDb(QObject* parent = nullptr);

    QString mainFwVersion() const { return m_mainFwVersion; }
    QString dspFwVersion() const { return m_dspFwVersion; }
    QString presetFwVersion() const { return m_presetFwVersion; }
    QStringList mains() const { return m_mains; }
    QStringList subs() const { return m_subs; }

    // Case-sensitive.
    Q_INVOKABLE bool isCabinetAvailable(const QString& cabinetId) const;
    Q_INVOKABLE bool isSubAvailable(const QString& subId) const;
    Q_INVOKABLE bool isMainSpeakerAvailable(const QString& mainSpeakerId) const;
    Q_INVOKABLE bool isPresetAvailable(const QString& presetId) const;

signals:
    void dataChanged();

public slots:
    // Connected to ZrqFirmwareUpdateController::fwLoaded: reads the sending controller. Any
    // other caller (a direct call) changes nothing.
    void updateDb();

private:
    friend class tst_ZrqFirmwareDb;

    void clearLists();
    void addMain(const QString& id);
    void addSub(const QString& id);

    QString m_mainFwVersion;
    QString m_dspFwVersion;
    QString m_presetFwVersion;
    QStringList m_mains;
    QStringList m_subs;
    // First two characters of each main, then of each sub id; repeats included.
    QStringList m_cabinets;
};

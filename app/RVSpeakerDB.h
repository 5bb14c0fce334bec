#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>

class RVCabinet;
class RVCabinetMode;
class RVCabinetVariant;
class RVSpeakerFamily;

// The speaker presets the views can offer: families, their cabinets, the cabinets' modes and the
// modes' variants, read once from XML and never changed afterwards. A preset id is read as
// family (first character), cabinet (first two) and mode (first three). Queries answer an empty
// text, -1 or an empty list when anything on the way is missing. Lives on the GUI thread.
class RVSpeakerDB : public QObject
{
    Q_OBJECT

public:
    static const QString kPresetsFile;

    // Loads the built-in speaker data at once.
    explicit RVSpeakerDB(QObject* parent = nullptr);
    // Loads the speaker data of another file; an unreadable file leaves the database empty.
    explicit RVSpeakerDB(const QString& fileName, QObject* parent = nullptr);

    Q_INVOKABLE QString getFamilyName(const QString& familyId) const;
    // Need more than 2 characters. The names look the whole preset id up as the mode id.
    Q_INVOKABLE QString getCabinetName(const QString& presetId) const;
    Q_INVOKABLE QString getCabinetModeName(const QString& presetId) const;
    Q_INVOKABLE QString getCabinetVariantName(const QString& presetId, int variantId) const;
    // Need more than 2 characters, and look the mode up by the first three.
    Q_INVOKABLE int getSpeakerCrossOverMinFrequency(const QString& presetId, int variantId) const;
    Q_INVOKABLE int getSpeakerCrossOverMaxFrequency(const QString& presetId, int variantId) const;
    // Every family for an empty type, else those with a cabinet of type "PASS" or "SUB".
    Q_INVOKABLE QVariantList getFamiliesList(const QString& presetType) const;
    Q_INVOKABLE QVariantList getCabinetsList() const;
    Q_INVOKABLE QVariantList getCabinetsList(const QString& familyId) const;
    // Needs more than 1 character.
    Q_INVOKABLE QVariantList getCabinetModeList(const QString& cabinetId) const;
    // Needs more than 2 characters, and looks the mode up by the first three.
    Q_INVOKABLE QVariantList getCabinetModeVariantList(const QString& presetId) const;
    // Resource addresses ("qrc:/...") of the icons, with fallbacks when none exists.
    Q_INVOKABLE QString getFamilyImage(const QString& familyId, const QString& status) const;
    Q_INVOKABLE QString getFamilyImage(const QString& familyId) const;
    Q_INVOKABLE QString getCabinetImage(const QString& presetId) const;

private:
    void load(const QString& fileName);
    const RVCabinet* cabinet(const QString& presetId) const;
    const RVCabinetMode* mode(const QString& presetId, const QString& modeId) const;
    const RVCabinetVariant* variant(
        const QString& presetId, const QString& modeId, int variantId) const;

    QMap<QString, RVSpeakerFamily*> m_families;
};

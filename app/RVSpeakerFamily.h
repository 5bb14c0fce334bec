#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class QXmlStreamReader;
class RVCabinet;

// One family of speakers with its cabinets and the number of them of each type.
class RVSpeakerFamily : public QObject
{
    Q_OBJECT

public:
    explicit RVSpeakerFamily(QObject* parent = nullptr);

    // Reads a "family" element from its start to its end, keeping its valid cabinets.
    void read(QXmlStreamReader* reader);
    // Id and name set, at least one cabinet.
    bool isValid() const;
    // Releases the cabinets and zeroes the counts.
    void clear();

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    int passCabinetCount() const { return m_passCabinetCount; }
    int subCabinetCount() const { return m_subCabinetCount; }
    const QMap<QString, RVCabinet*>& cabinets() const { return m_cabinets; }

private:
    void count(const RVCabinet* cabinet, int step);

    QString m_id;
    QString m_name;
    int m_passCabinetCount = 0;
    int m_subCabinetCount = 0;
    QMap<QString, RVCabinet*> m_cabinets;
};

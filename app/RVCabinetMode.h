#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class QXmlStreamReader;
class RVCabinetVariant;

// One mode (speaker preset) of a cabinet, with its variants keyed by their id text.
class RVCabinetMode : public QObject
{
    Q_OBJECT

public:
    explicit RVCabinetMode(QObject* parent = nullptr);

    // Reads a "mode" element from its start to its end, keeping its valid variants.
    void read(QXmlStreamReader* reader);
    // Id and name set, at least one variant.
    bool isValid() const;
    // Releases the variants.
    void clear();

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    const QMap<QString, RVCabinetVariant*>& variants() const { return m_variants; }

private:
    QString m_id;
    QString m_name;
    QMap<QString, RVCabinetVariant*> m_variants;
};

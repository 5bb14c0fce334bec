#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class QXmlStreamReader;
class RVCabinetMode;

// One speaker cabinet of a family, full range ("PASS") or sub ("SUB"), with its modes.
class RVCabinet : public QObject
{
    Q_OBJECT

public:
    enum enType { Pass = 0, Sub = 1, NotSet = 2 };

    explicit RVCabinet(QObject* parent = nullptr);

    // Reads a "cab" element from its start to its end, keeping its valid modes.
    void read(QXmlStreamReader* reader);
    // Id and name set, type set, at least one mode.
    bool isValid() const;
    // Releases the modes.
    void clear();

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    // An enType value.
    int type() const { return m_type; }
    const QMap<QString, RVCabinetMode*>& modes() const { return m_modes; }

private:
    QString m_id;
    QString m_name;
    int m_type = NotSet;
    QMap<QString, RVCabinetMode*> m_modes;
};

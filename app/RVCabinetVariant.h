#pragma once

#include <QObject>
#include <QString>

class QXmlStreamReader;

// One variant of a speaker mode: its name (the frequency range as text) and its crossover
// frequency limits in Hz.
class RVCabinetVariant : public QObject
{
    Q_OBJECT

public:
    explicit RVCabinetVariant(QObject* parent = nullptr);

    // Reads a "var" element from its start to its end.
    void read(QXmlStreamReader* reader);
    // Id and name set, both frequencies 0 or more.
    bool isValid() const;

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    int minFrequency() const { return m_minFrequency; }
    int maxFrequency() const { return m_maxFrequency; }

private:
    QString m_id;
    QString m_name;
    int m_minFrequency = -1;
    int m_maxFrequency = -1;
};

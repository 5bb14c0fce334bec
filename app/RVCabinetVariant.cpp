/*
 * Reads one variant's texts and its two frequency limits from a "var" element.
 */
#include "RVCabinetVariant.h"

#include "RVSpeakerDBXml.h"

RVCabinetVariant::RVCabinetVariant(QObject* parent) : QObject(parent) { }

void RVCabinetVariant::read(QXmlStreamReader* reader)
{
    RVSpeakerDBXml::readElement(reader, QLatin1String("var"), [this, reader](QStringRef name) {
        if (name == QLatin1String("id"))
            m_id = reader->readElementText();
        else if (name == QLatin1String("name"))
            m_name = reader->readElementText();
        else if (name == QLatin1String("minFr"))
            m_minFrequency = reader->readElementText().toInt();
        else if (name == QLatin1String("maxFr"))
            m_maxFrequency = reader->readElementText().toInt();
    });
}

bool RVCabinetVariant::isValid() const
{
    // Both limits start at -1, so a new variant lacking minFr or maxFr fails here. 0 passes, which
    // is also what toInt returns for text that is no number.
    return !m_id.isEmpty() && !m_name.isEmpty() && m_minFrequency >= 0 && m_maxFrequency >= 0;
}

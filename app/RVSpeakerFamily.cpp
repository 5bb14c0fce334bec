/*
 * Fills one family from its XML element and keeps the two cabinet counts in step with the map of
 * cabinets. read() starts from an empty map and takes id, name and cabinets in whatever order the
 * elements come.
 */
#include "RVSpeakerFamily.h"

#include "RVCabinet.h"
#include "RVSpeakerDBXml.h"

RVSpeakerFamily::RVSpeakerFamily(QObject* parent) : QObject(parent) { }

void RVSpeakerFamily::read(QXmlStreamReader* reader)
{
    clear();
    RVSpeakerDBXml::readElement(reader, QLatin1String("family"), [this, reader](QStringRef name) {
        if (name == QLatin1String("id")) {
            m_id = reader->readElementText();
        } else if (name == QLatin1String("name")) {
            m_name = reader->readElementText();
        } else if (name == QLatin1String("cab")) {
            // A null result means nothing is stored or counted for this element.
            if (auto* cabinet = RVSpeakerDBXml::readChild<RVCabinet>(this, reader)) {
                // The counts follow the cabinets kept: one replaced by another of the same id
                // no longer counts.
                if (RVCabinet* replaced = RVSpeakerDBXml::store(m_cabinets, cabinet)) {
                    // A Pass cabinet replaced by a Sub one takes the pass count from 1 to 0 and
                    // the sub count from 0 to 1.
                    count(replaced, -1);
                    replaced->deleteLater();
                }
                count(cabinet, 1);
            }
        }
    });
}

bool RVSpeakerFamily::isValid() const
{
    return !m_id.isEmpty() && !m_name.isEmpty() && !m_cabinets.isEmpty();
}

void RVSpeakerFamily::clear()
{
    RVSpeakerDBXml::release(m_cabinets);
    m_passCabinetCount = 0;
    m_subCabinetCount = 0;
}

// A cabinet of neither type changes no count.
void RVSpeakerFamily::count(const RVCabinet* cabinet, int step)
{
    if (cabinet->type() == RVCabinet::Pass)
        m_passCabinetCount += step;
    else if (cabinet->type() == RVCabinet::Sub)
        m_subCabinetCount += step;
}

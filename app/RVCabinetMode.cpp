/*
 * Builds one mode from its "mode" element in the same way as RVCabinet, one level further down,
 * with "var" children as its variants.
 */
#include "RVCabinetMode.h"

#include "RVCabinetVariant.h"
#include "RVSpeakerDBXml.h"

RVCabinetMode::RVCabinetMode(QObject* parent) : QObject(parent) { }

void RVCabinetMode::read(QXmlStreamReader* reader)
{
    clear();
    RVSpeakerDBXml::readElement(reader, QLatin1String("mode"), [this, reader](QStringRef name) {
        if (name == QLatin1String("id")) {
            m_id = reader->readElementText();
        } else if (name == QLatin1String("name")) {
            m_name = reader->readElementText();
        } else if (name == QLatin1String("var")) {
            if (auto* variant = RVSpeakerDBXml::readChild<RVCabinetVariant>(this, reader)) {
                // The later of two variants competing for one place in the map stays; the
                // displaced one is deleted from the event loop.
                if (RVCabinetVariant* replaced = RVSpeakerDBXml::store(m_variants, variant))
                    replaced->deleteLater();
            }
        }
    });
}

bool RVCabinetMode::isValid() const
{
    return !m_id.isEmpty() && !m_name.isEmpty() && !m_variants.isEmpty();
}

void RVCabinetMode::clear()
{
    RVSpeakerDBXml::release(m_variants);
}

/*
 * Builds one cabinet from its "cab" element, taking each child element by name: texts go into the
 * fields, and each "mode" becomes an RVCabinetMode in the map.
 */
#include "RVCabinet.h"

#include "RVCabinetMode.h"
#include "RVSpeakerDBXml.h"

RVCabinet::RVCabinet(QObject* parent) : QObject(parent) { }

void RVCabinet::read(QXmlStreamReader* reader)
{
    clear();
    RVSpeakerDBXml::readElement(reader, QLatin1String("cab"), [this, reader](QStringRef name) {
        if (name == QLatin1String("id")) {
            m_id = reader->readElementText();
        } else if (name == QLatin1String("name")) {
            m_name = reader->readElementText();
        } else if (name == QLatin1String("type")) {
            // Any other text leaves m_type as it was, which in a new cabinet is NotSet, and
            // isValid refuses that.
            const QString type = reader->readElementText();
            if (type == QLatin1String("PASS"))
                m_type = Pass;
            else if (type == QLatin1String("SUB"))
                m_type = Sub;
        } else if (name == QLatin1String("mode")) {
            if (auto* mode = RVSpeakerDBXml::readChild<RVCabinetMode>(this, reader)) {
                // A later mode that takes an earlier one's place in the map hands the earlier one
                // back here, to be deleted from the event loop.
                if (RVCabinetMode* replaced = RVSpeakerDBXml::store(m_modes, mode))
                    replaced->deleteLater();
            }
        }
    });
}

bool RVCabinet::isValid() const
{
    return !m_id.isEmpty() && !m_name.isEmpty() && m_type != NotSet && !m_modes.isEmpty();
}

void RVCabinet::clear()
{
    RVSpeakerDBXml::release(m_modes);
}

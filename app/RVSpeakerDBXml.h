#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QXmlStreamReader>

// Reading helpers shared by the speaker database's element classes.
namespace RVSpeakerDBXml {

// Walks the element at hand from its start to its end, handing the start of every element inside
// it to onStart(name), which may consume that element. Does nothing unless the reader stands at
// the start of an element called name; stops at a reader error or the document's end.
template<typename OnStart>
void readElement(QXmlStreamReader* reader, QLatin1String name, OnStart onStart)
{
    if (!reader->isStartElement() || reader->name() != name)
        return;
    reader->readNext();
    while (!reader->atEnd()) {
        if (reader->isEndElement() && reader->name() == name)
            return;
        if (reader->isStartElement())
            onStart(reader->name());
        reader->readNext();
    }
}

// Reads the child element at hand into a new child of parent. Returns it when it is valid and
// was read to its end; otherwise releases it and returns null, so that an element cut short by
// a broken document is never kept with what little of it was read.
template<typename Child>
Child* readChild(QObject* parent, QXmlStreamReader* reader)
{
    auto* child = new Child(parent);
    child->read(reader);
    if (!reader->hasError() && child->isValid())
        return child;
    child->deleteLater();
    return nullptr;
}

// Stores child under its id and returns the child it replaces, if any (still to be released).
template<typename Child>
Child* store(QMap<QString, Child*>& children, Child* child)
{
    Child* replaced = children.take(child->id());
    children.insert(child->id(), child);
    return replaced;
}

// Releases the children and empties the map.
template<typename Child>
void release(QMap<QString, Child*>& children)
{
    for (Child* child : qAsConst(children))
        child->deleteLater();
    children.clear();
}

} // namespace RVSpeakerDBXml

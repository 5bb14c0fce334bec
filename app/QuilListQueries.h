#pragma once

class QObject;

// The queries Qt Quick's XML list models still have queued. They are read on one thread per QML
// engine, whose end the engine's destruction waits for; that thread would read every query left
// queued first. GUI thread only.
class QuilListQueries
{
public:
    // Empties the source of every XML list model at or below root, which withdraws its queued
    // query; the one being read, if any, is finished. Below means, to any depth, an object's
    // QObject children and an item's child items: the delegates of views and repeaters are
    // children of their view's content item only. Returns how many models were emptied.
    static int dropQueued(QObject* root);
};

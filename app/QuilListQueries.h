#pragma once

class QObject;

// The queries Qt Quick's XML list models still have queued. They are read on one thread per QML
// engine, whose end the engine's destruction waits for; that thread would read every query left
// queued first. GUI thread only.
class QuilListQueries
{
public:
    // Empties the source of every XML list model below root (its QObject children, to any
    // depth), which withdraws its queued query; the one being read, if any, is finished.
    // Returns how many models were emptied.
    static int dropQueued(QObject* root);
};

#pragma once

#include "RVProxyParamPath.h"
#include "rvcommon_global.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// Free-text search over parameter paths with their device families. Each candidate is described
// by its text form and, per family bit of its family value, the family's name and the path's
// long and short localised names; container words ("ch 1 & 2", "in b", "pre r") narrow the
// candidates to some children, and every other token must occur in one of a candidate's texts.
// Used from one thread; searchCompleted is emitted before search returns.
class RVCOMMON_EXPORT RVProxyParamPathSearch : public QObject
{
    Q_OBJECT

public:
    struct PrefetchedData
    {
        RVProxyParamPath path;
        int family = 0;
        QStringList texts;
    };

    struct SearchScore
    {
        RVProxyParamPath path;
        int family = 0;
        int firstTextIndex = 0; // lowest text index with a match; kNoMatch for none
        int total = 0; // over the tokens: how much longer the best matching text is
    };

    static constexpr int kNoMatch = 65535;

    explicit RVProxyParamPathSearch(QObject* parent = nullptr);

    // Filled by the host; prefetchData must run again after a change.
    QList<RVProxyParamPathAndFamily> paramPathsAndFamilies;

    void prefetchData();
    void search(const QString& query);
    SearchScore searchScoreForPrefetchedData(
        const PrefetchedData& data, const QStringList& tokens) const;
    bool paramPathAndFamilyIsValid(const RVProxyParamPathAndFamily& candidate,
        RVProxyParamConstants::RVProxyParamName containerName, unsigned mask) const;

signals:
    void searchCompleted(QList<RVProxyParamPathAndFamily> results);

private:
    QList<PrefetchedData> prefetchedData;
};

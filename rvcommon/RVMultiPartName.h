#pragma once

#include "rvcommon_global.h"

#include "CorvanConstants.h"

#include <QMetaType>
#include <QObject>
#include <QString>

// A two-part display name (first and second text) with what it describes. A setter stores a
// value only when it differs from the held one.
class RVCOMMON_EXPORT RVMultiPartName
{
    Q_GADGET
    Q_PROPERTY(QString firstText READ firstText WRITE setFirstText)
    Q_PROPERTY(QString secondText READ secondText WRITE setSecondText)
    Q_PROPERTY(QString descriptor READ descriptor WRITE setDescriptor)
    Q_PROPERTY(bool firstMultiple READ firstMultiple WRITE setFirstMultiple)
    Q_PROPERTY(bool secondMultiple READ secondMultiple WRITE setSecondMultiple)
    Q_PROPERTY(int firstLevel READ firstLevel WRITE setFirstLevel)
    Q_PROPERTY(int secondLevel READ secondLevel WRITE setSecondLevel)
    Q_PROPERTY(bool error READ error WRITE setError)
    Q_PROPERTY(CorvanConstants::RVBOOL bridged READ bridged WRITE setBridged)

public:
    QString firstText() const { return m_firstText; }
    void setFirstText(const QString& text);
    QString secondText() const { return m_secondText; }
    void setSecondText(const QString& text);
    QString descriptor() const { return m_descriptor; }
    void setDescriptor(const QString& descriptor);
    bool firstMultiple() const { return m_firstMultiple; }
    void setFirstMultiple(bool multiple);
    bool secondMultiple() const { return m_secondMultiple; }
    void setSecondMultiple(bool multiple);
    int firstLevel() const { return m_firstLevel; }
    void setFirstLevel(int level);
    int secondLevel() const { return m_secondLevel; }
    void setSecondLevel(int level);
    bool error() const { return m_error; }
    void setError(bool error);
    CorvanConstants::RVBOOL bridged() const { return m_bridged; }
    void setBridged(CorvanConstants::RVBOOL bridged);

    // The one text alone when the other is empty, else both joined by the separator.
    Q_INVOKABLE QString getTooltipText(const QString& separator = QStringLiteral("\n")) const;
    // "descriptor: first[ (mult.)] / second[ (mult.)]".
    QString getDescription() const;

    // The levels and bridged take no part.
    bool operator==(const RVMultiPartName& other) const;

private:
    QString m_firstText;
    QString m_secondText;
    QString m_descriptor;
    bool m_firstMultiple = false;
    bool m_secondMultiple = false;
    int m_firstLevel = 0;
    int m_secondLevel = 1;
    bool m_error = false;
    CorvanConstants::RVBOOL m_bridged = CorvanConstants::RVNO;
};

Q_DECLARE_METATYPE(RVMultiPartName)

#pragma once

#include "CorvanConstants.h"
#include "QObjectXML.h"
#include "RVEQConstants.h"
#include "rvcommon_global.h"

// One equaliser band as a host presents it to QML. The properties go through the virtual
// accessors, so QML and the curve maths see the subclass's values; RVCommon only reads them.
class RVCOMMON_EXPORT RVEQDrawable : public QObjectXML
{
    Q_OBJECT
    Q_PROPERTY(RVEQConstants::RVEQBandType type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(int typeInt READ typeInt NOTIFY typeChanged)
    Q_PROPERTY(double frequency READ frequency WRITE setFrequency NOTIFY frequencyChanged)
    Q_PROPERTY(double gain READ gain WRITE setGain NOTIFY gainChanged)
    Q_PROPERTY(double q READ q WRITE setQ NOTIFY qChanged)
    Q_PROPERTY(CorvanConstants::RVBOOL on READ on WRITE setOn NOTIFY onChanged)
    Q_PROPERTY(bool used READ used WRITE setUsed NOTIFY usedChanged)

public:
    explicit RVEQDrawable(QObject* p_parent = nullptr);
    ~RVEQDrawable() override;

    // Declared in this order: subclasses rely on the table layout.
    virtual RVEQConstants::RVEQBandType type() const = 0;
    virtual void setType(RVEQConstants::RVEQBandType p_type) = 0;
    virtual int typeInt() const = 0;
    // Hz.
    virtual double frequency() const = 0;
    virtual void setFrequency(double p_frequency) = 0;
    // dB.
    virtual double gain() const = 0;
    virtual void setGain(double p_gain) = 0;
    virtual double q() const = 0;
    virtual void setQ(double p_q) = 0;
    virtual CorvanConstants::RVBOOL on() const = 0;
    virtual void setOn(CorvanConstants::RVBOOL p_on);
    virtual bool used() const;
    virtual void setUsed(bool p_used);
    // The band for the curve maths; on and used decide elsewhere whether it takes part.
    virtual RVEQConstants::RVEQBandStruct bandStruct() const = 0;

signals:
    // typeInt follows typeChanged.
    void typeChanged();
    void frequencyChanged();
    void gainChanged();
    void qChanged();
    void onChanged();
    void usedChanged();
};
